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

inline Vector ReadVector(const Memory& memory, uint8_t number) {
    const uint16_t at = VectorAddress(number);
    return {memory.ReadWord(kInterruptTableSegment, static_cast<uint16_t>(at + 2)),
            memory.ReadWord(kInterruptTableSegment, at)};
}

inline void WriteVector(Memory& memory, uint8_t number, Vector vector) {
    const uint16_t at = VectorAddress(number);
    memory.WriteWord(kInterruptTableSegment, at, vector.offset);
    memory.WriteWord(kInterruptTableSegment, static_cast<uint16_t>(at + 2), vector.segment);
}

}  // namespace pc
