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

#include "frontend/terminal/keys.h"
#include "frontend/terminal/painter.h"

namespace front::term {

struct MouseReport {
    int row = 0, column = 0;  // the terminal cell, 0-based
    int button = -1;          // 0 left, 1 middle, 2 right; -1 for a move with no button change
    bool pressed = false;
};

struct InputEvent {
    enum class Kind { Nothing, Key, HostKey, Mouse, Resize, Closed };
    Kind kind = Kind::Nothing;
    uint16_t word = 0;  // Key: the BIOS word
    HostKey host_key = HostKey::kInspector;
    MouseReport mouse;
};

struct TerminalSize {
    int rows = 0, columns = 0;
    int pixel_width = 0, pixel_height = 0;  // 0 where the terminal does not tell
};

// A terminal's answer to the graphics questions (kGraphicsQuestions): kitty's reply to its
// graphics query, then the device attributes, whose attribute 4 is sixels. `complete` once the
// device attributes have come, which every terminal of the VT100's line sends.
struct GraphicsAnswer {
    bool complete = false;
    bool sixel = false;
    bool kitty = false;
};
GraphicsAnswer ReadGraphicsAnswer(std::string_view bytes);

// Kitty's graphics query (a 1x1 image, only asked about), then the primary device attributes.
inline constexpr std::string_view kGraphicsQuestions =
    "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[c";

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
    // Asks the terminal what it draws (sixel, kitty) and waits a little for the answer.
    void AskGraphics();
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
