// INT 21h: the one DOS service the program uses, program end with an exit code.
#pragma once

#include "platform/seam/registers.h"

namespace pc {

class Machine;

class Dos {
  public:
    // Function 4Ch unwinds the program (ProgramExit); other functions change nothing.
    void Interrupt(Machine& machine, Registers& regs);
};

}  // namespace pc
