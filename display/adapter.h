// Display adapter detection.
#pragma once

#include <cstdint>

namespace demo {

// AdapterType codes.
constexpr int16_t kMda = 1, kHercules = 2, kCga = 3, kEgaMono = 4, kEgaColour = 5, kVgaMono = 6,
                  kVgaColour = 7, kMcgaMono = 8, kMcgaColour = 9, kEga200Line = 10,
                  kVgaMonoAnalog = 11;

int16_t GetAdapterType();
void ResetAdapterType();

}  // namespace demo
