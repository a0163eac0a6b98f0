#include "platform/machine/video_adapter.h"

#include <cstddef>

namespace pc {

namespace {

// Graphics controller register 3: rotate count and the function that combines data with latches.
constexpr uint8_t kRotateMask = 0x07;
constexpr int kFunctionShift = 3;
enum Function : uint8_t { kReplace = 0, kAnd = 1, kOr = 2, kXor = 3 };
// Graphics controller register 5.
constexpr uint8_t kWriteModeMask = 0x03;
constexpr uint8_t kReadModeCompare = 0x08;

uint8_t RotateRight(uint8_t value, int count) {
    count &= 7;
    if (count == 0) return value;
    return static_cast<uint8_t>((value >> count) | (value << (8 - count)));
}

uint8_t Combine(uint8_t function, uint8_t data, uint8_t latch) {
    switch (function & 3) {
        case kAnd:
            return static_cast<uint8_t>(data & latch);
        case kOr:
            return static_cast<uint8_t>(data | latch);
        case kXor:
            return static_cast<uint8_t>(data ^ latch);
        default:
            return data;
    }
}

// All eight pixels of a plane byte in the colour bit of `colour` for plane `plane`.
uint8_t Spread(uint8_t colour, int plane) {
    return (colour >> plane) & 1 ? 0xFF : 0x00;
}

}  // namespace

VideoAdapter::VideoAdapter() {
    Reset();
}

void VideoAdapter::Reset() {
    for (auto& p : planes_) p.assign(kPlaneSize, 0);
    latches_ = {};
    character_generator_.assign(static_cast<std::size_t>(kBlocks) * 256 * kGlyphBytes, 0);
    sequencer = {};
    graphics = {};
    crtc = {};
    mode = {};
    planes_stamp_ = glyphs_stamp_ = ++generation_;
}

uint8_t VideoAdapter::ReadPlanar(uint16_t offset) {
    for (int p = 0; p < 4; ++p) latches_[p] = planes_[p][offset];
    if (!(graphics.mode & kReadModeCompare)) return latches_[graphics.read_map_select & 3];
    // Read mode 1: a bit is set where the pixel's colour matches the compare colour in every
    // plane that "colour don't care" includes.
    uint8_t match = 0xFF;
    for (int p = 0; p < 4; ++p) {
        if (!((graphics.colour_dont_care >> p) & 1)) continue;
        match &= static_cast<uint8_t>(~(latches_[p] ^ Spread(graphics.colour_compare, p)));
    }
    return match;
}

void VideoAdapter::WritePlanar(uint16_t offset, uint8_t value) {
    const uint8_t function = static_cast<uint8_t>(graphics.data_rotate >> kFunctionShift);
    const uint8_t rotated = RotateRight(value, graphics.data_rotate & kRotateMask);
    bool changed = false;
    for (int p = 0; p < 4; ++p) {
        if (!((sequencer.map_mask >> p) & 1)) continue;
        const uint8_t latch = latches_[p];
        uint8_t data = 0;
        uint8_t mask = graphics.bit_mask;
        switch (graphics.mode & kWriteModeMask) {
            case 0:
                data =
                    (graphics.enable_set_reset >> p) & 1 ? Spread(graphics.set_reset, p) : rotated;
                data = Combine(function, data, latch);
                break;
            case 1:  // the latches as they are
                data = latch;
                mask = 0xFF;
                break;
            case 2:
                data = Combine(function, Spread(value, p), latch);
                break;
            case 3:
                data = Combine(function, Spread(graphics.set_reset, p), latch);
                mask = static_cast<uint8_t>(mask & rotated);
                break;
        }
        const uint8_t result = static_cast<uint8_t>((data & mask) | (latch & ~mask));
        uint8_t& cell = planes_[p][offset];
        if (cell != result) {
            cell = result;
            changed = true;
        }
    }
    if (changed) row_stamps_[offset / kPlaneBytesPerRow] = ++generation_;
}

uint8_t VideoAdapter::ReadPort(uint16_t port) {
    switch (port) {
        case 0x3C4:
            return sequencer.index;
        case 0x3C5:
            switch (sequencer.index) {
                case 2:
                    return sequencer.map_mask;
                case 3:
                    return sequencer.character_map;
                case 4:
                    return sequencer.memory_mode;
                default:
                    return 0;
            }
        case 0x3CE:
            return graphics.index;
        case 0x3CF:
            switch (graphics.index) {
                case 0:
                    return graphics.set_reset;
                case 1:
                    return graphics.enable_set_reset;
                case 2:
                    return graphics.colour_compare;
                case 3:
                    return graphics.data_rotate;
                case 4:
                    return graphics.read_map_select;
                case 5:
                    return graphics.mode;
                case 6:
                    return graphics.miscellaneous;
                case 7:
                    return graphics.colour_dont_care;
                case 8:
                    return graphics.bit_mask;
                default:
                    return 0;
            }
        case 0x3B4:
        case 0x3D4:
            return crtc.index;
        case 0x3B5:
        case 0x3D5:
            switch (crtc.index) {
                case 0x0A:
                    return crtc.cursor_start;
                case 0x0B:
                    return crtc.cursor_end;
                case 0x0E:
                    return static_cast<uint8_t>(crtc.cursor_location >> 8);
                case 0x0F:
                    return static_cast<uint8_t>(crtc.cursor_location);
                default:
                    return 0;
            }
        default:
            return 0xFF;
    }
}

void VideoAdapter::WritePort(uint16_t port, uint8_t value) {
    switch (port) {
        case 0x3C4:
            sequencer.index = value;
            break;
        case 0x3C5:
            switch (sequencer.index) {
                case 2:
                    sequencer.map_mask = value & 0x0F;
                    break;
                case 3:
                    sequencer.character_map = value & 0x3F;
                    break;
                case 4:
                    sequencer.memory_mode = value & 0x0F;
                    break;
                default:
                    break;
            }
            break;
        case 0x3CE:
            graphics.index = value;
            break;
        case 0x3CF:
            switch (graphics.index) {
                case 0:
                    graphics.set_reset = value & 0x0F;
                    break;
                case 1:
                    graphics.enable_set_reset = value & 0x0F;
                    break;
                case 2:
                    graphics.colour_compare = value & 0x0F;
                    break;
                case 3:
                    graphics.data_rotate = value & 0x1F;
                    break;
                case 4:
                    graphics.read_map_select = value & 0x03;
                    break;
                case 5:
                    graphics.mode = value;
                    break;
                case 6:
                    graphics.miscellaneous = value & 0x0F;
                    break;
                case 7:
                    graphics.colour_dont_care = value & 0x0F;
                    break;
                case 8:
                    graphics.bit_mask = value;
                    break;
                default:
                    break;
            }
            break;
        case 0x3B4:
        case 0x3D4:
            crtc.index = value;
            break;
        case 0x3B5:
        case 0x3D5:
            switch (crtc.index) {
                case 0x0A:
                    crtc.cursor_start = value & 0x3F;
                    break;
                case 0x0B:
                    crtc.cursor_end = value & 0x1F;
                    break;
                case 0x0E:
                    crtc.cursor_location =
                        static_cast<uint16_t>((crtc.cursor_location & 0x00FF) | (value << 8));
                    break;
                case 0x0F:
                    crtc.cursor_location =
                        static_cast<uint16_t>((crtc.cursor_location & 0xFF00) | value);
                    break;
                default:
                    break;
            }
            break;
        default:
            break;
    }
}

const uint8_t* VideoAdapter::glyph(int block, int code) const {
    return character_generator_.data() +
           (static_cast<std::size_t>(block & (kBlocks - 1)) * 256 + (code & 0xFF)) * kGlyphBytes;
}

uint8_t* VideoAdapter::glyph(int block, int code) {
    glyphs_stamp_ = ++generation_;
    return character_generator_.data() +
           (static_cast<std::size_t>(block & (kBlocks - 1)) * 256 + (code & 0xFF)) * kGlyphBytes;
}

}  // namespace pc
