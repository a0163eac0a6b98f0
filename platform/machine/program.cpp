#include "platform/host/program.h"

#include "platform/machine/machine.h"
#include "platform/seam/seam.h"

namespace pc {

ProgramOutcome RunProgram(Machine& machine, ProgramEntry entry) {
    UseMachine(&machine);
    ProgramOutcome outcome;
    try {
        entry();
        // Returning from the entry point ends the program as DOS's exit with code 0 would.
        outcome.exit_code = 0;
    } catch (const ProgramExit& exit) {
        outcome.exit_code = exit.code();
        outcome.stopped = !exit.code().has_value();
    }
    return outcome;
}

}  // namespace pc
