// The front-end of tests that run the program: on every keyboard or mouse poll it runs the test's
// turn with the machine and the number of the poll, counted from 1.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "platform/host/host.h"

namespace pc {
class Machine;
}

namespace test {

class ScriptedHost : public pc::Host {
  public:
    using Turn = std::function<void(pc::Machine&, uint64_t poll)>;
    explicit ScriptedHost(Turn turn) : turn_(std::move(turn)) {}
    void Poll(pc::Machine& machine) override { turn_(machine, ++polls_); }
    uint64_t polls() const { return polls_; }

  private:
    Turn turn_;
    uint64_t polls_ = 0;
};

}  // namespace test
