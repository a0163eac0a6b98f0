// Keeps the emulated mouse under the host pointer over the page.
#pragma once

#include <optional>

#include "frontend/window/view.h"
#include "platform/machine/machine.h"

namespace front::view {

class PointerFollower {
  public:
    // The host pointer moved, came or went: the next Follow places the driver again.
    void PointerMoved() { pointer_moved_ = true; }

    // Moves the driver under `pointer` (output pixels; none: not over the output) for the
    // picture at `dest` and the driver's coordinates `extent`. It moves when the pointer moved,
    // when the picture or the mode changed under it, and when the driver went elsewhere on its
    // own (a reset centres it).
    void Follow(pc::Machine& machine, Rect dest, Size extent,
                std::optional<std::pair<double, double>> pointer) {
        pc::MouseDriver& mouse = machine.mouse();
        const Point driver{mouse.x(), mouse.y()};
        const bool moved_elsewhere = last_driver_ && driver != *last_driver_;
        if (!pointer_moved_ && extent == last_extent_ && dest == last_dest_ && !moved_elsewhere) {
            return;
        }
        last_extent_ = extent;
        last_dest_ = dest;
        pointer_moved_ = false;
        if (pointer) {
            const Point target = PointerToDriver(pointer->first, pointer->second, dest, extent);
            if (target != driver) mouse.MoveTo(machine, target.x, target.y);
        }
        last_driver_ = Point{mouse.x(), mouse.y()};
    }

  private:
    bool pointer_moved_ = true;
    std::optional<Point> last_driver_;  // where the driver was after the last move
    Size last_extent_;
    Rect last_dest_;
};

}  // namespace front::view
