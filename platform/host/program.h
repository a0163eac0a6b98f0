// Running the program on a machine, and its way out through DOS.
#pragma once

#include <optional>

namespace pc {

class Machine;

// The program's entry point, as DOS would jump to it; the front-ends are handed it by main.
using ProgramEntry = void (*)();

struct ProgramOutcome {
    // Set when the program ended through INT 21h function 4Ch.
    std::optional<int> exit_code;
    // Set when the front-end stopped the program (Machine::Stop).
    bool stopped = false;
};

// Makes `machine` the one in use, runs `entry` until the program ends or is stopped, and leaves
// the machine showing its final screen. The entry sets up the program's start-up state itself.
// An entry that returns ends the program with exit code 0.
ProgramOutcome RunProgram(Machine& machine, ProgramEntry entry);

// Thrown from inside the machine to unwind the program's stack; caught only by RunProgram.
class ProgramExit {
  public:
    explicit ProgramExit(std::optional<int> code) : code_(code) {}
    std::optional<int> code() const { return code_; }

  private:
    std::optional<int> code_;
};

}  // namespace pc
