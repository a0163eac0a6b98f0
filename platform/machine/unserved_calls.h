// Interrupt functions that no handler of this machine provides. A program that relies on one
// sees its registers come back unchanged; with GLYPHDEMO_TRACE=1 in the environment each
// distinct function is also named once on stderr, so the gap shows. A normal run prints nothing.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "platform/seam/registers.h"

namespace pc {

class UnservedCalls {
  public:
    // The registers that select a function: AH (the BIOS, DOS), AX (the mouse driver, and the
    // sub-functions of INT 10h AH=11h), AH and BL (INT 10h AH=12h).
    enum class Selector { kAh, kAx, kAhBl };

    // The call of interrupt `number` with `regs`, whose function `selector` names, found no
    // handler for its function.
    void Note(uint8_t number, Selector selector, const Registers& regs);

  private:
    std::set<std::string> reported_;
};

}  // namespace pc
