// The pictures of the current screen, one for each blink phase (cursor lit or not, blinking
// characters shown or not), scanned out when first needed: while the program waits, blinking
// only swaps between them, and the damage between two phases is found once. What the program
// changed is known by its cells, so a change of one cell damages that cell only.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "frontend/window/scaler.h"
#include "platform/host/frame.h"
#include "platform/host/scanout.h"
#include "platform/host/screen.h"

namespace pc {
class Machine;
}

namespace front {

class PhasePictures {
  public:
    // What the screen shows changed as `change` says: the pictures are scanned out again.
    void ScreenChanged(const pc::ScreenChange& change, const pc::ScreenGeometry& geometry);

    // The picture of `phase` for what the screen shows now, and what differs from the picture
    // shown before; then that picture counts as shown.
    const pc::Frame& Next(const pc::Machine& machine, pc::BlinkPhase phase, view::Damage* damage);

  private:
    static int Index(pc::BlinkPhase phase) {
        return (phase.cursor_lit ? 2 : 0) + (phase.blink_visible ? 1 : 0);
    }
    static pc::BlinkPhase PhaseOf(int index) { return {(index & 2) != 0, (index & 1) != 0}; }

    struct Picture {
        pc::Frame frame;
        bool valid = false;
    };
    std::array<Picture, 4> pictures_;
    std::array<std::array<std::optional<view::Damage>, 4>, 4> damage_;
    int shown_ = -1;        // the picture on screen, when it is one of pictures_
    int older_phase_ = -1;  // the phase of the older picture on screen
    pc::Frame older_;       // the picture on screen, when the screen changed since
    view::Damage changed_;  // what the program changed since `older_`, in picture pixels
};

}  // namespace front
