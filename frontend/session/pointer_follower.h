// Keeps the emulated mouse under the host pointer, for the window and the page alike. Free of
// SDL, so that the tests can drive it.
#pragma once

#include <optional>
#include <utility>

#include "frontend/session/view.h"
#include "platform/host/machine_handle.h"

namespace front::view {

class PointerFollower {
  public:
    // The host pointer moved, came or went: the next Follow places the driver again.
    void PointerMoved() { pointer_moved_ = true; }

    // The picture moved under the pointer (full screen, a resize): the next Follow leaves the
    // driver where it is and tells where the pointer must go, so the cursor keeps its cell.
    void KeepCell() { keep_cell_ = true; }

    // Moves the driver under `pointer` (output pixels; none: not over the output) for the
    // picture at `dest` and the driver's coordinates `extent`, through `mouse` (the session, which
    // keeps the moves among its input, or the machine itself). It moves when the pointer moved,
    // when the picture or the mode changed under it, and when the driver went elsewhere on its
    // own (a reset centres it). After KeepCell, while the pointer is over the output and the
    // mode is the same, it returns the output pixel over the program's cursor instead.
    template <class Mouse>
    std::optional<std::pair<double, double>> Follow(
        Mouse& machine, Rect dest, Size extent, std::optional<std::pair<double, double>> pointer) {
        const pc::MouseState mouse = machine.mouse();
        const Point driver{mouse.x, mouse.y};
        if (keep_cell_ && pointer && extent == last_extent_) {
            keep_cell_ = false;
            pointer_moved_ = false;
            last_dest_ = dest;
            last_driver_ = driver;
            return DriverToPointer(driver, dest, extent);
        }
        keep_cell_ = false;
        const bool moved_elsewhere = last_driver_ && driver != *last_driver_;
        if (!pointer_moved_ && extent == last_extent_ && dest == last_dest_ && !moved_elsewhere) {
            return std::nullopt;
        }
        last_extent_ = extent;
        last_dest_ = dest;
        pointer_moved_ = false;
        if (pointer) {
            const Point target = PointerToDriver(pointer->first, pointer->second, dest, extent);
            if (target != driver) machine.MoveMouse(target.x, target.y);
        }
        const pc::MouseState moved = machine.mouse();
        last_driver_ = Point{moved.x, moved.y};
        return std::nullopt;
    }

  private:
    bool pointer_moved_ = true;
    bool keep_cell_ = false;
    std::optional<Point> last_driver_;  // where the driver was after the last move
    Size last_extent_;
    Rect last_dest_;
};

}  // namespace front::view
