#include "platform/machine/dos.h"

#include "platform/host/program.h"

namespace pc {

void Dos::Interrupt(Machine&, Registers& regs) {
    if (regs.ah() == 0x4C) throw ProgramExit(regs.al());
}

}  // namespace pc
