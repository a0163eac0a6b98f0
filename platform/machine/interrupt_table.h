// The interrupt table at 0000:0000h, as the machine's own code reads and sets its vectors.
#pragma once

#include <cstdint>

#include "platform/machine/memory.h"
#include "platform/seam/bios_data.h"

namespace pc {

struct Vector {
    uint16_t segment = 0;
    uint16_t offset = 0;
};

// Read at every interrupt: the table lies whole in the first KiB, so no word of it wraps.
inline Vector ReadVector(const Memory& memory, uint8_t number) {
    const uint8_t* entry = memory.bytes().data() + VectorAddress(number);
    return {static_cast<uint16_t>(entry[2] | entry[3] << 8),
            static_cast<uint16_t>(entry[0] | entry[1] << 8)};
}

inline void WriteVector(Memory& memory, uint8_t number, Vector vector) {
    const uint16_t at = VectorAddress(number);
    memory.WriteWord(kInterruptTableSegment, at, vector.offset);
    memory.WriteWord(kInterruptTableSegment, static_cast<uint16_t>(at + 2), vector.segment);
}

}  // namespace pc
