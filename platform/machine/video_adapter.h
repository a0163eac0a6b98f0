// The EGA/VGA adapter: sequencer, graphics controller, CRT controller cursor, the four planes
// behind their latches, and the character generator. Text video memory is ordinary RAM.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pc {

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
};

class VideoAdapter {
  public:
    static constexpr int kPlaneSize = 0x10000;
    static constexpr int kGlyphBytes = 32;  // bytes reserved per glyph in the character generator
    static constexpr int kBlocks = 8;
    // Bytes of a plane per line of pixels in the planar mode (640 pixels).
    static constexpr int kPlaneBytesPerRow = 80;
    static constexpr int kPlaneRows = (kPlaneSize + kPlaneBytesPerRow - 1) / kPlaneBytesPerRow;

    // Sequencer, 3C4h index / 3C5h data.
    struct Sequencer {
        uint8_t index = 0;
        uint8_t map_mask = 0x0F;     // register 2
        uint8_t character_map = 0;   // register 3
        uint8_t memory_mode = 0x06;  // register 4
    };
    // Graphics controller, 3CEh index / 3CFh data.
    struct GraphicsController {
        uint8_t index = 0;
        uint8_t set_reset = 0;            // register 0
        uint8_t enable_set_reset = 0;     // register 1
        uint8_t colour_compare = 0;       // register 2
        uint8_t data_rotate = 0;          // register 3: bits 0-2 rotate count, bits 3-4 function
        uint8_t read_map_select = 0;      // register 4
        uint8_t mode = 0;                 // register 5: bits 0-1 write mode, bit 3 read mode
        uint8_t miscellaneous = 0;        // register 6
        uint8_t colour_dont_care = 0x0F;  // register 7
        uint8_t bit_mask = 0xFF;          // register 8
    };
    // CRT controller cursor registers (3D4h/3D5h, or 3B4h/3B5h on monochrome).
    struct Crtc {
        uint8_t index = 0;
        uint8_t cursor_start = 0x0D;   // register 0Ah: bit 5 hides the cursor
        uint8_t cursor_end = 0x0E;     // register 0Bh
        uint16_t cursor_location = 0;  // registers 0Eh/0Fh, in cells from the start of video memory
    };

    VideoAdapter();
    void Reset();

    // Video memory at A000h: a read loads the four latches, a write goes through the write mode.
    uint8_t ReadPlanar(uint16_t offset);
    void WritePlanar(uint16_t offset, uint8_t value);

    // Ports 3C4h-3C5h, 3CEh-3CFh, 3B4h-3B5h and 3D4h-3D5h; others read FFh and ignore writes.
    uint8_t ReadPort(uint16_t port);
    void WritePort(uint16_t port, uint8_t value);

    const uint8_t* plane(int index) const { return planes_[index & 3].data(); }
    const uint8_t* glyph(int block, int code) const;
    // For writing now, not for keeping: taking a plane or a glyph to write marks all planes or
    // all glyphs as possibly changed.
    uint8_t* plane(int index) {
        planes_stamp_ = ++generation_;
        return planes_[index & 3].data();
    }
    uint8_t* glyph(int block, int code);

    Sequencer sequencer;
    GraphicsController graphics;
    Crtc crtc;
    DisplayMode mode;

    // Generations of the last change to the planes or the glyphs, for a screen watch: a write
    // that changes a plane byte stamps its line; a line is new since generation g when its stamp
    // or the whole planes' stamp is above g.
    uint64_t generation() const { return generation_; }
    uint64_t plane_row_stamp(int row) const {
        return std::max(planes_stamp_, row_stamps_[static_cast<size_t>(row) % kPlaneRows]);
    }
    uint64_t glyphs_stamp() const { return glyphs_stamp_; }

  private:
    std::array<std::vector<uint8_t>, 4> planes_;
    std::array<uint8_t, 4> latches_{};
    std::vector<uint8_t> character_generator_;  // kBlocks * 256 * kGlyphBytes
    std::array<uint64_t, kPlaneRows> row_stamps_{};
    uint64_t planes_stamp_ = 0;
    uint64_t glyphs_stamp_ = 0;
    uint64_t generation_ = 0;
};

}  // namespace pc
