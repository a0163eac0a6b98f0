/*
 * Draws the inspector's panel into one frame: text, the cell's glyph enlarged and a strip of
 * redefined glyphs. PanelPicture works in panel pixels and Canvas scales and clips them. The
 * height is summed first, because Canvas sets its size once, and then a running y moves down
 * through the same parts in the same order. A change to the spacing of a part therefore has to be
 * made both in the sum and in the drawing. Text reaches the canvas as code page 437 codes, each
 * picking a glyph of the machine.
 */
#include "frontend/common/panel_picture.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "frontend/common/dumps.h"
#include "frontend/common/format.h"
#include "frontend/common/printable.h"

namespace front {
namespace {

constexpr int kPad = kPanelPad;
constexpr int kLineGap = 2;
// 8 dots and a gap of 2, which leaves room for the marker's edge of one pixel on each side.
constexpr int kStripPitch = 10;  // a glyph of the strip and the gap after it
constexpr int kStripPerRow = 16;
constexpr int kLabelColumns = 4;  // "E0h "

// Draws at panel pixels, `scale` frame pixels each.
class Canvas {
  public:
    Canvas(int width, int height, int scale, uint32_t paper) : scale_(scale) {
        frame_.width = width * scale;
        frame_.height = height * scale;
        frame_.pixels.assign(static_cast<size_t>(frame_.width) * frame_.height, paper);
    }
    // Both edges are scaled and then clamped, so a rectangle partly outside draws its visible part
    // and one wholly outside draws nothing. At scale 2, x = -1 with width 3 gives -2 to 4, clamped
    // to 0 to 4.
    void Fill(int x, int y, int width, int height, uint32_t pixel) {
        const int x0 = std::clamp(x * scale_, 0, frame_.width);
        const int x1 = std::clamp((x + width) * scale_, 0, frame_.width);
        const int y0 = std::clamp(y * scale_, 0, frame_.height);
        const int y1 = std::clamp((y + height) * scale_, 0, frame_.height);
        for (int row = y0; row < y1; ++row) {
            std::fill(frame_.pixels.begin() + static_cast<long>(row) * frame_.width + x0,
                      frame_.pixels.begin() + static_cast<long>(row) * frame_.width + x1, pixel);
        }
    }
    // A glyph of `height` lines, 8 dots, bit 7 on the left; ink only.
    void Glyph(int x, int y, const uint8_t* rows, int height, uint32_t ink) {
        for (int line = 0; line < height; ++line) {
            for (int dot = 0; dot < 8; ++dot) {
                // The shift binds before the &: a row of 81h inks dots 0 and 7. Clear dots are
                // left as they are, so a caller wanting a background fills it first.
                if (rows[line] >> (7 - dot) & 1) Fill(x + dot, y + line, 1, 1, ink);
            }
        }
    }
    // Moves the pixels out, so nothing may be drawn on the canvas afterwards.
    pc::Frame Take() { return std::move(frame_); }

  private:
    pc::Frame frame_;
    int scale_;
};

// The code page 437 code of each character of a UTF-8 line; '?' for one it does not have.
std::vector<uint8_t> Codes(std::string_view line) {
    std::vector<uint8_t> codes;
    while (!line.empty()) {
        // At least one byte, so that the loop moves on even if the length comes back as 0.
        const size_t length = std::max<size_t>(Utf8Length(line), 1);
        const std::string_view character = line.substr(0, length);
        uint8_t code = '?';
        if (length == 1) {
            // A one-byte character is its own code: 'A' gives 41h.
            code = static_cast<uint8_t>(character[0]);
        } else {
            for (int c = 128; c < 256; ++c) {
                if (Cp437ToUtf8(static_cast<uint8_t>(c)) == character)
                    code = static_cast<uint8_t>(c);
            }
            // Codes 1 to 31 have symbols in code page 437, such as arrows, which take several
            // bytes in UTF-8. If a character matched in both loops, this later one would win.
            for (int c = 1; c < 32; ++c) {
                if (Cp437ToUtf8(static_cast<uint8_t>(c)) == character)
                    code = static_cast<uint8_t>(c);
            }
        }
        codes.push_back(code);
        line.remove_prefix(length);
    }
    return codes;
}

}  // namespace

pc::Frame PanelPicture(const pc::MachineHandle& machine, const Inspection& facts, int scale,
                       int min_height) {
    const uint32_t paper = pc::RgbPixel(0x18, 0x18, 0x28);
    const uint32_t text_ink = pc::RgbPixel(0xDD, 0xDD, 0xDD);
    const uint32_t glyph_paper = pc::RgbPixel(0x00, 0x00, 0xAA);
    const uint32_t ninth_paper = pc::RgbPixel(0x00, 0x00, 0x66);
    const uint32_t grid = pc::RgbPixel(0x30, 0x30, 0x50);
    const uint32_t glyph_ink = pc::RgbPixel(0xFF, 0xFF, 0xFF);
    const uint32_t marker = pc::RgbPixel(0xFF, 0x88, 0x00);
    const int font_height = std::clamp(machine.mode().cell_height, 1, 32);
    const int line_height = font_height + kLineGap;
    const PanelText text = InspectionText(facts);
    const CellGlyph& glyph = facts.cell.glyph;
    // The side of one enlarged dot, chosen to make the glyph about 128 pixels high: 8 for 16
    // lines, 9 for 14, 16 for 8. The inner max avoids a division by zero; the outer one keeps room
    // for a square beside its grid line.
    const int dot = std::max(3, 128 / std::max(1, glyph.height));
    const int glyph_height = facts.graphics ? 0 : glyph.height * dot + 2 * kLineGap + line_height;
    // Rounded up to whole rows: 17 glyphs give (17 + 15) / 16 = 2, none gives 0. With 0 the
    // strip's loop below does not run.
    const int strip_rows =
        facts.graphics
            ? 0
            : (static_cast<int>(facts.redefined.size()) + kStripPerRow - 1) / kStripPerRow;
    const int strip_height = strip_rows * (font_height + 2 * kLineGap);

    const int width = kPanelWidth;
    const int height = 2 * kPad +
                       static_cast<int>(text.above.size() + text.below.size()) * line_height +
                       glyph_height + strip_height;
    // min_height counts frame pixels, so it is divided by the scale, rounding up: 401 at scale 2
    // becomes 201 panel pixels, 402 in the frame.
    Canvas canvas(width, std::max(height, (min_height + scale - 1) / std::max(1, scale)), scale,
                  paper);
    int y = kPad;
    auto write = [&](const std::string& line) {
        int x = kPad;
        for (const uint8_t code : Codes(line)) {
            // Cuts the line at the right padding, after 32 characters, instead of wrapping it.
            // Each call thus takes exactly one line_height, as the height sum assumes.
            if (x + 8 > width - kPad) break;
            // StartGlyph, not the Glyph that the strip uses, so that characters the program
            // redefined do not alter the panel's own text.
            canvas.Glyph(x, y, machine.StartGlyph(code), font_height, text_ink);
            x += 8;
        }
        y += line_height;
    };
    for (const std::string& line : text.above) {
        // The palette colour as a swatch after its line.
        if (facts.graphics && line.starts_with("Palette")) {
            const uint32_t rgb = facts.pixel.rgb;
            // Drawn before write, which moves y to the next line. size() counts bytes, which equal
            // columns only while the line is plain ASCII.
            canvas.Fill(kPad + static_cast<int>(line.size() + 1) * 8, y, 3 * 8, font_height,
                        pc::RgbPixel(rgb >> 16, rgb >> 8 & 0xFF, rgb & 0xFF));
        }
        write(line);
    }
    if (!facts.graphics) {
        // The glyph large, a dot a square with a grid line between, the ninth column darker; on
        // the cursor's cell, the cursor's glyph beside it.
        y += kLineGap;
        auto large = [&](const CellGlyph& shape, int x0) {
            for (int line = 0; line < shape.height; ++line) {
                for (int column = 0; column < shape.width; ++column) {
                    const int x = x0 + column * dot;
                    // The whole square in the grid colour, then one a pixel smaller over it, which
                    // leaves the line at the right and the bottom.
                    canvas.Fill(x, y + line * dot, dot, dot, grid);
                    canvas.Fill(x, y + line * dot, dot - 1, dot - 1,
                                shape.Dot(column, line) ? glyph_ink
                                : column == 8           ? ninth_paper
                                                        : glyph_paper);
                }
            }
        };
        const int beside = kPad + 8 + glyph.width * dot + 16;
        large(glyph, kPad + 8);
        if (facts.mouse.on_cell) large(facts.mouse.shown, beside);
        y += glyph.height * dot + kLineGap;
        // The spaces bring the second label under the second glyph. For a glyph 9 dots wide and 16
        // lines high, beside is 4 + 8 + 72 + 16 = 100, so 96 / 8 - 8 = 4 spaces put "cursor" at x
        // = 108.
        write(
            facts.mouse.on_cell
                ? Format(" cell %02Xh", facts.cell.code) +
                      std::string(static_cast<size_t>(std::max(1, (beside - kPad) / 8 - 8)), ' ') +
                      Format("cursor %02Xh", facts.mouse.after & 0xFF)
                : Format(" cell %02Xh", facts.cell.code));
    }
    for (const std::string& line : text.below) write(line);
    for (int row = 0; row < strip_rows; ++row) {
        y += kLineGap;
        const size_t first = static_cast<size_t>(row * kStripPerRow);
        // The label is the code of the row's first glyph, which exists because strip_rows was
        // rounded up from the count.
        write(Format("%02Xh", facts.redefined[first]));
        // write has moved to the next line; the glyphs belong beside the label, so y goes back.
        y -= line_height;
        for (size_t i = first; i < std::min(facts.redefined.size(), first + kStripPerRow); ++i) {
            const int x = kPad + kLabelColumns * 8 + static_cast<int>(i - first) * kStripPitch;
            const uint8_t code = facts.redefined[i];
            if (facts.cursor_code == code) {
                // Drawn before the glyph's paper, which covers all but a frame one pixel wide.
                canvas.Fill(x - 1, y - 1, 10, font_height + 2, marker);
            }
            canvas.Fill(x, y, 8, font_height, glyph_paper);
            canvas.Glyph(x, y, machine.Glyph(code, 0x07), font_height, glyph_ink);
        }
        // With the gap added at the top of the loop, this is the height per row that strip_height
        // counts.
        y += font_height + kLineGap;
    }
    return canvas.Take();
}

}  // namespace front
