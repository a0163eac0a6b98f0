// The pictures of the current screen, one for each blink phase (cursor lit or not, blinking
// characters shown or not), scanned out when first needed: while the program waits, blinking
// only swaps between them. What the program changes is known by its cells: each picture is
// brought up to date by scanning out those cells only, and they are all that is damaged.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "frontend/session/scaler.h"
#include "platform/host/frame.h"
#include "platform/host/scanout.h"
#include "platform/host/screen.h"

namespace pc {
class Machine;
}

namespace front {

class PhasePictures {
  public:
    // What the screen shows changed as `change` says.
    void ScreenChanged(const pc::ScreenChange& change, const pc::ScreenGeometry& geometry);

    // The picture of `phase` for what the screen shows now, and what differs from the picture
    // shown before; then that picture counts as shown.
    const pc::Frame& Next(const pc::Machine& machine, pc::BlinkPhase phase, view::Damage* damage);

    // Whether the pictures of two phases differ for what the screen shows now: whether a blink
    // turn from one to the other changes anything.
    bool Differ(const pc::Machine& machine, pc::BlinkPhase a, pc::BlinkPhase b);

  private:
    static int Index(pc::BlinkPhase phase) {
        return (phase.cursor_lit ? 2 : 0) + (phase.blink_visible ? 1 : 0);
    }
    static pc::BlinkPhase PhaseOf(int index) { return {(index & 2) != 0, (index & 1) != 0}; }

    struct Picture {
        pc::Frame frame;
        bool valid = false;
        std::vector<view::Rect> stale;  // cells changed since it was scanned out, in cells
    };
    // Picture `index` as the screen shows now.
    Picture& UpToDate(const pc::Machine& machine, int index);

    std::array<Picture, 4> pictures_;
    // Where two phases' pictures differ, as last found, and the cells changed since: only those
    // and what differed before can differ now.
    struct PhaseDamage {
        view::Damage found;
        std::vector<view::Rect> recheck;
    };
    // The damage between two phases' pictures, found again where the screen changed.
    const view::Damage& BetweenPhases(int from, int to, const pc::Frame& a, const pc::Frame& b);

    std::array<std::array<std::optional<PhaseDamage>, 4>, 4> phase_damage_;
    int shown_ = -1;        // the picture on screen
    view::Damage changed_;  // what the program changed since it was shown, in picture pixels
};

}  // namespace front
