#include "frontend/terminal/terminal.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "frontend/session/polls.h"
#include "frontend/terminal/painter.h"
#include "frontend/terminal/picture.h"
#include "frontend/terminal/tty.h"
#include "frontend/terminal/view.h"
#include "platform/host/frame.h"
#include "platform/host/host.h"
#include "platform/host/machine_handle.h"
#include "platform/host/scanout.h"
#include "platform/host/screen.h"
#include "platform/machine/machine.h"

namespace front {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int kExitNoTerminal = 2;

// The longest sleep, so that a signal is seen soon.
constexpr int kLongestSleepMs = 100;
// How often input is looked for while the program is busy.
constexpr milliseconds kInputInterval{1};
// Polls with nothing new after a change before the terminal is brought up to date.
constexpr int kSettlePolls = 16;
// While the program keeps drawing, the terminal is brought up to date this often.
constexpr milliseconds kPaintInterval{8};

volatile std::sig_atomic_t g_signal = 0;
volatile std::sig_atomic_t g_suspend = 0;
extern "C" void OnEndSignal(int number) {
    g_signal = number;
}
extern "C" void OnSuspend(int) {
    g_suspend = 1;
}

// Installed before ncurses starts, which then leaves these signals to us.
class SignalHandlers {
  public:
    SignalHandlers() {
        g_signal = 0;
        g_suspend = 0;
        struct sigaction action {};
        sigemptyset(&action.sa_mask);
        action.sa_handler = OnEndSignal;
        for (int i = 0; i < kEnds; ++i) sigaction(kEndSignals[i], &action, &old_[i]);
        action.sa_handler = OnSuspend;
        sigaction(SIGTSTP, &action, &old_tstp_);
    }
    ~SignalHandlers() {
        for (int i = 0; i < kEnds; ++i) sigaction(kEndSignals[i], &old_[i], nullptr);
        sigaction(SIGTSTP, &old_tstp_, nullptr);
    }
    SignalHandlers(const SignalHandlers&) = delete;
    SignalHandlers& operator=(const SignalHandlers&) = delete;

  private:
    static constexpr int kEnds = 4;
    static constexpr int kEndSignals[kEnds] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
    struct sigaction old_[kEnds] {};
    struct sigaction old_tstp_ {};
};

bool TraceAsked() {
    const char* trace = std::getenv("GLYPHDEMO_TRACE");
    return trace != nullptr && trace[0] == '1';
}

class TerminalHost : public pc::Host {
  public:
    TerminalHost(const Options& options, term::Tty& tty, const pc::Machine& machine)
        : options_(options),
          tty_(tty),
          painter_(tty.traits(), pc::DisplayColours(machine)),
          picture_(tty.traits().depth) {
        Resized();
    }

    void Poll(pc::Machine& machine) override;
    // The program has ended: its final screen stays until a key, a signal or a closed terminal.
    int WaitAfterEnd(pc::Machine& machine, int exit_code);

    bool closed() const { return closed_; }

  private:
    // Takes the input there is, waiting at most `timeout_ms` for the first; false when none.
    bool TakeInput(pc::Machine& machine, int timeout_ms);
    void Handle(pc::Machine& machine, const term::InputEvent& event);
    void MoveMouse(pc::Machine& machine, const term::MouseReport& report);
    void UpdateScreen(pc::Machine& machine);
    void Pending(Clock::time_point now);
    void Resized();
    void Suspend();

    const Options& options_;
    term::Tty& tty_;
    term::Painter painter_;
    term::PictureEncoder picture_;
    term::TerminalSize size_;
    term::TextPicture text_;
    pc::Frame frame_;
    std::string out_;

    std::optional<pc::ScreenWatch> watch_;
    bool pending_ = true;  // the screen changed since the terminal was last brought up to date
    bool redraw_ = true;   // the terminal needs everything drawn again
    bool showing_picture_ = false;
    Clock::time_point pending_since_ = Clock::now();
    Clock::time_point next_input_ = Clock::now();
    int idle_polls_ = 0;
    int hold_polls_ = 0;
    bool closed_ = false;
    bool finished_ = false;
    bool key_after_end_ = false;

    // GLYPHDEMO_TRACE=1 (with standard error away from the terminal): how long a key takes from
    // the terminal's input to its cells written back.
    bool trace_ = TraceAsked();
    std::optional<Clock::time_point> key_time_;
};

void TerminalHost::Resized() {
    size_ = tty_.Size();
    painter_.Resize(size_.rows, size_.columns);
    picture_.Resize(size_.rows, size_.columns, size_.pixel_width, size_.pixel_height);
    redraw_ = true;
}

void TerminalHost::Suspend() {
    g_suspend = 0;
    tty_.Restore();
    // Stop as the shell expects, then take the terminal over again.
    struct sigaction ours {
    }, standard{};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    sigaction(SIGTSTP, &standard, &ours);
    raise(SIGTSTP);
    sigaction(SIGTSTP, &ours, nullptr);
    tty_.Resume();
    painter_.Invalidate();
    Resized();
}

void TerminalHost::Poll(pc::Machine& machine) {
    if (g_suspend != 0) Suspend();
    if (g_signal != 0 || closed_) {
        machine.Stop();
        return;
    }
    const Clock::time_point now = Clock::now();
    bool news = false;
    if (hold_polls_ > 0) {
        --hold_polls_;
        news = true;
    } else if (now >= next_input_) {
        next_input_ = now + kInputInterval;
        news = TakeInput(machine, 0);
    }
    if (closed_) {
        machine.Stop();
        return;
    }
    if (!watch_) {
        watch_.emplace(machine);
        Pending(now);
    } else if (watch_->Changed().changed) {
        Pending(now);
        news = true;
    }
    idle_polls_ = news ? 0 : idle_polls_ + 1;
    // Once the program has answered (a mouse move shows in the cursor first and in the read-out
    // a few polls later: one update for both), or while it keeps drawing, at a steady pace.
    if (redraw_ ||
        (pending_ && (idle_polls_ >= kSettlePolls || now >= pending_since_ + kPaintInterval))) {
        UpdateScreen(machine);
    }
    if (idle_polls_ >= kIdlePolls) {
        // Asleep on the terminal's input: whatever changed is on the terminal by now.
        if (TakeInput(machine, kLongestSleepMs)) idle_polls_ = 0;
    }
}

void TerminalHost::Pending(Clock::time_point now) {
    if (!pending_) pending_since_ = now;
    pending_ = true;
}

bool TerminalHost::TakeInput(pc::Machine& machine, int timeout_ms) {
    bool any = false;
    for (term::InputEvent event = tty_.Next(timeout_ms);
         event.kind != term::InputEvent::Kind::Nothing; event = tty_.Next(0)) {
        any = true;
        Handle(machine, event);
        if (closed_ || hold_polls_ > 0) break;
    }
    return any;
}

void TerminalHost::Handle(pc::Machine& machine, const term::InputEvent& event) {
    switch (event.kind) {
        case term::InputEvent::Kind::Key:
            if (finished_) {
                key_after_end_ = true;
            } else {
                machine.keyboard().Push(event.word);
                if (trace_ && !key_time_) key_time_ = Clock::now();
            }
            break;
        case term::InputEvent::Kind::Mouse:
            if (options_.mouse && !finished_) MoveMouse(machine, event.mouse);
            break;
        case term::InputEvent::Kind::Resize:
            Resized();
            break;
        case term::InputEvent::Kind::Closed:
            closed_ = true;
            break;
        case term::InputEvent::Kind::Nothing:
            break;
    }
}

void TerminalHost::MoveMouse(pc::Machine& machine, const term::MouseReport& report) {
    const pc::ScreenGeometry screen = pc::ScreenGeometryOf(machine);
    int x = 0, y = 0;
    if (screen.graphics) {
        // Through the picture's place on the terminal, to the middle of the pixels under the cell.
        const term::Placement place = picture_.placement();
        const double across = (report.column - place.left + 0.5) / std::max(1, place.columns);
        const double down = (report.row - place.top + 0.5) / std::max(1, place.rows);
        x = static_cast<int>(across * screen.mouse_width);
        y = static_cast<int>(down * screen.mouse_height);
    } else {
        // The top-left driver pixel of the cell, as the headless `cell` command moves.
        x = std::clamp(report.column - painter_.left(), 0, term::kColumns - 1) *
            screen.mouse_cell_width;
        y = std::clamp(report.row - painter_.top(), 0, term::kRows - 1) * screen.mouse_cell_height;
    }
    pc::MouseDriver& mouse = machine.mouse();
    if (x != mouse.x() || y != mouse.y()) mouse.MoveTo(machine, x, y);
    if (report.button >= 0) {
        mouse.SetButton(static_cast<pc::MouseDriver::Button>(report.button), report.pressed);
        hold_polls_ = kButtonHoldPolls;
    }
}

void TerminalHost::UpdateScreen(pc::Machine& machine) {
    if (!pending_ && !redraw_) return;
    out_.clear();
    if (machine.adapter().mode.graphics) {
        // The font pages do not change while shown: one picture a change.
        pc::Scanout(machine, frame_);
        if (showing_picture_) picture_.Erase(out_);
        painter_.HideCursor(out_);
        picture_.Draw(frame_, out_);
        painter_.Invalidate();
        showing_picture_ = true;
    } else {
        if (showing_picture_) picture_.Erase(out_);
        showing_picture_ = false;
        if (redraw_) painter_.Invalidate();
        if (painter_.fits()) {
            term::CaptureText(pc::MachineHandle(machine), text_);
            painter_.Paint(text_, out_);
        } else {
            painter_.PaintTooSmall(out_);
        }
    }
    pending_ = false;
    redraw_ = false;
    if (!out_.empty() && !tty_.Write(out_)) closed_ = true;
    if (key_time_) {
        const std::chrono::duration<double, std::milli> ms = Clock::now() - *key_time_;
        std::fprintf(stderr, "glyphdemo: key to cells %.3f ms\n", ms.count());
        key_time_.reset();
    }
}

int TerminalHost::WaitAfterEnd(pc::Machine& machine, int exit_code) {
    finished_ = true;
    pending_ = true;
    while (g_signal == 0 && !closed_ && !key_after_end_) {
        if (g_suspend != 0) Suspend();
        UpdateScreen(machine);
        TakeInput(machine, kLongestSleepMs);
    }
    if (g_signal != 0) return 128 + g_signal;
    if (closed_) return 128 + SIGHUP;
    return exit_code;
}

}  // namespace

int RunTerminal(const Options& options, pc::ProgramEntry entry) {
    SignalHandlers signals;
    std::string error;
    std::unique_ptr<term::Tty> tty = term::Tty::Open(options.mouse, &error);
    if (tty == nullptr) {
        std::fprintf(stderr, "glyphdemo: %s\n", error.c_str());
        return kExitNoTerminal;
    }
    int code = 1;
    try {
        pc::Machine machine(MachineOptions(options));
        TerminalHost host(options, *tty, machine);
        machine.SetHost(&host);
        const pc::ProgramOutcome outcome = pc::RunProgram(machine, entry);
        machine.SetHost(nullptr);
        if (g_signal != 0) {
            code = 128 + g_signal;
        } else if (host.closed()) {
            code = 128 + SIGHUP;
        } else if (outcome.stopped) {
            code = 1;
        } else {
            code = host.WaitAfterEnd(machine, outcome.exit_code.value_or(0));
        }
    } catch (const std::exception& failure) {
        tty.reset();
        std::fprintf(stderr, "glyphdemo: %s\n", failure.what());
        return 1;
    }
    tty.reset();
    return code;
}

}  // namespace front
