/*
 * Works out which display adapter is present and remembers the answer until it is reset. Detection
 * runs from the most specific test to the least: Hercules status bit, display combination, EGA
 * information, then the CRT controller port alone.
 */
#include "display/adapter.h"

#include "display/video_calls.h"
#include "platform/seam/seam.h"

namespace demo {

namespace {

constexpr uint16_t kMonoStatusPort = 0x3BA;
constexpr uint8_t kVerticalRetrace = 0x80;  // bit 7 of 3BAh: toggles on a Hercules card only
constexpr int kHerculesProbes = 32768;

// EGA switch settings (INT 10h AH=12h BL=10h, CL): bits 1 and 2 both set name a 200-line
// colour display.
constexpr uint8_t kSwitches200Line = 0x06;

struct AdapterState {
    // 0 is none of the adapter codes, so it marks detection as not yet done.
    int16_t cached = 0;
};

AdapterState& State() {
    static AdapterState state;
    return state;
}

int16_t Detect() {
    const bool mono_crtc = MonoCrtc();

    if (mono_crtc) {
        // Any change from the first sample proves a Hercules; a steady bit through all 32768 reads
        // lets the other tests decide.
        const uint8_t first = pc::InByte(kMonoStatusPort) & kVerticalRetrace;
        for (int i = 0; i < kHerculesProbes; ++i) {
            if ((pc::InByte(kMonoStatusPort) & kVerticalRetrace) != first) return kHercules;
        }
    }

    pc::Registers dcc = DisplayCombination();
    if (DisplayCombinationSupported(dcc)) {
        if (dcc.bl() == kDccVgaMonoAnalog) return mono_crtc ? kVgaMono : kVgaMonoAnalog;
        if (dcc.bl() == kDccVgaColourAnalog) return mono_crtc ? kVgaMono : kVgaColour;
    }

    const pc::Registers ega = EgaInformation();
    if (EgaBiosAnswered(ega)) {
        // For example, CL 09h masks to 0 and is decided by BH, while CL 06h with BH 0 gives
        // kEga200Line.
        if ((ega.cl() & kSwitches200Line) != kSwitches200Line) {
            return ega.bh() == 0 ? kEgaColour : kEgaMono;
        }
        if (ega.bh() == 0) return kEga200Line;
    }

    if (mono_crtc) return kMda;

    dcc = DisplayCombination();
    if (dcc.al() == 0x00) return kCga;
    return dcc.bl() == kDccMcgaMonoAnalog ? kMcgaMono : kMcgaColour;
}

}  // namespace

int16_t GetAdapterType() {
    AdapterState& s = State();
    if (s.cached != 0) return s.cached;
    s.cached = Detect();
    return s.cached;
}

void ResetAdapterType() {
    State() = AdapterState{};
}

}  // namespace demo
