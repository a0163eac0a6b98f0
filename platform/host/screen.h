// What the screen is and whether it changed: the one place where front-ends learn the screen's
// cells, picture and mouse coordinates, and the one question they ask before showing a frame.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/host/display_mode.h"
#include "platform/machine/mouse_driver.h"
#include "platform/machine/video_adapter.h"

namespace pc {

class Machine;

ScreenGeometry ScreenGeometryOf(const DisplayMode& mode);
ScreenGeometry ScreenGeometryOf(const Machine& machine);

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
    ScreenChange Changed();

  private:
    // What decides which bytes are shown, and the small state compared whole.
    struct Layout {
        DisplayMode mode;
        uint16_t page_start = 0;
        bool operator==(const Layout& other) const;
    };
    struct Registers {
        uint8_t character_map = 0;
        uint8_t cursor_start = 0;
        uint8_t cursor_end = 0;
        uint16_t cursor_location = 0;
        bool operator==(const Registers&) const = default;
    };
    // The cell the mouse's text cursor covers, with its masks.
    using Mouse = std::optional<MouseDriver::TextCursor>;

    Layout LayoutNow() const;
    Registers RegistersNow() const;
    Mouse MouseNow() const;
    void TakeAll();
    void CompareText(std::vector<uint8_t>& dirty);
    bool CompareGlyphs();
    void ComparePlanes(std::vector<uint8_t>& dirty);
    void ComparePlaneLine(int y, std::vector<uint8_t>& dirty);
    void MarkCursorCells(const Registers& before, const Registers& now,
                         std::vector<uint8_t>& dirty) const;
    void MarkMouseCells(const Mouse& before, const Mouse& now, std::vector<uint8_t>& dirty) const;

    const Machine& machine_;
    ScreenGeometry geometry_;
    Layout layout_;
    Registers registers_;
    Mouse mouse_;
    std::vector<uint8_t> text_;    // the displayed page, two bytes a cell
    std::vector<uint8_t> glyphs_;  // the character generator
    std::vector<uint8_t> planes_;  // four planes, the displayed bytes of each
    std::vector<uint8_t> dirty_;   // a byte a cell, all clear between questions
    uint64_t memory_seen_ = 0;     // generations at the last question
    uint64_t adapter_seen_ = 0;
};

}  // namespace pc
