/*
 * Keeps a model of what the terminal shows (the last picture, the cursor's cell, the SGR state)
 * and appends to a string the escape sequences that lead from there to the wanted picture. Paint
 * compares the two pictures and hands changed cells to PaintCell, which moves the cursor, sets the
 * style, writes the text and updates the model. An empty style_ or at_ means that part of the
 * terminal's state is unknown, so the next sequence for it is written in full. Nothing here writes
 * to the terminal: the bytes must reach it in the order they were appended, or the model no longer
 * holds.
 */
#include "frontend/terminal/painter.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "platform/host/frame.h"

namespace front::term {
namespace {

struct Rgb {
    int r, g, b;
};

Rgb RgbOf(uint32_t pixel) {  // bytes R, G, B, A in memory order
    return {static_cast<int>(pixel & 0xFF), static_cast<int>((pixel >> 8) & 0xFF),
            static_cast<int>((pixel >> 16) & 0xFF)};
}

// The 16 colours in the order of the ANSI colour numbers: red is bit 0 there, blue bit 2.
int AnsiIndex(int index) {
    // Bits 1 (green) and 3 (bright) stay while bits 0 and 2 trade places: 1, blue, becomes 4, and
    // 12, bright red, becomes 8 + 1 = 9.
    return (index & 0x0A) | ((index & 1) << 2) | ((index >> 2) & 1);
}

// Squared distance, at most 3 * 255 * 255 = 195075, so it fits an int and stays below the 1 << 30
// that both searches start from.
int Distance(const Rgb& a, const Rgb& b) {
    return (a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b);
}

// The index (16 to 255) of the common 256-colour palette nearest to `want`: its 6x6x6 cube from
// 16 and its 24 greys from 232; the first 16 are left out, as each terminal colours them its
// own way.
int Nearest256(const Rgb& want) {
    static constexpr int kLevels[6] = {0, 95, 135, 175, 215, 255};
    int best = 16, best_distance = 1 << 30;
    for (int i = 16; i < 256; ++i) {
        Rgb rgb;
        if (i < 232) {
            // Red steps every 36 entries, green every 6, blue every one: i = 208 is 192 past the
            // start, levels 5, 2 and 0, so 255, 135, 0.
            rgb = {kLevels[(i - 16) / 36], kLevels[(i - 16) / 6 % 6], kLevels[(i - 16) % 6]};
        } else {
            // The greys run from 8 to 238 and fill gaps in the cube: 170, 170, 170 is 12 away from
            // grey 248 (168) but 75 from the cube's 175.
            rgb.r = rgb.g = rgb.b = 8 + 10 * (i - 232);
        }
        const int d = Distance(rgb, want);
        if (d < best_distance) best = i, best_distance = d;
    }
    return best;
}

// The standard colour nearest to `want`: itself on a colour display, a grey or a phosphor's
// level on a monochrome one.
int Nearest16(const Rgb& want) {
    int best = 0, best_distance = 1 << 30;
    for (int i = 0; i < 16; ++i) {
        const int d = Distance(RgbOf(pc::PaletteColour(i)), want);
        if (d < best_distance) best = i, best_distance = d;
    }
    return best;
}

void AppendNumber(int value, std::string& out) {
    // Room for the longest int, a sign and ten digits, and the closing zero.
    char digits[12];
    const int n = std::snprintf(digits, sizeof digits, "%d", value);
    out.append(digits, static_cast<size_t>(n));
}

}  // namespace

void Cell::SetText(std::string_view utf8) {
    // Four bytes hold the longest UTF-8 sequence, so one character fits whole; anything longer is
    // cut at the fourth byte.
    length = static_cast<uint8_t>(std::min(utf8.size(), text.size()));
    std::copy_n(utf8.begin(), length, text.begin());
}

Painter::Painter(TerminalTraits traits, const Palette& palette) : traits_(std::move(traits)) {
    for (int i = 0; i < 16; ++i) {
        const Rgb rgb = RgbOf(palette[i]);
        // The searches run once per colour here, so that painting a cell needs just a lookup. The
        // pixel itself is kept for direct colour.
        colours_[i] = {palette[i], Nearest256(rgb), Nearest16(rgb)};
    }
}

void Painter::Resize(int rows, int columns) {
    rows_ = rows;
    columns_ = columns;
    // A terminal of 30 rows and 100 columns gives top 2 and left 10; a smaller one than the
    // picture gives 0, not a negative offset.
    top_ = std::max(0, (rows - kRows) / 2);
    left_ = std::max(0, (columns - kColumns) / 2);
    known_ = false;
}

void Painter::MoveTo(int row, int column, std::string& out) {
    const std::pair<int, int> target{top_ + row, left_ + column};
    // An unknown position equals no target, so the move is then sent.
    if (at_ == target) return;
    out += "\x1b[";
    AppendNumber(target.first + 1, out);
    out += ';';
    AppendNumber(target.second + 1, out);
    out += 'H';
    at_ = target;
}

// Appends bare SGR parameters; the caller adds the separators, the introducer and the final m.
void Painter::Colour(bool foreground, int index, std::string& out) const {
    switch (traits_.depth) {
        case ColourDepth::Direct: {
            const Rgb rgb = RgbOf(colours_[index].pixel);
            out += foreground ? "38;2;" : "48;2;";
            AppendNumber(rgb.r, out);
            out += ';';
            AppendNumber(rgb.g, out);
            out += ';';
            AppendNumber(rgb.b, out);
            break;
        }
        case ColourDepth::Colours256:
            out += foreground ? "38;5;" : "48;5;";
            AppendNumber(colours_[index].of256, out);
            break;
        case ColourDepth::Colours16: {
            const int ansi = AnsiIndex(colours_[index].of16);
            // Bright colours have their own range 60 higher: ANSI 9 gives 91 as foreground and 101
            // as background.
            AppendNumber((foreground ? 30 : 40) + (ansi & 7) + (ansi & 8 ? 60 : 0), out);
            break;
        }
        case ColourDepth::Colours8: {
            const int ansi = AnsiIndex(colours_[index].of16);
            AppendNumber((foreground ? 30 : 40) + (ansi & 7), out);
            break;
        }
    }
}

bool Painter::Shows(const Cell& cell) const {
    // Compares the colours as seen, not as stored: fg 1 on bg 7 matches a terminal holding 7 on 1
    // in reverse video.
    return style_ && style_->shown_fg() == cell.fg && style_->shown_bg() == cell.bg &&
           style_->blink == cell.blink && style_->underline == cell.underline;
}

std::string Painter::Change(const Style& was, const Style& to) const {
    const bool bold_fg = traits_.depth == ColourDepth::Colours8;
    std::string parts;
    auto part = [&](const char* text) {
        if (!parts.empty()) parts += ';';
        parts += text;
    };
    // With 8 colours, bit 3 of the foreground is sent as bold, so 7 to 15 may need a bold change
    // besides the colour.
    const int was_bold = bold_fg && (colours_[was.shown_fg()].of16 & 8);
    const int to_bold = bold_fg && (colours_[to.shown_fg()].of16 & 8);
    if (was_bold != to_bold) part(to_bold ? "1" : "22");
    if (was.blink != to.blink && traits_.blink) part(to.blink ? "5" : "25");
    if (was.underline != to.underline) part(to.underline ? "4" : "24");
    if (was.reverse != to.reverse) part(to.reverse ? "7" : "27");
    if (was.fg != to.fg) {
        if (!parts.empty()) parts += ';';
        Colour(true, to.fg, parts);
    }
    if (was.bg != to.bg) {
        if (!parts.empty()) parts += ';';
        Colour(false, to.bg, parts);
    }
    return parts;
}

std::pair<std::string, Painter::Style> Painter::StyleChange(const Cell& cell) const {
    Style to = StyleOf(cell);
    if (!style_) {
        const bool bold_fg = traits_.depth == ColourDepth::Colours8;
        // Leading with 0 clears whatever attributes the terminal had, reverse video included, so
        // just those that are on need adding, and both colours are always named.
        std::string parts = "0";
        if (bold_fg && (colours_[to.fg].of16 & 8)) parts += ";1";
        if (to.blink && traits_.blink) parts += ";5";
        if (to.underline) parts += ";4";
        parts += ';';
        Colour(true, to.fg, parts);
        parts += ';';
        Colour(false, to.bg, parts);
        return {parts, to};
    }
    // Straight, or with reverse video swapping the colours the terminal holds, whichever is
    // shorter: the grid's reverse bars are its own colours swapped.
    Style swapped = to;
    // From 7 on 1 to 1 on 7, the straight way names both colours again, while the swapped state
    // differs in reverse alone and costs a single "7".
    swapped.fg = to.bg;
    swapped.bg = to.fg;
    swapped.reverse = true;
    std::string straight = Change(*style_, to);
    std::string other = Change(*style_, swapped);
    // On equal length the straight form wins. The state returned must be the one these parameters
    // produce, as SetStyle stores it in style_.
    if (other.size() < straight.size()) return {other, swapped};
    return {straight, to};
}

size_t Painter::Cost(int row, int column, const Cell& cell) const {
    // An estimate: a move such as ESC [12;40H takes 8 bytes. The 3 below are the ESC, the bracket
    // and the m around the parameters.
    size_t cost = at_ == std::pair<int, int>{top_ + row, left_ + column} ? 0 : 8;
    if (!Shows(cell)) cost += 3 + StyleChange(cell).first.size();
    return cost;
}

void Painter::SetStyle(const Cell& cell, std::string& out) {
    if (Shows(cell)) return;
    auto [parts, style] = StyleChange(cell);
    out += "\x1b[";
    out += parts;
    out += 'm';
    style_ = style;
}

void Painter::PaintCell(int row, int column, const Cell& cell, std::string& out) {
    MoveTo(row, column, out);
    SetStyle(cell, out);
    out += cell.view();
    // At the right edge the terminal's cursor waits for the next character: unknown.
    if (left_ + column + 1 < columns_) {
        // Counts on the cell's text being one column wide; the next cell in the row then needs no
        // move.
        at_ = std::pair<int, int>{top_ + row, left_ + column + 1};
    } else {
        at_.reset();
    }
}

void Painter::Paint(const TextPicture& want, std::string& out) {
    if (!known_) {
        // Unknown colours and a cleared terminal around the picture.
        style_.reset();
        at_.reset();
        // Colours are reset before the clear because many terminals erase with the current
        // background.
        out += "\x1b[0m\x1b[2J";
    }
    // A few changed cells (a mouse move, a key's echo): each time the one that costs the fewest
    // bytes from where the terminal stands (its cursor, its colours) goes next.
    std::array<int, kSmallChange> changed;
    int count = 0;
    bool small = known_;
    for (int i = 0; i < kColumns * kRows && small; ++i) {
        if (want.cells[i] == shown_.cells[i]) continue;
        // The list is full, so this is change 33: fall back to painting in row order.
        if (count == kSmallChange) {
            small = false;
        } else {
            changed[count++] = i;
        }
    }
    if (small) {
        while (count > 0) {
            int pick = 0;
            size_t best = SIZE_MAX;
            // Nothing beats a cost of 0, so the search stops there. Equal costs go to the earlier
            // cell.
            for (int k = 0; k < count && best > 0; ++k) {
                const size_t cost =
                    Cost(changed[k] / kColumns, changed[k] % kColumns, want.cells[changed[k]]);
                if (cost < best) best = cost, pick = k;
            }
            // PaintCell changes the cursor and style, so the costs of the remaining cells are
            // worked out afresh in the next round.
            const int index = changed[pick];
            PaintCell(index / kColumns, index % kColumns, want.cells[index], out);
            // Closes the gap without disturbing the order, which keeps ties going to the topmost,
            // leftmost cell.
            std::copy(changed.begin() + pick + 1, changed.begin() + count, changed.begin() + pick);
            --count;
        }
    } else {
        for (int row = 0; row < kRows; ++row) {
            for (int column = 0; column < kColumns; ++column) {
                const Cell& cell = want.at(row, column);
                if (known_ && cell == shown_.at(row, column)) continue;
                PaintCell(row, column, cell, out);
            }
        }
    }
    shown_.cells = want.cells;
    known_ = true;
    if (want.cursor) {
        // Last, since painting cells drags the terminal's cursor along.
        MoveTo(want.cursor->first, want.cursor->second, out);
        // Also true while the visibility is still unknown, so the first picture sends the sequence
        // in either case.
        if (cursor_visible_ != true) out += traits_.show_cursor;
        cursor_visible_ = true;
    } else {
        HideCursor(out);
    }
}

void Painter::HideCursor(std::string& out) {
    if (cursor_visible_ != false) out += traits_.hide_cursor;
    cursor_visible_ = false;
}

void Painter::PaintTooSmall(std::string& out) {
    out += "\x1b[0m\x1b[2J\x1b[H";
    HideCursor(out);
    // Short lines, each placed on its own, so that even a narrow terminal shows them whole.
    char size[48];
    std::snprintf(size, sizeof size, "this one is %dx%d.", columns_, rows_);
    const char* lines[] = {"glyphdemo needs a terminal", "of 80x25 or more;", size,
                           "Please make it larger."};
    // Placed from the terminal's own corner, not from top_ and left_.
    for (int i = 0; i < 4; ++i) {
        out += "\x1b[";
        AppendNumber(i + 1, out);
        out += ";1H";
        out += lines[i];
    }
    // The message has overwritten the picture, so the next Paint must clear and draw everything.
    style_.reset();
    at_.reset();
    known_ = false;
}

}  // namespace front::term
