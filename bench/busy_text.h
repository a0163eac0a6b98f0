// A busy text screen for the benchmarks: every code and attribute, so no row repeats its
// neighbour.
#pragma once

#include <cstdint>

#include "platform/machine/machine.h"

namespace bench {

inline void FillBusyText(pc::Machine& machine) {
    machine.adapter().mode = pc::DisplayMode{};
    for (int cell = 0; cell < 80 * 25; ++cell) {
        const auto code = static_cast<uint8_t>(cell * 7);
        const auto attribute = static_cast<uint8_t>((cell * 13) & 0x7F);
        machine.memory().WriteWord(0xB800, static_cast<uint16_t>(2 * cell),
                                   static_cast<uint16_t>(code | attribute << 8));
    }
}

}  // namespace bench
