// Raising a software interrupt from a test with the registers that matter, through the seam.
#pragma once

#include <cstdint>

#include "platform/seam/registers.h"
#include "platform/seam/seam.h"

namespace test {

// The seam's own form with AX to DX, under the name the tests use.
inline pc::Registers Raise(uint8_t number, uint16_t ax, uint16_t bx = 0, uint16_t cx = 0,
                           uint16_t dx = 0) {
    return pc::Interrupt(number, ax, bx, cx, dx);
}

}  // namespace test
