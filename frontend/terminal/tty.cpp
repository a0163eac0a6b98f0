#include "frontend/terminal/tty.h"

#include <curses.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <term.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frontend/common/printable.h"
#include "frontend/session/signals.h"
#include "frontend/terminal/keys.h"

namespace front::term {
namespace {

// Escape alone is Escape after this long without the rest of a sequence.
constexpr int kEscapeDelayMs = 25;
// The body of a mouse report comes in the same write as its start: a short wait is plenty.
constexpr int kReportWaitMs = 50;
// The key code given to the start of a mouse report in the extended (SGR) form.
constexpr int kMouseReportStart = KEY_MAX + 1;

// Any-motion tracking, reported in the extended form that has no limit on coordinates.
constexpr const char* kMouseOn = "\x1b[?1003h\x1b[?1006h";
constexpr const char* kMouseOff = "\x1b[?1006l\x1b[?1003l";

std::string Capability(const char* name) {
    char* value = tigetstr(name);
    if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
    return value;
}

bool Set(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

TerminalTraits TraitsFromTerminfo() {
    TerminalTraits traits;
    const char* colorterm = std::getenv("COLORTERM");
    const bool direct = (colorterm != nullptr && (std::strcmp(colorterm, "truecolor") == 0 ||
                                                  std::strcmp(colorterm, "24bit") == 0)) ||
                        tigetflag("RGB") > 0 || tigetflag("Tc") > 0;
    const int colours = tigetnum("colors");
    traits.depth = direct           ? ColourDepth::Direct
                   : colours >= 256 ? ColourDepth::Colours256
                   : colours >= 16  ? ColourDepth::Colours16
                                    : ColourDepth::Colours8;
    traits.blink = !Capability("blink").empty();
    const std::string show = Capability("cnorm");
    const std::string hide = Capability("civis");
    if (!show.empty()) traits.show_cursor = show;
    if (!hide.empty()) traits.hide_cursor = hide;
    return traits;
}

}  // namespace

struct Tty::Curses {
    SCREEN* screen = nullptr;
    WINDOW* pad = nullptr;  // input only: wgetch on a pad never draws
};

std::unique_ptr<Tty> Tty::Open(bool mouse, std::string* error) {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        *error = "--terminal needs standard input and output to be a terminal";
        return nullptr;
    }
    if (!Set("TERM")) {
        *error = "--terminal needs TERM to name the terminal";
        return nullptr;
    }
    // Asked of terminfo alone first: newterm already writes to the terminal.
    int status = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &status) != OK) {
        *error = "the terminal '" + Printable(std::getenv("TERM")) + "' is not known to terminfo";
        return nullptr;
    }
    const bool addressable = !Capability("cup").empty();
    del_curterm(cur_term);
    if (!addressable) {
        *error = "the terminal '" + Printable(std::getenv("TERM")) + "' cannot place the cursor";
        return nullptr;
    }
    std::unique_ptr<Tty> tty(new Tty());
    tty->mouse_ = mouse;
    tcgetattr(STDOUT_FILENO, &tty->modes_);
    const char* name = ttyname(STDOUT_FILENO);
    tty->out_ = name != nullptr ? open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC) : -1;
    if (tty->out_ < 0) tty->out_ = STDOUT_FILENO;
    tty->curses_ = std::make_unique<Curses>();
    tty->curses_->screen = newterm(nullptr, stdout, stdin);
    if (tty->curses_->screen == nullptr) {
        *error = "the terminal '" + Printable(std::getenv("TERM")) + "' is not known to terminfo";
        return nullptr;
    }
    tty->traits_ = TraitsFromTerminfo();
    tty->curses_->pad = newpad(1, 1);
    set_escdelay(kEscapeDelayMs);
    tty->TakeOver();
    define_key("\x1b[<", kMouseReportStart);
    return tty;
}

void Tty::TakeOver() {
    // Ctrl+C, Ctrl+\ and Ctrl+Z keep their signals; nothing else is taken by the line discipline.
    cbreak();
    noecho();
    nonl();
    intrflush(nullptr, FALSE);
    keypad(curses_->pad, TRUE);
    std::string modes = traits_.hide_cursor;
    if (mouse_) modes += kMouseOn;
    taken_ = true;
    Write(modes);
}

void Tty::Restore() {
    if (!taken_) return;
    taken_ = false;
    // CAN ends an escape sequence that a write given up left half sent.
    std::string modes = cut_short_ ? "\x18\x1b[0m" : "\x1b[0m";
    cut_short_ = false;
    if (mouse_) modes += kMouseOff;
    modes += traits_.show_cursor;
    // Keypad, alternate screen and cursor as they were before newterm.
    modes += EndCurses();
    WriteUntil(modes, Clock::now() + kRestoreWait);
    // At once, where ncurses would wait for the output to drain first.
    tcsetattr(STDOUT_FILENO, TCSANOW, &modes_);
}

std::string Tty::EndCurses() {
    int pipe_ends[2];
    if (pipe2(pipe_ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        endwin();
        return {};
    }
    std::fflush(stdout);
    const int terminal = dup(STDOUT_FILENO);
    dup2(pipe_ends[1], STDOUT_FILENO);
    endwin();  // its own setting of the modes fails on the pipe: Restore sets them
    dup2(terminal, STDOUT_FILENO);
    close(terminal);
    close(pipe_ends[1]);
    std::string bytes;
    char chunk[512];
    for (ssize_t n; (n = read(pipe_ends[0], chunk, sizeof chunk)) > 0;) {
        bytes.append(chunk, static_cast<size_t>(n));
    }
    close(pipe_ends[0]);
    return bytes;
}

void Tty::Resume() {
    reset_prog_mode();
    Write(Capability("smcup") + Capability("smkx"));
    TakeOver();
}

Tty::~Tty() {
    Restore();
    if (curses_ != nullptr) {
        if (curses_->pad != nullptr) delwin(curses_->pad);
        if (curses_->screen != nullptr) delscreen(curses_->screen);
    }
    if (out_ >= 0 && out_ != STDOUT_FILENO) close(out_);
}

TerminalSize Tty::Size() const {
    TerminalSize size;
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
        size = {ws.ws_row, ws.ws_col, ws.ws_xpixel, ws.ws_ypixel};
    } else {
        size = {LINES, COLS, 0, 0};
    }
    return size;
}

bool Tty::WriteUntil(std::string_view bytes, Clock::time_point until) {
    while (!bytes.empty() && !closed_) {
        const ssize_t n = write(out_, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<size_t>(n));
        } else if (n == 0 || errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
            // The terminal takes nothing now (Ctrl+S, a stalled link, a write interrupted).
            if (HostSignals::Pending() != 0 || Clock::now() >= until) {
                cut_short_ = true;
                break;
            }
            WaitFor(out_, POLLOUT, until);
        } else {
            closed_ = true;
        }
    }
    return !closed_;
}

void Tty::WaitForInput(Clock::time_point until) {
    // Input ncurses has read already but not handed out needs no sleep.
    wtimeout(curses_->pad, 0);
    const int code = wgetch(curses_->pad);
    if (code != ERR) {
        ungetch(code);
        return;
    }
    WaitFor(STDIN_FILENO, POLLIN, until);
}

std::optional<MouseReport> Tty::ReadMouseReport() {
    // The rest of ESC [ < Cb ; Cx ; Cy, then M for a press or a move, m for a release.
    wtimeout(curses_->pad, kReportWaitMs);
    int values[3] = {0, 0, 0};
    int index = 0;
    for (int count = 0; count < 24; ++count) {
        const int c = wgetch(curses_->pad);
        if (c >= '0' && c <= '9') {
            values[index] = values[index] * 10 + (c - '0');
            if (values[index] > 100000) return std::nullopt;
        } else if (c == ';' && index < 2) {
            ++index;
        } else if ((c == 'M' || c == 'm') && index == 2) {
            MouseReport report;
            report.column = values[1] - 1;
            report.row = values[2] - 1;
            const int code = values[0];
            // Bit 5 is a move, bit 6 the wheel (not a button of this mouse), bits 0-1 the button.
            if ((code & 0x40) == 0 && (code & 0x20) == 0 && (code & 3) != 3) {
                static constexpr int kButton[3] = {0, 1, 2};
                report.button = kButton[code & 3];
                report.pressed = c == 'M';
            }
            return report;
        } else {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

InputEvent Tty::Next(int timeout_ms) {
    InputEvent event;
    if (closed_) {
        event.kind = InputEvent::Kind::Closed;
        return event;
    }
    wtimeout(curses_->pad, timeout_ms);
    errno = 0;
    const int code = wgetch(curses_->pad);
    if (code == ERR) {
        // A hung-up terminal reads as the end of input, again and again, without waiting.
        if (errno != EINTR) {
            pollfd input{STDIN_FILENO, POLLIN, 0};
            if (poll(&input, 1, 0) > 0 && (input.revents & (POLLHUP | POLLERR | POLLNVAL))) {
                closed_ = true;
            }
        }
        if (closed_) event.kind = InputEvent::Kind::Closed;
        return event;
    }
    if (code == KEY_RESIZE) {
        event.kind = InputEvent::Kind::Resize;
        return event;
    }
    // Terminals whose terminfo names the same start as its mouse key give KEY_MOUSE for it.
    if (code == kMouseReportStart || code == KEY_MOUSE) {
        if (const std::optional<MouseReport> report = ReadMouseReport()) {
            event.kind = InputEvent::Kind::Mouse;
            event.mouse = *report;
        }
        return event;
    }
    bool alt = false;
    int key = code;
    if (code == 0x1B) {
        // Escape with a key right behind it is that key with Alt.
        wtimeout(curses_->pad, 0);
        const int next = wgetch(curses_->pad);
        if (next != ERR && next != 0x1B && next != kMouseReportStart && next != KEY_MOUSE &&
            next != KEY_RESIZE) {
            alt = true;
            key = next;
        } else if (next != ERR) {
            ungetch(next);
        }
    }
    // Function keys as terminfo numbers them: 25-36 with Ctrl, 37-48 with Ctrl and Shift.
    if (key == KEY_F(35) || key == KEY_F(47)) {
        event.kind = key == KEY_F(35) ? InputEvent::Kind::Script : InputEvent::Kind::NextAdapter;
        return event;
    }
    const char* name = keyname(key);
    if (const std::optional<uint16_t> word =
            BiosWordForKey(key, name != nullptr ? name : "", alt)) {
        event.kind = InputEvent::Kind::Key;
        event.word = *word;
    }
    return event;
}

}  // namespace front::term
