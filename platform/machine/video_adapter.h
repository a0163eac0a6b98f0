// The EGA/VGA adapter: sequencer, graphics controller, CRT controller cursor, the four planes
// behind their latches, and the character generator. Text video memory is ordinary RAM.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/host/display_mode.h"
#include "platform/machine/zeroed_allocator.h"

namespace pc {

class VideoAdapter {
  public:
    static constexpr int kPlaneSize = 0x10000;
    static constexpr int kGlyphBytes = 32;  // bytes reserved per glyph in the character generator
    static constexpr int kBlocks = 8;
    // Bytes of a plane per line of pixels in the planar mode (640 pixels).
    static constexpr int kPlaneBytesPerRow = 80;
    static constexpr int kPlaneRows = (kPlaneSize + kPlaneBytesPerRow - 1) / kPlaneBytesPerRow;

    // The adapter's I/O ports. The CRTC and its status port sit at 3Bxh while the monochrome
    // text mode is set, else at 3Dxh.
    struct Port {
        static constexpr uint16_t kSequencerIndex = 0x3C4;
        static constexpr uint16_t kSequencerData = 0x3C5;
        static constexpr uint16_t kGraphicsIndex = 0x3CE;
        static constexpr uint16_t kGraphicsData = 0x3CF;
        static constexpr uint16_t kMonoCrtcIndex = 0x3B4;
        static constexpr uint16_t kMonoCrtcData = 0x3B5;
        static constexpr uint16_t kMonoStatus = 0x3BA;
        static constexpr uint16_t kColourCrtcIndex = 0x3D4;
        static constexpr uint16_t kColourCrtcData = 0x3D5;
        static constexpr uint16_t kColourStatus = 0x3DA;
    };

    // Sequencer, 3C4h index / 3C5h data: which planes a write reaches and which fonts show.
    struct Sequencer {
        static constexpr uint8_t kMapMask = 2;       // bits 0-3: the planes a CPU write reaches
        static constexpr uint8_t kCharacterMap = 3;  // the two blocks attribute bit 3 selects
        static constexpr uint8_t kMemoryMode = 4;
        static constexpr uint8_t kMapMaskBits = 0x0F;
        static constexpr uint8_t kCharacterMapBits = 0x3F;
        static constexpr uint8_t kMemoryModeBits = 0x0F;

        uint8_t index = 0;
        uint8_t map_mask = 0x0F;
        uint8_t character_map = 0;
        uint8_t memory_mode = 0x06;

        // The block a text cell of `attribute` takes its glyph from: the character map's bits
        // 0, 1 and 4 while attribute bit 3 is clear, bits 2, 3 and 5 while it is set.
        int BlockFor(uint8_t attribute) const {
            const uint8_t map = character_map;
            return attribute & 0x08 ? ((map >> 2) & 0x03) | ((map >> 3) & 0x04)
                                    : (map & 0x03) | ((map >> 2) & 0x04);
        }
    };
    // Graphics controller, 3CEh index / 3CFh data: how a CPU write combines with the latches
    // and what a read returns.
    struct GraphicsController {
        static constexpr uint8_t kSetReset = 0;        // a colour for write modes 0 and 3
        static constexpr uint8_t kEnableSetReset = 1;  // planes that take set/reset in mode 0
        static constexpr uint8_t kColourCompare = 2;   // the colour read mode 1 looks for
        static constexpr uint8_t kDataRotate = 3;      // rotate count and logic function
        static constexpr uint8_t kReadMapSelect = 4;   // the plane read mode 0 returns
        static constexpr uint8_t kMode = 5;            // write mode and read mode
        static constexpr uint8_t kMiscellaneous = 6;
        static constexpr uint8_t kColourDontCare = 7;  // planes read mode 1 compares
        static constexpr uint8_t kBitMask = 8;         // pixels a write may change
        static constexpr uint8_t kColourBits = 0x0F;   // registers 0, 1, 2, 6 and 7
        static constexpr uint8_t kRotateCountBits = 0x07;
        static constexpr uint8_t kFunctionBits = 0x18;  // 0 replace, 1 AND, 2 OR, 3 XOR
        static constexpr int kFunctionShift = 3;
        static constexpr uint8_t kDataRotateBits = kRotateCountBits | kFunctionBits;
        static constexpr uint8_t kReadMapBits = 0x03;
        static constexpr uint8_t kWriteModeBits = 0x03;
        static constexpr uint8_t kReadModeCompare = 0x08;
        enum Function : uint8_t { kReplace = 0, kAnd = 1, kOr = 2, kXor = 3 };

        uint8_t index = 0;
        uint8_t set_reset = 0;
        uint8_t enable_set_reset = 0;
        uint8_t colour_compare = 0;
        uint8_t data_rotate = 0;
        uint8_t read_map_select = 0;
        uint8_t mode = 0;
        uint8_t miscellaneous = 0;
        uint8_t colour_dont_care = 0x0F;
        uint8_t bit_mask = 0xFF;
    };
    // CRT controller (3D4h/3D5h, or 3B4h/3B5h on monochrome): where the text shown starts, and
    // the cursor.
    struct Crtc {
        static constexpr uint8_t kCursorStart = 0x0A;  // first scan line; bit 5 hides the cursor
        static constexpr uint8_t kCursorEnd = 0x0B;    // last scan line
        static constexpr uint8_t kStartAddressHigh = 0x0C;  // in cells from video memory's start
        static constexpr uint8_t kStartAddressLow = 0x0D;
        static constexpr uint8_t kCursorLocationHigh = 0x0E;  // in cells from video memory's start
        static constexpr uint8_t kCursorLocationLow = 0x0F;
        static constexpr uint8_t kCursorStartBits = 0x3F;
        static constexpr uint8_t kCursorHidden = 0x20;
        static constexpr uint8_t kCursorLineBits = 0x1F;

        uint8_t index = 0;
        uint8_t cursor_start = 0x0D;
        uint8_t cursor_end = 0x0E;
        uint16_t start_address = 0;  // the first cell shown
        uint16_t cursor_location = 0;

        // The cursor's cell counted from the first cell shown (the counter wraps as the
        // controller's does).
        uint16_t CursorCell() const {
            return static_cast<uint16_t>(cursor_location - start_address);
        }
    };

    VideoAdapter();
    void Reset();
    // The sequencer and the graphics controller as a mode set leaves them.
    void ResetPlanarRegisters();
    // All four planes to 0: the lines written since the last clear, or all of them in one fill
    // when a plane was taken for writing since.
    void ClearPlanes();

    // Video memory at A000h: a read loads the four latches, a write goes through the write mode.
    uint8_t ReadPlanar(uint16_t offset);
    void WritePlanar(uint16_t offset, uint8_t value);

    // Ports 3C4h-3C5h, 3CEh-3CFh, 3B4h-3B5h and 3D4h-3D5h; others read FFh and ignore writes.
    uint8_t ReadPort(uint16_t port);
    void WritePort(uint16_t port, uint8_t value);
    // An index port and its data port written at once, as a word write to the index port does.
    void WriteIndexed(uint16_t index_port, uint8_t index, uint8_t value);
    // The same for the graphics controller, the drawing's own register pair.
    void WriteGraphicsIndexed(uint8_t index, uint8_t value) {
        graphics_.index = index;
        WriteGraphics(index, value);
    }

    const uint8_t* plane(int index) const { return planes_.data() + (index & 3) * kPlaneSize; }
    // Inline: the text scanout asks for one a cell.
    const uint8_t* glyph(int block, int code) const {
        return character_generator_.data() + GlyphOffset(block, code);
    }
    // For writing now, not for keeping: taking a plane or a glyph to write stamps all planes or
    // all glyphs as possibly changed, for the screen watch.
    uint8_t* WritablePlane(int index) {
        planes_stamp_ = ++generation_;
        latched_offset_ = kNotLatched;
        return planes_.data() + (index & 3) * kPlaneSize;
    }
    uint8_t* WritableGlyph(int block, int code);
    // Block 0 as a mode set loaded it, kept to tell what the program changed since.
    void KeepStartGlyphs();
    const uint8_t* start_glyph(int code) const {
        return start_glyphs_.data() + GlyphOffset(0, code);
    }

    // Read only: a write goes through the ports, which decode it into the write pipeline.
    const GraphicsController& graphics() const { return graphics_; }

    Sequencer sequencer;
    Crtc crtc;
    DisplayMode mode;

    // Generations of the last change to the planes or the glyphs, for a screen watch: a write
    // that changes a plane byte stamps its line (0 to kPlaneRows - 1) and the line's group of
    // kRowGroup lines; a line is new since generation g when its stamp or the whole planes'
    // stamp is above g. The groups let a watch pass over a screen's unwritten lines a group at
    // a time.
    static constexpr int kRowGroup = 16;
    uint64_t generation() const { return generation_; }
    uint64_t planes_stamp() const { return planes_stamp_; }
    uint64_t plane_row_stamp(int row) const { return row_stamps_[static_cast<size_t>(row)]; }
    uint64_t plane_group_stamp(int group) const {
        return group_stamps_[static_cast<size_t>(group)];
    }
    uint64_t glyphs_stamp() const { return glyphs_stamp_; }
    // The last take of a block's glyphs to write, or the reset that zeroed them.
    uint64_t glyph_block_stamp(int block) const {
        return block_stamps_[static_cast<size_t>(block & (kBlocks - 1))];
    }
    // Not taken to write since the reset: all zero.
    bool glyph_block_blank(int block) const { return glyph_block_stamp(block) == reset_stamp_; }

  private:
    // What a CPU write does, decoded from the graphics controller whenever one of its registers
    // changes. Four plane bytes travel as one word, plane p in byte p.
    struct WritePipeline {
        uint8_t write_mode = 0;
        uint8_t function = GraphicsController::kReplace;
        uint8_t rotate = 0;
        uint32_t bit_mask = 0xFFFFFFFFu;
        uint32_t set_reset = 0;          // the set/reset colour as whole plane bytes
        uint32_t set_reset_enabled = 0;  // whole plane bytes where mode 0 takes set/reset
    };
    void WriteSequencer(uint8_t index, uint8_t value);
    void WriteGraphics(uint8_t index, uint8_t value);
    // The registers other than the bit mask and the mode.
    void WriteGraphicsSetup(uint8_t index, uint8_t value);
    void WriteCrtc(uint8_t index, uint8_t value);
    void ClearPlaneRow(int row);
    // The four plane bytes at `offset`, plane p in byte p.
    uint32_t PlaneBytes(uint16_t offset) const;
    // What a CPU write of `value` gives all four planes, before the map mask picks among them.
    uint32_t Combined(uint8_t value, uint32_t latches) const;
    static size_t GlyphOffset(int block, int code) {
        return (static_cast<size_t>(block & (kBlocks - 1)) * 256 + (code & 0xFF)) * kGlyphBytes;
    }

    GraphicsController graphics_;
    WritePipeline pipeline_;
    ZeroedBytes planes_;    // the four planes one after the other
    uint32_t latches_ = 0;  // plane p in byte p
    // The offset the latches came from while the planes there still hold them (kNotLatched
    // when none), so that the write after a read takes them from the plane bytes it loads
    // anyway instead of waiting for the stored latches.
    static constexpr uint32_t kNotLatched = kPlaneSize;
    uint32_t latched_offset_ = kNotLatched;
    ZeroedBytes character_generator_;  // kBlocks * 256 * kGlyphBytes
    ZeroedBytes start_glyphs_;         // 256 * kGlyphBytes
    std::array<uint64_t, kPlaneRows> row_stamps_{};
    std::array<uint64_t, (kPlaneRows + kRowGroup - 1) / kRowGroup> group_stamps_{};
    uint64_t planes_stamp_ = 0;
    uint64_t cleared_stamp_ = 0;  // the generation of the last ClearPlanes
    uint64_t glyphs_stamp_ = 0;
    std::array<uint64_t, kBlocks> block_stamps_{};
    uint64_t reset_stamp_ = 0;
    uint64_t generation_ = 0;
};

// The planar path inline: the demo's drawing makes one read and one write per pixel.

namespace planar {

// A byte in each of the four plane bytes of a word.
constexpr uint32_t Broadcast(uint8_t value) {
    return value * 0x01010101u;
}
// Colour bits 0-3 as whole plane bytes, one entry a colour: bit p set gives FFh in byte p.
inline constexpr std::array<uint32_t, 16> kColourPlanes = [] {
    std::array<uint32_t, 16> planes{};
    for (uint32_t colour = 0; colour < 16; ++colour) {
        for (int p = 0; p < 4; ++p) {
            if (colour >> p & 1) planes[colour] |= 0xFFu << (8 * p);
        }
    }
    return planes;
}();
constexpr uint32_t ExpandColour(uint8_t colour) {
    return kColourPlanes[colour & 0x0F];
}
constexpr uint8_t RotateRight(uint8_t value, int count) {
    return count == 0 ? value : static_cast<uint8_t>((value >> count) | (value << (8 - count)));
}

}  // namespace planar

// Each register decoded into what the next write uses, so that a write decodes nothing. The
// drawing's two registers come first: a pixel sets each of them twice.
inline void VideoAdapter::WriteGraphics(uint8_t index, uint8_t value) {
    using G = GraphicsController;
    if (index == G::kBitMask) {
        graphics_.bit_mask = value;
        pipeline_.bit_mask = planar::Broadcast(value);
    } else if (index == G::kMode) {
        graphics_.mode = value;
        pipeline_.write_mode = value & G::kWriteModeBits;
    } else {
        WriteGraphicsSetup(index, value);
    }
}

inline uint32_t VideoAdapter::PlaneBytes(uint16_t offset) const {
    const uint8_t* at = planes_.data() + offset;
    return static_cast<uint32_t>(at[0]) | at[kPlaneSize] << 8 | at[2 * kPlaneSize] << 16 |
           static_cast<uint32_t>(at[3 * kPlaneSize]) << 24;
}

inline uint8_t VideoAdapter::ReadPlanar(uint16_t offset) {
    latches_ = PlaneBytes(offset);
    latched_offset_ = offset;
    if (!(graphics_.mode & GraphicsController::kReadModeCompare)) {
        return static_cast<uint8_t>(latches_ >> (8 * graphics_.read_map_select));
    }
    // Read mode 1: a bit is set where the pixel's colour matches the compare colour in every
    // plane that "colour don't care" includes.
    const uint32_t differ = (latches_ ^ planar::ExpandColour(graphics_.colour_compare)) &
                            planar::ExpandColour(graphics_.colour_dont_care);
    return static_cast<uint8_t>(~(differ | differ >> 8 | differ >> 16 | differ >> 24));
}

inline uint32_t VideoAdapter::Combined(uint8_t value, uint32_t latches) const {
    const WritePipeline& w = pipeline_;
    uint32_t data = 0;
    uint32_t mask = w.bit_mask;
    switch (w.write_mode) {
        case 0: {
            const uint32_t rotated = planar::Broadcast(planar::RotateRight(value, w.rotate));
            data = (rotated & ~w.set_reset_enabled) | (w.set_reset & w.set_reset_enabled);
            break;
        }
        case 1:  // the latches as they are
            return latches;
        case 2:
            data = planar::ExpandColour(value);
            break;
        default:
            data = w.set_reset;
            mask &= planar::Broadcast(planar::RotateRight(value, w.rotate));
            break;
    }
    switch (w.function) {
        case GraphicsController::kAnd:
            data &= latches;
            break;
        case GraphicsController::kOr:
            data |= latches;
            break;
        case GraphicsController::kXor:
            data ^= latches;
            break;
        default:
            break;
    }
    return latches ^ ((data ^ latches) & mask);
}

inline void VideoAdapter::WritePlanar(uint16_t offset, uint8_t value) {
    // All four planes read and written back, the map mask choosing which take the result.
    const uint32_t old = PlaneBytes(offset);
    const uint32_t result = Combined(value, offset == latched_offset_ ? old : latches_);
    const uint32_t now = old ^ ((result ^ old) & planar::ExpandColour(sequencer.map_mask));
    if (now == old) return;
    latched_offset_ = kNotLatched;
    uint8_t* const at = planes_.data() + offset;
    for (int p = 0; p < 4; ++p) at[p * kPlaneSize] = static_cast<uint8_t>(now >> (8 * p));
    const int row = offset / kPlaneBytesPerRow;
    row_stamps_[static_cast<size_t>(row)] = group_stamps_[static_cast<size_t>(row / kRowGroup)] =
        ++generation_;
}

}  // namespace pc
