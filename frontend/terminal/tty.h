// The terminal the program was started from, taken over through ncurses and given back as it
// was: the terminal's modes, its alternate screen, keypad and mouse reporting, the cursor. A
// terminal that takes no output (Ctrl+S, a stalled link) holds up neither an end signal nor the
// giving back.
#pragma once

#include <termios.h>

#include <chrono>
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
    // Script: Ctrl+F11, record the session as a script; NextAdapter: Ctrl+Shift+F11.
    enum class Kind { Nothing, Key, Mouse, Resize, Closed, Script, NextAdapter };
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
    using Clock = std::chrono::steady_clock;

    // Takes over standard input and output; nothing and a one-line reason when they are not a
    // terminal that ncurses knows.
    static std::unique_ptr<Tty> Open(bool mouse, std::string* error);
    ~Tty();
    Tty(const Tty&) = delete;
    Tty& operator=(const Tty&) = delete;

    // Gives the terminal back as it was. Safe to call more than once. What it writes is given up
    // on after kRestoreWait, at once on a pending end signal; the modes come back regardless.
    void Restore();
    // After a stop (Ctrl+Z): takes the terminal over again.
    void Resume();

    const TerminalTraits& traits() const { return traits_; }
    TerminalSize Size() const;

    // The next input, waiting at most `timeout_ms` (-1: until there is some, or a signal).
    InputEvent Next(int timeout_ms);
    // Sleeps until there is input, a signal comes or `until` passes.
    void WaitForInput(Clock::time_point until);
    // Writes all of `bytes`, waiting while the terminal takes nothing; what is left is dropped
    // once an end signal is pending. False when the terminal is gone.
    bool Write(std::string_view bytes) { return WriteUntil(bytes, Clock::time_point::max()); }

    static constexpr std::chrono::milliseconds kRestoreWait{300};

  private:
    Tty() = default;
    void TakeOver();
    std::optional<MouseReport> ReadMouseReport();
    // Write, giving up at `until` too.
    bool WriteUntil(std::string_view bytes, Clock::time_point until);
    // What endwin writes to give the terminal back, taken instead of written.
    std::string EndCurses();

    struct Curses;
    std::unique_ptr<Curses> curses_;
    TerminalTraits traits_;
    // The terminal for our writes: a description of it of our own that never blocks, so that a
    // stalled write can be given up (the one the shell shares keeps its flags).
    int out_ = -1;
    termios modes_{};  // the terminal's modes before it was taken over
    bool mouse_ = true;
    bool taken_ = false;
    bool closed_ = false;
    bool cut_short_ = false;  // a write was given up, maybe inside an escape sequence
};

}  // namespace front::term
