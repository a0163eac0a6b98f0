// The video BIOS calls and the BIOS data that the console, the adapter detection and the banner
// painter all ask.
#pragma once

#include <cstdint>

#include "platform/seam/registers.h"

namespace demo {

// Display combination codes (INT 10h AX=1A00h, BL).
constexpr uint8_t kDccVgaMonoAnalog = 0x07;
constexpr uint8_t kDccVgaColourAnalog = 0x08;
constexpr uint8_t kDccMcgaMonoAnalog = 0x0B;
constexpr uint8_t kDccMcgaColourAnalog = 0x0C;

// INT 10h function 0Fh: AL mode, AH columns, BH displayed page.
pc::Registers VideoState();

// INT 10h AX=1A00h: AL comes back 1Ah when the call is supported, BL the active display's code.
pc::Registers DisplayCombination();
bool DisplayCombinationSupported(const pc::Registers& dcc);

// INT 10h AH=12h BL=10h: BL comes back changed only when an EGA or VGA BIOS answers; BH is then
// 0 in colour mode and 1 in monochrome mode, CL the switch settings.
pc::Registers EgaInformation();
bool EgaBiosAnswered(const pc::Registers& ega);

// Whether the CRT controller is the monochrome one: the low byte of the BIOS data word at
// 0463h, the controller's port, is B4h (port 3B4h).
bool MonoCrtc();

}  // namespace demo
