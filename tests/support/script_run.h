// The headless runner in this process: a script's commands driving a program on a machine the
// test keeps, so that it can look at the machine afterwards.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "frontend/headless/runner.h"
#include "frontend/headless/script.h"
#include "platform/host/machine_handle.h"
#include "platform/host/program.h"
#include "platform/machine/machine.h"

namespace test {

// Runs `entry` on `machine` under `script`, messages to `errors`. Returns the runner's exit code,
// or -1 with a test failure when the script does not parse.
inline int RunUnderScript(pc::Machine& machine, pc::ProgramEntry entry, const std::string& script,
                          std::ostream& errors, front::Runner::Settings settings = {}) {
    auto parsed = front::ParseScript(script);
    if (const auto* error = std::get_if<front::ScriptError>(&parsed)) {
        ADD_FAILURE() << "script line " << error->line << ": " << error->message;
        return -1;
    }
    front::Runner runner(std::get<std::vector<front::Command>>(std::move(parsed)), errors,
                         settings);
    pc::MachineHandle handle(machine);
    return runner.Run(handle, entry);
}

}  // namespace test
