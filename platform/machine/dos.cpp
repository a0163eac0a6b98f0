#include "platform/machine/dos.h"

#include "platform/host/program.h"
#include "platform/machine/machine.h"
#include "platform/seam/bios_data.h"

namespace pc {

void Dos::Interrupt(Machine& machine, Registers& regs) {
    // clang-format off
    switch (regs.ah()) {
        case 0x4C: throw ProgramExit(regs.al());  // end the program with exit code AL
        default: machine.unserved().Note(kDosInterrupt, UnservedCalls::Selector::kAh, regs); break;
    }
    // clang-format on
}

}  // namespace pc
