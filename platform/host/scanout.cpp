#include "platform/host/scanout.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

#include "platform/host/screen.h"
#include "platform/machine/machine.h"

namespace pc {
namespace {

constexpr uint8_t kMonoMode = 7;

// Each glyph row byte as eight all-ones/all-zeros dot masks, bit 7 (leftmost) first: a row of
// dots is then bg ^ ((fg ^ bg) & mask), with no branch per pixel.
using DotMasks = std::array<uint32_t, 8>;
constexpr std::array<DotMasks, 256> MakeDotMasks() {
    std::array<DotMasks, 256> table{};
    for (int bits = 0; bits < 256; ++bits) {
        for (int dot = 0; dot < 8; ++dot) {
            table[bits][dot] = (bits >> (7 - dot)) & 1 ? 0xFFFFFFFFu : 0u;
        }
    }
    return table;
}
constexpr std::array<DotMasks, 256> kDotMasks = MakeDotMasks();

// A byte of plane p spread so that the bit of pixel i (bit 7 is pixel 0) lands in bit 4*i + p:
// the four planes ORed give eight colour indices as nibbles, pixel 0 in the lowest.
using SpreadTable = std::array<std::array<uint32_t, 256>, 4>;
constexpr SpreadTable MakeSpread() {
    SpreadTable table{};
    for (int plane = 0; plane < 4; ++plane) {
        for (int bits = 0; bits < 256; ++bits) {
            uint32_t spread = 0;
            for (int pixel = 0; pixel < 8; ++pixel) {
                spread |= static_cast<uint32_t>((bits >> (7 - pixel)) & 1) << (4 * pixel + plane);
            }
            table[plane][bits] = spread;
        }
    }
    return table;
}
constexpr SpreadTable kSpread = MakeSpread();

// Two neighbouring pixels from a byte of two colour indices (low nibble on the left).
struct PixelPair {
    uint32_t left;
    uint32_t right;
};
static_assert(sizeof(PixelPair) == 8);
const std::array<PixelPair, 256>& PixelPairs() {
    static const std::array<PixelPair, 256> table = [] {
        std::array<PixelPair, 256> pairs{};
        for (int i = 0; i < 256; ++i) pairs[i] = {PaletteColour(i & 15), PaletteColour(i >> 4)};
        return pairs;
    }();
    return table;
}

// Four pixels from two pairs. As one 16-byte store where the compiler has vector types: the
// planar scanout is bound by its stores.
inline void StoreFour(uint32_t* dst, const PixelPair& first, const PixelPair& second) {
#if defined(__GNUC__)
    typedef uint64_t TwoPairs __attribute__((vector_size(16)));
    uint64_t a, b;
    std::memcpy(&a, &first, sizeof a);
    std::memcpy(&b, &second, sizeof b);
    const TwoPairs both = {a, b};
    std::memcpy(dst, &both, sizeof both);
#else
    std::memcpy(dst, &first, sizeof first);
    std::memcpy(dst + 2, &second, sizeof second);
#endif
}

const std::array<uint32_t, 16>& Palette() {
    static const std::array<uint32_t, 16> table = [] {
        std::array<uint32_t, 16> colours{};
        for (int i = 0; i < 16; ++i) colours[i] = PaletteColour(i);
        return colours;
    }();
    return table;
}

// One text cell as the inner loop draws it.
struct CellDraw {
    const uint8_t* glyph;  // at least cell_height rows
    uint32_t bg;
    uint32_t diff;   // fg ^ bg of the dots as shown now (0 while blinked off)
    uint32_t ninth;  // all ones when the 9th dot copies the 8th (codes C0h-DFh)
};

// Cell by cell, and down each cell, so that its colours stay in registers.
template <int kCellWidth>
void DrawTextLines(const CellDraw* cells, int columns, int cell_height, uint32_t* out,
                   size_t pitch) {
    for (int column = 0; column < columns; ++column) {
        const CellDraw cell = cells[column];
        uint32_t* dst = out + static_cast<size_t>(column) * kCellWidth;
        for (int line = 0; line < cell_height; ++line, dst += pitch) {
            const DotMasks& masks = kDotMasks[cell.glyph[line]];
            // Built in a local first: the compiler then knows the stores alias nothing it reads.
            uint32_t dots[kCellWidth];
            for (int dot = 0; dot < 8; ++dot) dots[dot] = cell.bg ^ (cell.diff & masks[dot]);
            if constexpr (kCellWidth == 9) dots[8] = cell.bg ^ (cell.diff & cell.ninth & masks[7]);
            std::memcpy(dst, dots, sizeof dots);
        }
    }
}

void FillLines(uint32_t* cell_origin, size_t pitch, int first, int last, int width,
               uint32_t colour) {
    for (int line = first; line <= last; ++line) {
        std::fill_n(cell_origin + static_cast<size_t>(line) * pitch, width, colour);
    }
}

void ScanoutText(const Machine& machine, Frame& frame, BlinkPhase phase) {
    const VideoAdapter& adapter = machine.adapter();
    const Memory& memory = machine.memory();
    const DisplayMode& mode = adapter.mode;
    const ScreenGeometry geo = ScreenGeometryOf(mode);
    const bool monochrome = mode.bios_mode == kMonoMode;
    const auto& palette = Palette();

    frame.width = geo.width;
    frame.height = geo.height;
    frame.pixels.resize(static_cast<size_t>(frame.width) * frame.height);
    const size_t pitch = static_cast<size_t>(frame.width);

    // Character map select: attribute bit 3 clear uses bits 0, 1 and 4, set uses bits 2, 3, 5.
    const uint8_t map = adapter.sequencer.character_map;
    const int block_clear = (map & 0x03) | ((map >> 2) & 0x04);
    const int block_set = ((map >> 2) & 0x03) | ((map >> 3) & 0x04);

    const auto mouse_cursor = machine.mouse().text_cursor(machine);

    // The hardware cursor: start line bit 5 hides it; lines past the cell are cut off, and an
    // end line above the start line shows nothing.
    const uint8_t cursor_start = adapter.crtc.cursor_start;
    int cursor_row = -1, cursor_column = -1;
    const int cursor_first = cursor_start & 0x1F;
    const int cursor_last = std::min(adapter.crtc.cursor_end & 0x1F, geo.cell_height - 1);
    if (phase.cursor_lit && !(cursor_start & 0x20) && cursor_first <= cursor_last) {
        const int location = adapter.crtc.cursor_location;
        if (location < geo.columns * geo.rows) {
            cursor_row = location / geo.columns;
            cursor_column = location % geo.columns;
        }
    }

    std::array<CellDraw, ScreenGeometry::kMaxColumns> cells;
    std::array<bool, ScreenGeometry::kMaxColumns> underlined;
    for (int row = 0; row < geo.rows; ++row) {
        bool any_underline = false;
        uint32_t cursor_colour = 0;
        for (int column = 0; column < geo.columns; ++column) {
            const auto offset = static_cast<uint16_t>((row * geo.columns + column) * 2);
            uint16_t word = memory.ReadWord(mode.text_segment, offset);
            if (mouse_cursor && mouse_cursor->row == row && mouse_cursor->col == column) {
                word = mouse_cursor->Apply(word);
            }
            const auto code = static_cast<uint8_t>(word);
            const auto attribute = static_cast<uint8_t>(word >> 8);
            const AttributeColours colours = DecodeAttribute(attribute, monochrome);
            const uint32_t fg = palette[colours.fg];
            const uint32_t bg = palette[colours.bg];
            const bool shown = phase.blink_visible || !(attribute & 0x80);
            const int block = attribute & 0x08 ? block_set : block_clear;
            cells[column] = {adapter.glyph(block, code), bg, shown ? fg ^ bg : 0u,
                             code >= 0xC0 && code <= 0xDF ? 0xFFFFFFFFu : 0u};
            underlined[column] = colours.underline;
            any_underline |= colours.underline;
            if (row == cursor_row && column == cursor_column) cursor_colour = fg;
        }

        uint32_t* band = frame.pixels.data() + static_cast<size_t>(row) * geo.cell_height * pitch;
        if (geo.cell_width == 9) {
            DrawTextLines<9>(cells.data(), geo.columns, geo.cell_height, band, pitch);
        } else {
            DrawTextLines<8>(cells.data(), geo.columns, geo.cell_height, band, pitch);
        }
        if (any_underline) {
            for (int column = 0; column < geo.columns; ++column) {
                if (!underlined[column]) continue;
                // In the colour of the dots: background while the cell is blinked off.
                const CellDraw& cell = cells[column];
                FillLines(band + column * geo.cell_width, pitch, geo.cell_height - 1,
                          geo.cell_height - 1, geo.cell_width, cell.bg ^ cell.diff);
            }
        }
        if (row == cursor_row) {
            FillLines(band + cursor_column * geo.cell_width, pitch, cursor_first, cursor_last,
                      geo.cell_width, cursor_colour);
        }
    }
}

void ScanoutPlanar(const Machine& machine, Frame& frame) {
    const VideoAdapter& adapter = machine.adapter();
    const ScreenGeometry geo = ScreenGeometryOf(adapter.mode);
    const int bytes_per_row = geo.width / 8;
    const int rows = geo.height;

    frame.width = geo.width;
    frame.height = geo.height;
    frame.pixels.resize(static_cast<size_t>(frame.width) * frame.height);

    const uint8_t* planes[4] = {adapter.plane(0), adapter.plane(1), adapter.plane(2),
                                adapter.plane(3)};
    const auto& pairs = PixelPairs();
    uint32_t* dst = frame.pixels.data();
    for (int y = 0; y < rows; ++y) {
        const size_t row_offset = static_cast<size_t>(y) * VideoAdapter::kPlaneBytesPerRow;
        for (int x = 0; x < bytes_per_row; ++x) {
            const size_t offset = row_offset + x;
            const uint32_t indices = kSpread[0][planes[0][offset]] | kSpread[1][planes[1][offset]] |
                                     kSpread[2][planes[2][offset]] | kSpread[3][planes[3][offset]];
            StoreFour(dst, pairs[indices & 0xFF], pairs[(indices >> 8) & 0xFF]);
            StoreFour(dst + 4, pairs[(indices >> 16) & 0xFF], pairs[indices >> 24]);
            dst += 8;
        }
    }
}

}  // namespace

AttributeColours DecodeAttribute(uint8_t attribute, bool monochrome) {
    if (!monochrome) return {attribute & 0x0F, (attribute >> 4) & 0x07, false};
    // Monochrome: the display knows black, normal, bright, reverse and underline.
    const int bright = attribute & 0x08 ? 15 : 7;
    switch (attribute & 0x77) {
        case 0x00:
            return {0, 0, false};  // 00h, 08h, 80h, 88h: nothing shows
        case 0x70:
            return {0, 7, false};  // reverse
        default:
            return {bright, 0, (attribute & 0x07) == 0x01};
    }
}

void Scanout(const Machine& machine, Frame& frame, BlinkPhase phase) {
    if (machine.adapter().mode.graphics) {
        ScanoutPlanar(machine, frame);
    } else {
        ScanoutText(machine, frame, phase);
    }
}

}  // namespace pc
