// The fixture of every test that works on a machine: a fresh one in use through the seam, and
// every demo module at its start-up state.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "driver/driver.h"
#include "platform/machine/machine.h"
#include "platform/seam/seam.h"

namespace test {

class MachineTest : public ::testing::Test {
  protected:
    void SetUp() override { Use(pc::Machine::Options{}); }
    void TearDown() override { pc::UseMachine(nullptr); }

    // Replaces the machine with a fresh one built from `options` (or with `profile`).
    void Use(pc::Machine::Options options) {
        machine_ = std::make_unique<pc::Machine>(options);
        pc::UseMachine(machine_.get());
        demo::ResetProgramState();
    }
    void Use(pc::AdapterProfile profile) { Use(pc::Machine::Options{profile, true}); }
    pc::Machine& m() { return *machine_; }
    const pc::Machine& m() const { return *machine_; }

  private:
    std::unique_ptr<pc::Machine> machine_;
};

// The same for parameterised tests.
template <typename Param>
class MachineTestWithParam : public MachineTest, public ::testing::WithParamInterface<Param> {};

}  // namespace test
