// The 8x14 Medieval font linked into the program: the codes 33 to 127.
#pragma once

#include <cstdint>

namespace demo {

constexpr uint16_t kMedievalImageSize = 1330;  // 95 glyphs of 14 rows
extern const uint8_t kMedievalImage[kMedievalImageSize];

// Where the image lies (data segment and offset) and what it holds.
uint16_t MedievalSegment();
uint16_t MedievalOffset();
int16_t MedievalHeight();
int16_t MedievalFirst();
int16_t MedievalCount();

// Loads the font into block 0 of the text-mode character generator and shows that block.
void LoadMedieval();

}  // namespace demo
