/*
 * Wraps the video BIOS queries; nothing is cached, so each call asks the machine again, and the
 * predicates judge a result the caller already holds.
 */
#include "display/video_calls.h"

#include "platform/seam/bios_data.h"
#include "platform/seam/seam.h"

namespace demo {

pc::Registers VideoState() {
    return pc::Interrupt(pc::kVideoInterrupt, 0x0F00);
}

pc::Registers DisplayCombination() {
    return pc::Interrupt(pc::kVideoInterrupt, 0x1A00);
}

bool DisplayCombinationSupported(const pc::Registers& dcc) {
    return dcc.al() == 0x1A;
}

pc::Registers EgaInformation() {
    return pc::Interrupt(pc::kVideoInterrupt, 0x1200, 0x0010);
}

bool EgaBiosAnswered(const pc::Registers& ega) {
    // 10h is the value EgaInformation passed in BL.
    return ega.bl() != 0x10;
}

bool MonoCrtc() {
    return pc::PeekByte(pc::kBiosDataSegment, pc::kBdaCrtcPort) == 0xB4;
}

}  // namespace demo
