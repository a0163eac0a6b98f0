// What the screen is and whether it changed: the one place where front-ends learn the screen's
// cells, picture and mouse coordinates, and the one question they ask before showing a frame.
#pragma once

#include <memory>
#include <vector>

#include "platform/host/display_mode.h"

namespace pc {

class Machine;

// A block of cells, in the cells of the screen's geometry.
struct CellRect {
    int column = 0;
    int row = 0;
    int columns = 0;
    int rows = 0;
    bool operator==(const CellRect&) const = default;
};

struct ScreenChange {
    // What the screen shows differs from what it showed when last asked.
    bool changed = false;
    // The mode, the fonts or the character map changed: every cell may show something new.
    bool whole = false;
    // Otherwise the cells that show something new, one rectangle per run of cells in a row.
    // A change can have no cells: the mouse moved within its cell, or in a graphics mode.
    std::vector<CellRect> cells;
};

// Has what the screen shows changed since I last asked? The machine stamps what its writes
// change (text memory, planes, glyphs); a watch compares only what was stamped since its last
// question against its own copy, together with the small state (mode, cursor registers,
// character map, the mouse's text cursor). So a byte rewritten with its own value, and a change
// undone before the question (the teletype's cursor moved along and back, a read-out rewritten as
// it was), are no change. Each watch keeps its own copy; several can watch one machine.
class ScreenWatch {
  public:
    // Starts from what the screen shows now.
    explicit ScreenWatch(const Machine& machine);
    ~ScreenWatch();
    // A copy goes on from the copy's own last question, watching the same machine.
    ScreenWatch(const ScreenWatch& other);
    ScreenWatch& operator=(const ScreenWatch& other);
    ScreenWatch(ScreenWatch&&) noexcept;
    ScreenWatch& operator=(ScreenWatch&&) noexcept;

    ScreenChange Changed();

  private:
    // The copies and the marks, in the machine (screen_watch.cpp).
    class State;
    std::unique_ptr<State> state_;
};

}  // namespace pc
