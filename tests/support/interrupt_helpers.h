// Raising a software interrupt from a test with the registers that matter, through the seam.
#pragma once

#include <cstdint>

#include "platform/seam/registers.h"
#include "platform/seam/seam.h"

namespace test {

inline pc::Registers Raise(uint8_t number, uint16_t ax, uint16_t bx = 0, uint16_t cx = 0,
                           uint16_t dx = 0) {
    pc::Registers regs;
    regs.ax = ax;
    regs.bx = bx;
    regs.cx = cx;
    regs.dx = dx;
    pc::Interrupt(number, regs);
    return regs;
}

}  // namespace test
