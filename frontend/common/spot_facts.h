// The inspector: what makes the picture at one spot, read from the machine through the host
// contract alone (it changes nothing there). A text cell's code, attribute and glyph as the
// character generator holds it now, the mouse driver's masks and what they make of the cell under
// the mouse, the glyphs the program redefined; a planar pixel's plane bits and the graphics
// controller's write state. Every front-end shows these facts its own way.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/machine_handle.h"
#include "platform/host/scanout.h"

namespace front {

// A glyph as a cell shows it: `width` dots (8, or 9 in nine-dot modes), `height` scan lines, the
// eight dots of a line in one byte (bit 7 on the left). The ninth dot copies the eighth where
// `ninth_copies` (codes C0h-DFh, the line-drawing block), else it is background.
struct CellGlyph {
    int width = 8;
    int height = 16;
    bool ninth_copies = false;
    std::array<uint8_t, 32> rows{};
    // Dot `x` (0 to width - 1) of line `y`.
    bool Dot(int x, int y) const {
        if (x == 8) return ninth_copies && (rows[static_cast<size_t>(y)] & 1);
        return (rows[static_cast<size_t>(y)] >> (7 - x)) & 1;
    }
};

struct CellFacts {
    int row = 0;  // 0-based
    int col = 0;
    uint8_t code = 0;
    uint8_t attribute = 0;
    pc::AttributeColours colours{};
    bool monochrome = false;
    bool blink = false;  // attribute bit 7
    CellGlyph glyph;
    bool redefined = false;  // the glyph differs from the one the mode set loaded
};

struct PixelFacts {
    int x = 0;
    int y = 0;
    uint8_t colour = 0;  // the four plane bits, plane p in bit p
    uint32_t rgb = 0;    // 0xRRGGBB as the display shows the colour
    pc::PlanarWriteState write;
    pc::WriteCounts counts;
};

struct MouseFacts {
    pc::MouseState state;
    int row = 0;  // 0-based cell of the driver's position
    int col = 0;
    // The cell inspected is the one under the software text cursor: the cell as video memory
    // holds it, and as the cursor shows it: (before AND screen mask) XOR cursor mask.
    bool on_cell = false;
    uint16_t before = 0;
    uint16_t after = 0;
    CellGlyph shown;  // the glyph of `after`, as the cursor shows it
};

struct Inspection {
    uint8_t mode = 3;
    bool graphics = false;
    CellFacts cell;    // text modes
    PixelFacts pixel;  // the planar mode
    MouseFacts mouse;
    // The codes whose glyph the program has changed since the mode set, and the code the mouse's
    // text cursor shows now (none while it is hidden or in a graphics mode).
    std::vector<uint8_t> redefined;
    std::optional<uint8_t> cursor_code;
};

// The facts at picture pixel (x, y), held inside the picture: the cell that holds it in text
// modes, the pixel itself in the planar mode.
Inspection Inspect(const pc::MachineHandle& machine, int x, int y);

// The picture pixel at the top left of text cell (row, col), 0-based, or of pixel (line, column)
// in the planar mode; nothing outside the screen.
struct PicturePoint {
    int x = 0;
    int y = 0;
};
std::optional<PicturePoint> PointOfSpot(const pc::ScreenGeometry& screen, int row, int col);
// The picture pixel under the mouse driver's position.
PicturePoint PointOfMouse(const pc::MachineHandle& machine);

// One JSON object on one line, ending in LF (the headless `inspect`, the page's panel).
std::string InspectionJson(const Inspection& facts);

// The panel's text (printable ASCII, the cell's own character as UTF-8): the lines above the
// glyph and those below it.
struct PanelText {
    std::vector<std::string> above;
    std::vector<std::string> below;
};
PanelText InspectionText(const Inspection& facts);
// The panel as lines of text: the glyph between them drawn with '#' for ink and '.' for
// background, the ninth column after a '|'.
std::vector<std::string> InspectionLines(const Inspection& facts);
// The glyph alone, as InspectionLines draws it: each line's number, its dots, its byte.
std::vector<std::string> GlyphLines(const CellGlyph& glyph);
// The cell's glyph so, with the glyph the mouse's text cursor shows beside it on its cell.
std::vector<std::string> CellGlyphLines(const Inspection& facts);
// A line for a narrow view.
std::string InspectionSummary(const Inspection& facts);

}  // namespace front
