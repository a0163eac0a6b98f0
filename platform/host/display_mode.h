// The display mode as the last BIOS mode set left it, with the screen it gives: what a front-end
// sizes its picture and maps its pointer by.
#pragma once

#include <cstdint>

namespace pc {

// The screen of a mode, with every value held inside what the scanout can draw.
struct ScreenGeometry {
    static constexpr int kMaxColumns = 132;
    static constexpr int kMaxRows = 60;

    bool graphics = false;
    int columns = 80;  // character cells (the planar mode's too: 8x14 pixels each)
    int rows = 25;
    int cell_width = 9;  // picture pixels per cell
    int cell_height = 16;
    int width = 720;  // picture pixels
    int height = 400;
    // The mouse driver's coordinates: pixels per cell (8x8 in text modes, the picture's own
    // cells in graphics modes) and the whole range.
    int mouse_cell_width = 8;
    int mouse_cell_height = 8;
    int mouse_width = 640;
    int mouse_height = 200;
    bool operator==(const ScreenGeometry&) const = default;
};

// What the display shows, as the last BIOS mode set left it.
struct DisplayMode {
    uint8_t bios_mode = 3;
    bool graphics = false;
    int columns = 80;
    int rows = 25;
    int cell_width = 9;    // 8 or 9 dots
    int cell_height = 16;  // scan lines per character row
    int width = 720;       // picture size in pixels
    int height = 400;
    uint16_t text_segment = 0xB800;
    int frames_per_second = 70;
    // The screen the fields above give, as the mode set worked it out.
    ScreenGeometry geometry;
};

}  // namespace pc
