#include "platform/host/scanout.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <optional>

#include "platform/host/screen.h"
#include "platform/machine/machine.h"

namespace pc {
namespace {

constexpr uint8_t kMonoMode = 7;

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

// The sixteen colours as the display shows them, and two neighbouring pixels from a byte of
// two colour indices (low nibble on the left).
struct PixelPair {
    uint32_t left;
    uint32_t right;
};
static_assert(sizeof(PixelPair) == 8);
struct Colours {
    std::array<uint32_t, 16> palette;
    std::array<PixelPair, 256> pairs;
};

// What each kind of display makes of the adapter's colours.
enum Display { kColourDisplay, kGreyDisplay, kWhitePhosphor, kGreenPhosphor, kAmberPhosphor };
constexpr int kDisplays = 5;

Colours MakeColours(Display display) {
    // A phosphor's colour at full (intense) brightness.
    static constexpr std::array<std::array<int, 3>, 3> kPhosphor = {{
        {0xFF, 0xFF, 0xFF},  // white
        {0x33, 0xFF, 0x33},  // green
        {0xFF, 0xB0, 0x00},  // amber
    }};
    Colours colours{};
    for (int i = 0; i < 16; ++i) {
        const uint32_t colour = PaletteColour(i);
        if (display == kColourDisplay) {
            colours.palette[i] = colour;
            continue;
        }
        const int grey = GreyLevel(colour);
        if (display == kGreyDisplay) {
            colours.palette[i] = RgbPixel(grey, grey, grey);
            continue;
        }
        // The phosphor glows as bright as the grey the colour sums to: black, normal (the grey
        // of colour 7) and intense (colour 15) are the levels the text attributes give.
        const auto& full = kPhosphor[display - kWhitePhosphor];
        auto level = [grey](int channel) { return (channel * grey + 127) / 255; };
        colours.palette[i] = RgbPixel(level(full[0]), level(full[1]), level(full[2]));
    }
    for (int i = 0; i < 256; ++i)
        colours.pairs[i] = {colours.palette[i & 15], colours.palette[i >> 4]};
    return colours;
}

const Colours& ColoursOf(const Machine& machine) {
    static const std::array<Colours, kDisplays> table = [] {
        std::array<Colours, kDisplays> all{};
        for (int d = 0; d < kDisplays; ++d) all[d] = MakeColours(static_cast<Display>(d));
        return all;
    }();
    switch (machine.profile()) {
        case AdapterProfile::VgaMono:
            return table[kGreyDisplay];
        case AdapterProfile::EgaMono:
        case AdapterProfile::Mda:
        case AdapterProfile::Hercules:
            return table[kWhitePhosphor + static_cast<int>(machine.options().phosphor)];
        default:
            return table[kColourDisplay];
    }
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

// One text cell as the inner loop draws it.
struct CellDraw {
    const uint8_t* glyph;  // at least cell_height rows
    uint32_t bg;
    uint32_t diff;   // fg ^ bg of the dots as shown now (0 while blinked off)
    uint32_t ninth;  // all ones when the 9th dot copies the 8th (codes C0h-DFh)
};

// Four pixels as one vector: the dots of a glyph row are picked by comparing the row byte,
// spread to all four lanes, against each pixel's bit, with no table and no branch per pixel.
typedef uint32_t FourPixels __attribute__((vector_size(16)));
constexpr FourPixels kLeftBits = {0x80, 0x40, 0x20, 0x10};
constexpr FourPixels kRightBits = {0x08, 0x04, 0x02, 0x01};

// Cell by cell, and down each cell, so that its colours stay in registers.
template <int kCellWidth>
void DrawTextLines(const CellDraw* cells, int count, int cell_height, uint32_t* out, size_t pitch) {
    for (int column = 0; column < count; ++column) {
        const CellDraw cell = cells[column];
        const FourPixels bg = cell.bg - FourPixels{};
        const FourPixels diff = cell.diff - FourPixels{};
        uint32_t* dst = out + static_cast<size_t>(column) * kCellWidth;
        for (int line = 0; line < cell_height; ++line, dst += pitch) {
            const uint32_t bits = cell.glyph[line];
            const FourPixels row = bits - FourPixels{};
            // A lane compares to all ones where its dot is set.
            const FourPixels left =
                bg ^ (diff & reinterpret_cast<FourPixels>((row & kLeftBits) == kLeftBits));
            const FourPixels right =
                bg ^ (diff & reinterpret_cast<FourPixels>((row & kRightBits) == kRightBits));
            std::memcpy(dst, &left, sizeof left);
            std::memcpy(dst + 4, &right, sizeof right);
            if constexpr (kCellWidth == 9) {
                dst[8] = cell.bg ^ (cell.diff & cell.ninth & (0u - (bits & 1)));
            }
        }
    }
}

void FillLines(uint32_t* cell_origin, size_t pitch, int first, int last, int width,
               uint32_t colour) {
    for (int line = first; line <= last; ++line) {
        std::fill_n(cell_origin + static_cast<size_t>(line) * pitch, width, colour);
    }
}

// What every cell of a text scanout needs to know.
class TextScan {
  public:
    // `frame` holds the picture's lines from `origin_line` on.
    TextScan(const Machine& machine, Frame& frame, BlinkPhase phase, int origin_line = 0)
        : machine_(machine),
          frame_(frame),
          origin_line_(origin_line),
          phase_(phase),
          geo_(ScreenGeometryOf(machine)),
          palette_(ColoursOf(machine).palette),
          mouse_cursor_(machine.mouse().text_cursor(machine)) {
        const VideoAdapter& adapter = machine.adapter();
        monochrome_ = adapter.mode.bios_mode == kMonoMode;
        // Character map select: attribute bit 3 clear uses bits 0, 1 and 4, set uses 2, 3, 5.
        const uint8_t map = adapter.sequencer.character_map;
        block_clear_ = (map & 0x03) | ((map >> 2) & 0x04);
        block_set_ = ((map >> 2) & 0x03) | ((map >> 3) & 0x04);
        // The hardware cursor: lines past the cell are cut off, and an end line above the
        // start line shows nothing.
        using Crtc = VideoAdapter::Crtc;
        const uint8_t cursor_start = adapter.crtc.cursor_start;
        cursor_first_ = cursor_start & Crtc::kCursorLineBits;
        cursor_last_ =
            std::min(adapter.crtc.cursor_end & Crtc::kCursorLineBits, geo_.cell_height - 1);
        if (phase.cursor_lit && !(cursor_start & Crtc::kCursorHidden) &&
            cursor_first_ <= cursor_last_ &&
            adapter.crtc.cursor_location < geo_.columns * geo_.rows) {
            cursor_row_ = adapter.crtc.cursor_location / geo_.columns;
            cursor_column_ = adapter.crtc.cursor_location % geo_.columns;
        }
    }

    // Cells [first, end) of one row.
    void DrawRow(int row, int first, int end) {
        std::array<CellDraw, ScreenGeometry::kMaxColumns> cells;
        bool any_underline = false;
        for (int column = first; column < end; ++column) {
            CellDraw& cell = cells[column - first];
            const bool underline = Decode(row, column, cell);
            underlined_[column] = underline;
            any_underline |= underline;
        }
        const size_t pitch = static_cast<size_t>(frame_.width);
        uint32_t* band = frame_.pixels.data() +
                         static_cast<size_t>(row * geo_.cell_height - origin_line_) * pitch +
                         static_cast<size_t>(first) * geo_.cell_width;
        if (geo_.cell_width == 9) {
            DrawTextLines<9>(cells.data(), end - first, geo_.cell_height, band, pitch);
        } else {
            DrawTextLines<8>(cells.data(), end - first, geo_.cell_height, band, pitch);
        }
        for (int column = first; any_underline && column < end; ++column) {
            if (!underlined_[column]) continue;
            // In the colour of the dots: background while the cell is blinked off.
            const CellDraw& cell = cells[column - first];
            FillLines(band + (column - first) * geo_.cell_width, pitch, geo_.cell_height - 1,
                      geo_.cell_height - 1, geo_.cell_width, cell.bg ^ cell.diff);
        }
        if (row == cursor_row_ && cursor_column_ >= first && cursor_column_ < end) {
            FillLines(band + (cursor_column_ - first) * geo_.cell_width, pitch, cursor_first_,
                      cursor_last_, geo_.cell_width, cursor_colour_);
        }
    }

  private:
    // The cell as shown now, with the mouse's text cursor applied; true when underlined.
    bool Decode(int row, int column, CellDraw& cell) {
        const DisplayMode& mode = machine_.adapter().mode;
        const auto offset = static_cast<uint16_t>((row * geo_.columns + column) * 2);
        uint16_t word = machine_.memory().ReadWord(mode.text_segment, offset);
        if (mouse_cursor_ && mouse_cursor_->row == row && mouse_cursor_->col == column) {
            word = mouse_cursor_->Apply(word);
        }
        const auto code = static_cast<uint8_t>(word);
        const auto attribute = static_cast<uint8_t>(word >> 8);
        const AttributeColours colours = DecodeAttribute(attribute, monochrome_);
        const uint32_t fg = palette_[colours.fg];
        const uint32_t bg = palette_[colours.bg];
        const bool shown = phase_.blink_visible || !(attribute & 0x80);
        const int block = attribute & 0x08 ? block_set_ : block_clear_;
        cell = {machine_.adapter().glyph(block, code), bg, shown ? fg ^ bg : 0u,
                code >= 0xC0 && code <= 0xDF ? 0xFFFFFFFFu : 0u};
        if (row == cursor_row_ && column == cursor_column_) cursor_colour_ = fg;
        return colours.underline;
    }

    const Machine& machine_;
    Frame& frame_;
    int origin_line_;
    BlinkPhase phase_;
    ScreenGeometry geo_;
    const std::array<uint32_t, 16>& palette_;
    std::optional<MouseDriver::TextCursor> mouse_cursor_;
    bool monochrome_ = false;
    int block_clear_ = 0, block_set_ = 0;
    int cursor_row_ = -1, cursor_column_ = -1, cursor_first_ = 0, cursor_last_ = 0;
    uint32_t cursor_colour_ = 0;
    std::array<bool, ScreenGeometry::kMaxColumns> underlined_{};
};

// Pixel lines [first_line, end_line) and plane bytes [first_byte, end_byte) of the planar mode,
// into a frame that holds the picture's lines from `origin_line` on.
void DrawPlanar(const Machine& machine, Frame& frame, int origin_line, int first_line, int end_line,
                int first_byte, int end_byte) {
    const VideoAdapter& adapter = machine.adapter();
    const uint8_t* planes[4] = {adapter.plane(0), adapter.plane(1), adapter.plane(2),
                                adapter.plane(3)};
    const auto& pairs = ColoursOf(machine).pairs;
    for (int y = first_line; y < end_line; ++y) {
        const size_t row_offset = static_cast<size_t>(y) * VideoAdapter::kPlaneBytesPerRow;
        uint32_t* dst = frame.pixels.data() + static_cast<size_t>(y - origin_line) * frame.width +
                        first_byte * 8;
        for (int x = first_byte; x < end_byte; ++x, dst += 8) {
            const size_t offset = row_offset + x;
            const uint32_t indices = kSpread[0][planes[0][offset]] | kSpread[1][planes[1][offset]] |
                                     kSpread[2][planes[2][offset]] | kSpread[3][planes[3][offset]];
            StoreFour(dst, pairs[indices & 0xFF], pairs[(indices >> 8) & 0xFF]);
            StoreFour(dst + 4, pairs[(indices >> 16) & 0xFF], pairs[indices >> 24]);
        }
    }
}

bool FitsMode(const Frame& frame, const ScreenGeometry& geo) {
    return frame.width == geo.width && frame.height == geo.height &&
           frame.pixels.size() == static_cast<size_t>(geo.width) * geo.height;
}

}  // namespace

const std::array<uint32_t, 16>& DisplayColours(const Machine& machine) {
    return ColoursOf(machine).palette;
}

int GreyLevel(uint32_t pixel) {
    uint8_t rgb[4];
    std::memcpy(rgb, &pixel, sizeof rgb);
    return (30 * rgb[0] + 59 * rgb[1] + 11 * rgb[2] + 50) / 100;
}

void Scanout(const Machine& machine, Frame& frame, BlinkPhase phase) {
    const ScreenGeometry geo = ScreenGeometryOf(machine);
    frame.width = geo.width;
    frame.height = geo.height;
    frame.pixels.resize(static_cast<size_t>(frame.width) * frame.height);
    Scanout(machine, frame, phase, CellRect{0, 0, geo.columns, geo.rows});
}

void Scanout(const Machine& machine, Frame& frame, BlinkPhase phase, const CellRect& cells) {
    const ScreenGeometry geo = ScreenGeometryOf(machine);
    if (!FitsMode(frame, geo)) {
        Scanout(machine, frame, phase);
        return;
    }
    const int first_row = std::clamp(cells.row, 0, geo.rows);
    const int end_row = std::clamp(cells.row + std::max(cells.rows, 0), first_row, geo.rows);
    const int first = std::clamp(cells.column, 0, geo.columns);
    const int end = std::clamp(cells.column + std::max(cells.columns, 0), first, geo.columns);
    if (first == end || first_row == end_row) return;
    if (geo.graphics) {
        // The last row's band reaches the picture's foot, as ScanoutBand draws it.
        const int end_line =
            end_row == geo.rows ? geo.height : std::min(end_row * geo.cell_height, geo.height);
        DrawPlanar(machine, frame, 0, first_row * geo.cell_height, end_line,
                   first * geo.cell_width / 8, std::min(end * geo.cell_width / 8, geo.width / 8));
        return;
    }
    TextScan scan(machine, frame, phase);
    for (int row = first_row; row < end_row; ++row) scan.DrawRow(row, first, end);
}

int BandCount(const Machine& machine) {
    const ScreenGeometry geo = ScreenGeometryOf(machine);
    return geo.graphics ? (geo.height + geo.cell_height - 1) / geo.cell_height : geo.rows;
}

void ScanoutBand(const Machine& machine, Frame& band, BlinkPhase phase, int row) {
    const ScreenGeometry geo = ScreenGeometryOf(machine);
    row = std::clamp(row, 0, BandCount(machine));
    const int first_line = row * geo.cell_height;
    const int end_line = std::min(first_line + geo.cell_height, geo.height);
    band.width = geo.width;
    band.height = std::max(end_line - first_line, 0);
    band.pixels.resize(static_cast<size_t>(band.width) * band.height);
    if (band.height == 0) return;
    if (geo.graphics) {
        DrawPlanar(machine, band, first_line, first_line, end_line, 0, geo.width / 8);
        return;
    }
    TextScan(machine, band, phase, first_line).DrawRow(row, 0, geo.columns);
}

}  // namespace pc
