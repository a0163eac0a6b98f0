// Turns the text screen the terminal should show into the escape sequences that bring it there
// from what it showed before: only the cells that changed, with the shortest colour changes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace front::term {

constexpr int kColumns = 80;
constexpr int kRows = 25;

// How many colours the terminal takes.
enum class ColourDepth {
    Direct,  // 24-bit: the 16 colours exactly
    Colours256,
    Colours16,
    Colours8,  // bright foregrounds as bold
};

// One cell as the terminal shows it.
struct Cell {
    std::array<char, 4> text{' '};  // UTF-8, `length` bytes
    uint8_t length = 1;
    uint8_t fg = 7;  // indices into the 16 colours
    uint8_t bg = 0;
    bool blink = false;
    bool underline = false;

    void SetText(std::string_view utf8);
    std::string_view view() const { return {text.data(), length}; }
    bool operator==(const Cell&) const = default;
};

struct TextPicture {
    std::array<Cell, kColumns * kRows> cells{};
    // The text cursor's cell while it shows.
    std::optional<std::pair<int, int>> cursor;  // row, column

    Cell& at(int row, int column) { return cells[row * kColumns + column]; }
    const Cell& at(int row, int column) const { return cells[row * kColumns + column]; }
};

struct TerminalTraits {
    ColourDepth depth = ColourDepth::Direct;
    bool blink = true;  // the terminal shows SGR 5
    std::string show_cursor = "\x1b[?25h";
    std::string hide_cursor = "\x1b[?25l";
    // Without an alternate screen (the Linux console) the demo's screen is cleared at the end.
    bool alternate_screen = true;
    // The Linux console, or any terminal without an alternate screen: its font is code page
    // 437's at best.
    bool cp437_font = false;
    // What the terminal said it draws when asked at the start.
    bool sixel = false;
    bool kitty = false;
};

// The 16 colours as the display shows them (Frame pixels): pc::DisplayColours.
using Palette = std::array<uint32_t, 16>;

class Painter {
  public:
    // Changes of up to this many cells are ordered to save colour changes.
    static constexpr int kSmallChange = 32;

    Painter(TerminalTraits traits, const Palette& palette);

    // The terminal's size in cells; the picture is centred in it. Forgets what it showed.
    void Resize(int rows, int columns);
    bool fits() const { return rows_ >= kRows && columns_ >= kColumns; }
    // Where the picture's first cell sits on the terminal, 0-based.
    int top() const { return top_; }
    int left() const { return left_; }
    // Something else drew on the terminal: the next Paint draws everything.
    void Invalidate() { known_ = false; }
    // Something else moved the cursor and set colours, outside the picture: both are unknown.
    void ForgetStyle() {
        style_.reset();
        at_.reset();
    }

    // Appends to `out` what turns the terminal from the last picture into `want`.
    void Paint(const TextPicture& want, std::string& out);
    // A terminal smaller than 80x25: a message asking for a larger one, in place of the picture.
    void PaintTooSmall(std::string& out);
    void HideCursor(std::string& out);

  private:
    // What the terminal's SGR state is: its two colours, and whether reverse video swaps them.
    struct Style {
        uint8_t fg, bg;
        bool blink, underline;
        bool reverse = false;
        bool operator==(const Style&) const = default;
        // The colours the cells show.
        uint8_t shown_fg() const { return reverse ? bg : fg; }
        uint8_t shown_bg() const { return reverse ? fg : bg; }
    };
    static Style StyleOf(const Cell& cell) {
        return {cell.fg, cell.bg, cell.blink, cell.underline};
    }
    bool Shows(const Cell& cell) const;
    void MoveTo(int row, int column, std::string& out);
    void SetStyle(const Cell& cell, std::string& out);
    // The shortest SGR parameters that show `cell`'s colours, and the state they leave.
    std::pair<std::string, Style> StyleChange(const Cell& cell) const;
    // About how many bytes painting `cell` at (row, column) takes from the terminal's state.
    size_t Cost(int row, int column, const Cell& cell) const;
    // The SGR parameters that take the terminal from `was` to `to`.
    std::string Change(const Style& was, const Style& to) const;
    void Colour(bool foreground, int index, std::string& out) const;
    void PaintCell(int row, int column, const Cell& cell, std::string& out);

    TerminalTraits traits_;
    // Each of the 16 colours as the nearest the terminal has: an index of the 256-colour
    // palette, and of the standard 16 (bit 3: bright).
    struct Nearest {
        uint32_t pixel;
        int of256, of16;
    };
    std::array<Nearest, 16> colours_;
    int rows_ = kRows, columns_ = kColumns;
    int top_ = 0, left_ = 0;  // where the picture's first cell sits, 0-based
    bool known_ = false;      // the terminal shows shown_
    TextPicture shown_;
    std::optional<Style> style_;             // the terminal's current colours, when known
    std::optional<std::pair<int, int>> at_;  // the terminal's cursor, when known
    std::optional<bool> cursor_visible_;
};

}  // namespace front::term
