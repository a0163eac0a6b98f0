// The terminal the program was started from, taken over through ncurses and given back as it
// was: the terminal's modes, its alternate screen, keypad and mouse reporting, the cursor.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "frontend/terminal/painter.h"

namespace front::term {

struct MouseReport {
    int row = 0, column = 0;  // the terminal cell, 0-based
    int button = -1;          // 0 left, 1 middle, 2 right; -1 for a move with no button change
    bool pressed = false;
};

struct InputEvent {
    enum class Kind { Nothing, Key, Mouse, Resize, Closed };
    Kind kind = Kind::Nothing;
    uint16_t word = 0;  // Key: the BIOS word
    MouseReport mouse;
};

struct TerminalSize {
    int rows = 0, columns = 0;
    int pixel_width = 0, pixel_height = 0;  // 0 where the terminal does not tell
};

class Tty {
  public:
    // Takes over standard input and output; nothing and a one-line reason when they are not a
    // terminal that ncurses knows.
    static std::unique_ptr<Tty> Open(bool mouse, std::string* error);
    ~Tty();
    Tty(const Tty&) = delete;
    Tty& operator=(const Tty&) = delete;

    // Gives the terminal back as it was. Safe to call more than once.
    void Restore();
    // After a stop (Ctrl+Z): takes the terminal over again.
    void Resume();

    const TerminalTraits& traits() const { return traits_; }
    TerminalSize Size() const;

    // The next input, waiting at most `timeout_ms` (-1: until there is some, or a signal).
    InputEvent Next(int timeout_ms);
    // Writes all of `bytes`; false when the terminal is gone.
    bool Write(std::string_view bytes);

  private:
    Tty() = default;
    void TakeOver();
    std::optional<MouseReport> ReadMouseReport();

    struct Curses;
    std::unique_ptr<Curses> curses_;
    TerminalTraits traits_;
    bool mouse_ = true;
    bool taken_ = false;
    bool closed_ = false;
};

}  // namespace front::term
