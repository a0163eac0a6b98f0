/*
 * Turns the state of the video adapter into 32-bit pixels: the whole picture, a rectangle of
 * cells, or one band as tall as a row. The whole-picture Scanout sizes the frame and hands over to
 * the rectangle form, which clips the request and sends graphics modes to DrawPlanar and text
 * modes to a TextScan. ScanoutBand sizes its own small frame and uses the same two drawers,
 * passing them the picture line at which that frame starts. Both look colours up in tables built
 * once, on first use, and chosen by the machine's profile and phosphor option.
 */
#include "platform/host/scanout.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <optional>

#include "platform/host/screen.h"
#include "platform/machine/machine.h"
#include "platform/machine/scan_kernels.h"

namespace pc {
namespace {

constexpr uint8_t kMonoMode = 7;

// The colours of each display (Display), the phosphor's in each of its colours (Phosphor).
enum Shown { kColourDisplay, kGreyDisplay, kWhitePhosphor, kGreenPhosphor, kAmberPhosphor };
// Must equal the number of Shown enumerators, since it sizes the table that ColoursOf indexes with
// them.
constexpr int kShownColours = 5;

// The colour display takes the palette as it is; the others reduce each entry to its grey level
// first, and a phosphor then scales its full colour by that level.
Colours MakeColours(Shown display) {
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
        // Adding 127 rounds to the nearest level. Amber's green channel B0h (176) at grey 85 gives
        // (14960 + 127) / 255 = 59, where plain division would give 58.
        auto level = [grey](int channel) { return (channel * grey + 127) / 255; };
        colours.palette[i] = RgbPixel(level(full[0]), level(full[1]), level(full[2]));
    }
    // Has to follow the loop, because the pairs and channels are derived from the finished
    // palette.
    CompleteColours(colours);
    return colours;
}

const Colours& ColoursOf(const Machine& machine) {
    // Built on the first call and kept until the program ends, so callers may hold references into
    // it, as TextScan does with its palette.
    static const std::array<Colours, kShownColours> table = [] {
        std::array<Colours, kShownColours> all{};
        for (int d = 0; d < kShownColours; ++d) all[d] = MakeColours(static_cast<Shown>(d));
        return all;
    }();
    switch (TraitsOf(machine.profile()).display) {
        case Display::kColour:
            return table[kColourDisplay];
        case Display::kGrey:
            return table[kGreyDisplay];
        case Display::kPhosphor:
            break;
    }
    // The phosphor option is added to kWhitePhosphor, so its values must run in the same order as
    // the enumerators: white, green, amber.
    return table[kWhitePhosphor + static_cast<int>(machine.options().phosphor)];
}

// Both `first` and `last` are drawn, counted down from `cell_origin`; equal values fill one line,
// and `first` above `last` fills none.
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
          geo_(machine.adapter().mode.geometry),
          palette_(ColoursOf(machine).palette),
          mouse_cursor_(machine.mouse().text_cursor(machine)) {
        const VideoAdapter& adapter = machine.adapter();
        monochrome_ = adapter.mode.bios_mode == kMonoMode;
        const VideoAdapter::Sequencer& sequencer = adapter.sequencer;
        // The style's palette pointer leads to the shared colour table, not into this object,
        // because palette_ is a reference.
        style_ = {&palette_,
                  {adapter.glyph(sequencer.BlockFor(0x00), 0),
                   adapter.glyph(sequencer.BlockFor(0x08), 0)},
                  monochrome_,
                  phase.blink_visible};
        // The hardware cursor: lines past the cell are cut off, and an end line above the
        // start line shows nothing.
        using Crtc = VideoAdapter::Crtc;
        const uint8_t cursor_start = adapter.crtc.cursor_start;
        cursor_first_ = cursor_start & Crtc::kCursorLineBits;
        cursor_last_ =
            std::min(adapter.crtc.cursor_end & Crtc::kCursorLineBits, geo_.cell_height - 1);
        const int cursor_cell = adapter.crtc.CursorCell();
        // If any test fails, cursor_row_ stays -1 and matches no row. Otherwise the cell number
        // splits by the column count: cell 170 of an 80-column screen is row 2, column 10.
        if (phase.cursor_lit && !(cursor_start & Crtc::kCursorHidden) &&
            cursor_first_ <= cursor_last_ && cursor_cell < geo_.columns * geo_.rows) {
            cursor_row_ = cursor_cell / geo_.columns;
            cursor_column_ = cursor_cell % geo_.columns;
        }
    }

    // Cells [first, end) of one row.
    void DrawRow(int row, int first, int end) {
        // The range must lie within the row and hold at most TextCells::kMax cells, the size of
        // the two local arrays. They start uninitialised, so only the first `count` entries may be
        // read.
        const int count = end - first;
        std::array<uint16_t, TextCells::kMax> words;
        ReadWords(row, first, count, words.data());
        TextCells cells;
        DecodeTextCells(kernel_, style_, words.data(), count, cells);
        const size_t pitch = static_cast<size_t>(frame_.width);
        uint32_t* band = frame_.pixels.data() +
                         static_cast<size_t>(row * geo_.cell_height - origin_line_) * pitch +
                         static_cast<size_t>(first) * geo_.cell_width;
        DrawTextCells(kernel_, geo_.cell_width, cells, count, geo_.cell_height, band, pitch);
        // Only the monochrome attributes underline.
        for (int index = 0; monochrome_ && index < count; ++index) {
            const auto attribute = static_cast<uint8_t>(words[index] >> 8);
            if (!DecodeAttribute(attribute, true).underline) continue;
            // In the colour of the dots: background while the cell is blinked off.
            FillLines(band + index * geo_.cell_width, pitch, geo_.cell_height - 1,
                      geo_.cell_height - 1, geo_.cell_width, cells.bg[index] ^ cells.diff[index]);
        }
        // Drawn last, so that the cursor covers both the glyph and the underline. The column test
        // keeps a partial redraw from painting outside its own cells.
        if (row == cursor_row_ && cursor_column_ >= first && cursor_column_ < end) {
            // In the foreground colour, blinking or not.
            const auto attribute = static_cast<uint8_t>(words[cursor_column_ - first] >> 8);
            FillLines(band + (cursor_column_ - first) * geo_.cell_width, pitch, cursor_first_,
                      cursor_last_, geo_.cell_width,
                      palette_[DecodeAttribute(attribute, monochrome_).fg]);
        }
    }

  private:
    // The code and attribute words of `count` cells from `first` as shown now, with the mouse's
    // text cursor applied.
    void ReadWords(int row, int first, int count, uint16_t* words) const {
        machine_.ReadShownCells(row, first, count, words);
        // The index is also negative when the mouse is left of the range: column 7 with `first` 10
        // gives -3. The test below rejects that along with the -1.
        const int mouse_index =
            mouse_cursor_ && mouse_cursor_->row == row ? mouse_cursor_->col - first : -1;
        if (mouse_index >= 0 && mouse_index < count) {
            words[mouse_index] = mouse_cursor_->Apply(words[mouse_index]);
        }
    }

    const Machine& machine_;
    Frame& frame_;
    int origin_line_;
    const ScanKernel kernel_ = BestScanKernel();
    ScreenGeometry geo_;
    const std::array<uint32_t, 16>& palette_;
    // Read once at construction, so that every row of one scan sees the mouse cursor in the same
    // place.
    std::optional<MouseCell> mouse_cursor_;
    bool monochrome_ = false;
    TextStyle style_{};
    int cursor_row_ = -1, cursor_column_ = -1, cursor_first_ = 0, cursor_last_ = 0;
};

// Pixel lines [first_line, end_line) and plane bytes [first_byte, end_byte) of the planar mode,
// into a frame that holds the picture's lines from `origin_line` on.
void DrawPlanar(const Machine& machine, Frame& frame, int origin_line, int first_line, int end_line,
                int first_byte, int end_byte) {
    // Empty ranges end here, so the kernel gets at least one line and one byte.
    if (first_line >= end_line || first_byte >= end_byte) return;
    const VideoAdapter& adapter = machine.adapter();
    // The same offset serves all four planes. Byte b of a line holds pixels 8b to 8b + 7, so byte
    // 5 starts at pixel 40.
    const size_t offset =
        static_cast<size_t>(first_line) * VideoAdapter::kPlaneBytesPerRow + first_byte;
    const PlaneLines lines = {{adapter.plane(0) + offset, adapter.plane(1) + offset,
                               adapter.plane(2) + offset, adapter.plane(3) + offset},
                              VideoAdapter::kPlaneBytesPerRow,
                              end_byte - first_byte,
                              end_line - first_line};
    const size_t pitch = static_cast<size_t>(frame.width);
    // The source is addressed from the top of the picture, but the destination from `origin_line`;
    // the two differ when drawing a band.
    DrawPlanarBytes(BestScanKernel(), lines, ColoursOf(machine),
                    frame.pixels.data() + static_cast<size_t>(first_line - origin_line) * pitch +
                        first_byte * 8,
                    pitch);
}

// The pixel count is checked as well as the dimensions, because the rectangle form of Scanout
// writes into the frame without resizing it.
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
    // The DAC holds 6 bits a channel: the palette's 8-bit levels are those widened.
    const int dac = (30 * (rgb[0] >> 2) + 59 * (rgb[1] >> 2) + 11 * (rgb[2] >> 2) + 50) / 100;
    // Widening repeats the top two bits at the bottom, so 63 becomes 255 and not 252. For a pixel
    // of AAh in each channel, the 6-bit value is 42, and 168 | 2 gives AAh again.
    return dac << 2 | dac >> 4;
}

void Scanout(const Machine& machine, Frame& frame, BlinkPhase phase) {
    const ScreenGeometry& geo = machine.adapter().mode.geometry;
    // The frame must fit the mode before the call below: the rectangle form returns here when it
    // does not, and the two would call each other without end.
    frame.width = geo.width;
    frame.height = geo.height;
    frame.pixels.resize(static_cast<size_t>(frame.width) * frame.height);
    Scanout(machine, frame, phase, CellRect{0, 0, geo.columns, geo.rows});
}

void Scanout(const Machine& machine, Frame& frame, BlinkPhase phase, const CellRect& cells) {
    const ScreenGeometry& geo = machine.adapter().mode.geometry;
    if (!FitsMode(frame, geo)) {
        Scanout(machine, frame, phase);
        return;
    }
    // Clamping each end separately keeps the visible part of a rectangle that overhangs: column -5
    // with 10 columns becomes [0, 5), and column 70 with 20 becomes [70, 80) on 80 columns. A
    // negative size counts as zero, and using the start as the lower bound keeps the end from
    // falling before it.
    const int first_row = std::clamp(cells.row, 0, geo.rows);
    const int end_row = std::clamp(cells.row + std::max(cells.rows, 0), first_row, geo.rows);
    const int first = std::clamp(cells.column, 0, geo.columns);
    const int end = std::clamp(cells.column + std::max(cells.columns, 0), first, geo.columns);
    if (first == end || first_row == end_row) return;
    if (geo.graphics) {
        // The last row's band reaches the picture's foot, as ScanoutBand draws it.
        const int end_line =
            end_row == geo.rows ? geo.height : std::min(end_row * geo.cell_height, geo.height);
        // Cell columns become plane bytes, at 8 pixels a byte.
        DrawPlanar(machine, frame, 0, first_row * geo.cell_height, end_line,
                   first * geo.cell_width / 8, std::min(end * geo.cell_width / 8, geo.width / 8));
        return;
    }
    // One scan serves all the rows, so the cursor, mouse and style are worked out once.
    TextScan scan(machine, frame, phase);
    for (int row = first_row; row < end_row; ++row) scan.DrawRow(row, first, end);
}

int BandCount(const Machine& machine) {
    const ScreenGeometry& geo = machine.adapter().mode.geometry;
    // Graphics rounds up, so a partial row at the foot gets its own band: 480 lines in rows of 14
    // make 35 bands, the last one 4 lines high.
    return geo.graphics ? (geo.height + geo.cell_height - 1) / geo.cell_height : geo.rows;
}

void ScanoutBand(const Machine& machine, Frame& band, BlinkPhase phase, int row) {
    const ScreenGeometry& geo = machine.adapter().mode.geometry;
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
