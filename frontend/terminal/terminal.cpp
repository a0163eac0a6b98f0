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

#include "frontend/common/format.h"
#include "frontend/common/glyph_export.h"
#include "frontend/common/printable.h"
#include "frontend/common/screens.h"
#include "frontend/common/spot_facts.h"
#include "frontend/session/script_recorder.h"
#include "frontend/session/session.h"
#include "frontend/session/signals.h"
#include "frontend/terminal/painter.h"
#include "frontend/terminal/picture.h"
#include "frontend/terminal/tty.h"
#include "frontend/terminal/view.h"
#include "platform/host/frame.h"
#include "platform/host/machine_handle.h"
#include "platform/host/scanout.h"
#include "platform/host/screen.h"

namespace front {
namespace {

using Clock = Session::Clock;

constexpr int kExitNoTerminal = 2;

// Each picture is written to the terminal: a change is shown once the program has answered
// whole (a mouse move shows in the cursor first and in the read-out a few polls later: one
// update for both), or at a steady pace while it keeps drawing. The terminal blinks by itself.
Session::Settings TerminalPace() {
    Session::Settings settings;
    settings.refresh_interval = std::chrono::nanoseconds(0);
    settings.blinks = false;
    settings.settle_polls = 16;
    settings.settle_time = std::chrono::milliseconds(8);
    return settings;
}

// The buttons as a terminal reports them: left, middle, right.
constexpr pc::MouseButton kReportedButtons[] = {pc::MouseButton::kLeft, pc::MouseButton::kMiddle,
                                                pc::MouseButton::kRight};

// The inspector's side panel: a blank column, then its text.
constexpr int kPanelColumns = 36;

// `line` cut or padded to `width` characters.
std::string Fit(std::string_view line, int width) {
    std::string out;
    int characters = 0;
    while (!line.empty() && characters < width) {
        const size_t length = std::max<size_t>(Utf8Length(line), 1);
        out += line.substr(0, length);
        line.remove_prefix(length);
        ++characters;
    }
    return out + std::string(static_cast<size_t>(width - characters), ' ');
}

// A glyph in half blocks, two scan lines a character, the ninth column after a bar.
std::vector<std::string> HalfBlocks(const CellGlyph& glyph) {
    static constexpr const char* kBlocks[4] = {" ", "\u2580", "\u2584", "\u2588"};
    std::vector<std::string> lines;
    for (int y = 0; y < glyph.height; y += 2) {
        std::string line;
        for (int x = 0; x < glyph.width; ++x) {
            if (x == 8) line += '|';
            const bool bottom = y + 1 < glyph.height && glyph.Dot(x, y + 1);
            line += kBlocks[(glyph.Dot(x, y) ? 1 : 0) | (bottom ? 2 : 0)];
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

// The panel's lines: the text, the cell's glyph between and, on the cursor's cell, the glyph as
// the cursor shows it beside.
std::vector<std::string> PanelLines(const Inspection& facts) {
    PanelText text = InspectionText(facts);
    std::vector<std::string> lines = std::move(text.above);
    if (!facts.graphics) {
        const std::vector<std::string> cell = HalfBlocks(facts.cell.glyph);
        const std::vector<std::string> shown = HalfBlocks(facts.mouse.shown);
        for (size_t i = 0; i < cell.size(); ++i) {
            lines.push_back(" [" + cell[i] + "]" +
                            (facts.mouse.on_cell ? "   [" + shown[i] + "]" : std::string()));
        }
        lines.push_back(Format("  cell %02Xh", facts.cell.code) +
                        (facts.mouse.on_cell
                             ? Format("      cursor %02Xh", facts.mouse.after & 0xFF)
                             : std::string()));
    }
    for (std::string& line : text.below) lines.push_back(std::move(line));
    return lines;
}

bool TraceAsked() {
    const char* trace = std::getenv("GLYPHDEMO_TRACE");
    return trace != nullptr && trace[0] == '1';
}

// The terminal as a driver of the session: its tty, its keys and mouse reports, its painter.
class TerminalHost final : public SessionDriver {
  public:
    TerminalHost(const Options& options, term::Tty& tty, const pc::MachineHandle& machine)
        : options_(options),
          tty_(tty),
          session_(*this, TerminalPace()),
          painter_(tty.traits(), machine.colours()),
          picture_(tty.traits(), options.terminal_graphics),
          lookalikes_(tty.traits().cp437_font ? term::Lookalikes::Cp437
                      : options.terminal_graphics == TerminalGraphics::Sextants
                          ? term::Lookalikes::Sextants
                          : term::Lookalikes::Quadrants) {
        Resize();
    }

    Session& session() { return session_; }
    // What the host keys wrote, for standard error once the terminal is given back.
    const std::string& messages() const { return messages_; }
    // Writes the script being recorded.
    void StopScript();

    bool TakeInput() override;
    bool Show(const Showing& showing) override;
    void Wait(Clock::time_point until, bool input) override;
    // A terminal that went away ends it as the hang-up would.
    std::optional<int> Ended() const override {
        return closed_ ? std::optional<int>(128 + SIGHUP) : std::nullopt;
    }
    // The new machine's colours.
    void MachineChanged() override {
        painter_ = term::Painter(tty_.traits(), session_.machine().colours());
        Resize();
    }

  private:
    void Handle(const term::InputEvent& event);
    void Polled() override;
    void HandleHostKey(term::HostKey key);
    // The inspector's panel beside the picture where the terminal is wide enough, else its one
    // line below the picture (or over its first or last row, away from the mouse).
    void DrawInspector(std::string& out);
    void ExportGlyphs();
    void MoveMouse(const term::MouseReport& report);
    void Resize();
    void Suspend();
    void ToggleScript();

    const Options& options_;
    term::Tty& tty_;
    Session session_;
    term::Painter painter_;
    term::PictureEncoder picture_;
    term::Lookalikes lookalikes_;
    term::TerminalSize size_;
    term::TextPicture text_;
    std::string out_;
    bool showing_picture_ = false;
    bool closed_ = false;
    bool inspector_ = false;
    ScriptRecorder script_;
    std::string messages_;
    std::optional<std::pair<int, int>> inspected_;  // the mouse position it last described

    // GLYPHDEMO_TRACE=1 (with standard error away from the terminal): how long a key takes from
    // the terminal's input to its cells written back.
    bool trace_ = TraceAsked();
    std::optional<Clock::time_point> key_time_;
};

void TerminalHost::Resize() {
    size_ = tty_.Size();
    // With the inspector's panel beside it, the picture has the rest of the terminal.
    const bool panel = inspector_ && size_.columns >= term::kColumns + kPanelColumns;
    const int columns = panel ? size_.columns - kPanelColumns : size_.columns;
    const int pixel_width =
        size_.columns > 0
            ? static_cast<int>(static_cast<long>(size_.pixel_width) * columns / size_.columns)
            : 0;
    painter_.Resize(size_.rows, columns);
    picture_.Resize(size_.rows, columns, pixel_width, size_.pixel_height);
}

void TerminalHost::Polled() {
    if (!inspector_) return;
    const pc::MouseState mouse = session_.machine().mouse();
    if (inspected_ && inspected_->first == mouse.x && inspected_->second == mouse.y) return;
    std::string out;
    DrawInspector(out);
    if (!tty_.Write(out)) closed_ = true;
}

void TerminalHost::DrawInspector(std::string& out) {
    const pc::MachineHandle& machine = session_.machine();
    const pc::MouseState mouse = machine.mouse();
    inspected_ = {mouse.x, mouse.y};
    const PicturePoint point = PointOfMouse(machine);
    const Inspection facts = Inspect(machine, point.x, point.y);
    out += "\x1b[0m";
    if (size_.columns >= term::kColumns + kPanelColumns) {
        const std::vector<std::string> lines = PanelLines(facts);
        for (int row = 0; row < size_.rows; ++row) {
            const size_t i = static_cast<size_t>(row);
            out += Format("\x1b[%d;%dH", row + 1, size_.columns - kPanelColumns + 1) + " " +
                   Fit(i < lines.size() ? lines[i] : "", kPanelColumns - 1);
        }
    } else {
        const bool graphics = machine.mode().graphics;
        const term::Placement place = picture_.placement();
        const int top = graphics ? place.top : painter_.top();
        const int bottom = top + (graphics ? place.rows : term::kRows);
        const int left = graphics ? place.left : painter_.left();
        const int mouse_row = facts.mouse.row * (graphics ? place.rows : term::kRows) /
                              std::max(1, machine.geometry().rows);
        const int row = bottom < size_.rows            ? bottom
                        : mouse_row >= term::kRows - 1 ? top
                                                       : size_.rows - 1;
        out += Format("\x1b[%d;%dH\x1b[7m", row + 1, left + 1) +
               Fit(InspectionSummary(facts), std::min(term::kColumns, size_.columns - left)) +
               "\x1b[0m";
    }
    painter_.ForgetStyle();
}

void TerminalHost::HandleHostKey(term::HostKey key) {
    switch (key) {
        case term::HostKey::kExportGlyphs:
            ExportGlyphs();
            return;
        case term::HostKey::kScript:
            ToggleScript();
            return;
        case term::HostKey::kNextAdapter: {
            pc::MachineSettings settings = session_.machine().settings();
            settings.adapter = NextDemoAdapter(settings.adapter);
            session_.SwitchMachine(settings);
            return;
        }
        case term::HostKey::kInspector:
            break;
    }
    inspector_ = !inspector_;
    inspected_.reset();
    // The panel or the summary goes with what it stood on; all is drawn again.
    std::string out;
    if (showing_picture_) picture_.Erase(out);
    showing_picture_ = false;
    out += "\x1b[0m\x1b[2J";
    if (!tty_.Write(out)) closed_ = true;
    painter_.Invalidate();
    Resize();
    session_.Redraw();
}

// The messages wait for the end: the terminal shows the picture meanwhile.
void TerminalHost::ExportGlyphs() {
    for (const std::string& message : WriteStampedGlyphs("", LoadedGlyphs(session_.machine()))) {
        messages_ += message + "\n";
    }
}

void TerminalHost::Suspend() {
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
    Resize();
    session_.Redraw();
}

// Its messages wait for the end: the terminal shows the program.
void TerminalHost::ToggleScript() {
    if (script_.recording()) {
        StopScript();
        return;
    }
    std::string message;
    script_.Start(session_, "", "", &message);
    messages_ += "glyphdemo: " + message + "\n";
}

void TerminalHost::StopScript() {
    if (!script_.recording()) return;
    std::string message;
    script_.Stop(session_, "terminal", &message);
    messages_ += "glyphdemo: " + message + "\n";
}

bool TerminalHost::TakeInput() {
    if (HostSignals::TakeStop()) Suspend();
    bool any = false;
    for (term::InputEvent event = tty_.Next(0); event.kind != term::InputEvent::Kind::Nothing;
         event = tty_.Next(0)) {
        any = true;
        Handle(event);
        if (closed_ || session_.holding()) break;
    }
    return any;
}

void TerminalHost::Wait(Clock::time_point until, bool input) {
    if (input) {
        tty_.WaitForInput(until);
    } else {
        WaitFor(-1, 0, until);
    }
}

void TerminalHost::Handle(const term::InputEvent& event) {
    switch (event.kind) {
        case term::InputEvent::Kind::Key:
            if (session_.finished()) {
                session_.CloseFinalScreen();
            } else if (session_.PushKey(event.word) && trace_ && !key_time_) {
                key_time_ = Clock::now();
            }
            break;
        case term::InputEvent::Kind::HostKey:
            HandleHostKey(event.host_key);
            break;
        case term::InputEvent::Kind::Mouse:
            if (options_.mouse && !session_.finished()) MoveMouse(event.mouse);
            break;
        case term::InputEvent::Kind::Resize:
            Resize();
            session_.Redraw();
            break;
        case term::InputEvent::Kind::Closed:
            closed_ = true;
            break;
        case term::InputEvent::Kind::Nothing:
            break;
    }
}

void TerminalHost::MoveMouse(const term::MouseReport& report) {
    pc::MachineHandle& machine = session_.machine();
    const pc::ScreenGeometry screen = machine.geometry();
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
    const pc::MouseState mouse = machine.mouse();
    if (x != mouse.x || y != mouse.y) session_.MoveMouse(x, y);
    if (report.button >= 0 && report.button < 3) {
        session_.Button(kReportedButtons[report.button], report.pressed);
    }
}

bool TerminalHost::Show(const Showing& showing) {
    pc::MachineHandle& machine = session_.machine();
    out_.clear();
    if (machine.mode().graphics) {
        // The font pages do not change while shown: one picture a change.
        view::Damage damage;
        const pc::Frame& frame =
            session_.pictures().Next(machine.machine(), showing.phase, &damage);
        if (showing_picture_) picture_.Erase(out_);
        painter_.HideCursor(out_);
        if (picture_.TooSmallToRead()) {
            picture_.DrawCard(out_);
        } else {
            picture_.Draw(frame, out_);
        }
        painter_.Invalidate();
        showing_picture_ = true;
    } else {
        if (showing_picture_) picture_.Erase(out_);
        showing_picture_ = false;
        if (showing.redraw) painter_.Invalidate();
        if (painter_.fits()) {
            term::CaptureText(machine, text_, lookalikes_);
            painter_.Paint(text_, out_);
        } else {
            painter_.PaintTooSmall(out_);
        }
    }
    if (inspector_) DrawInspector(out_);
    if (!out_.empty() && !tty_.Write(out_)) closed_ = true;
    if (key_time_) {
        const std::chrono::duration<double, std::milli> ms = Clock::now() - *key_time_;
        std::fprintf(stderr, "glyphdemo: key to cells %.3f ms\n", ms.count());
        key_time_.reset();
    }
    return true;
}

}  // namespace

int RunTerminal(const Options& options, pc::ProgramEntry entry) {
    // Installed before ncurses starts, which then leaves these signals to us.
    HostSignals signals({SIGINT, SIGTERM, SIGHUP, SIGQUIT}, true);
    std::string error;
    std::unique_ptr<term::Tty> tty = term::Tty::Open(options.mouse, &error);
    if (tty == nullptr) {
        std::fprintf(stderr, "glyphdemo: %s\n", error.c_str());
        return kExitNoTerminal;
    }
    int code = 1;
    std::string messages;
    try {
        pc::MachineHandle machine(MachineOptions(options));
        TerminalHost host(options, *tty, machine);
        host.session().StartWith(StartWalk(options));
        code = host.session().Run(machine, entry);
        host.StopScript();
        messages = host.messages();
    } catch (const std::exception& failure) {
        tty.reset();
        std::fprintf(stderr, "glyphdemo: %s\n", failure.what());
        return 1;
    }
    tty.reset();
    std::fputs(messages.c_str(), stderr);
    return code;
}

}  // namespace front
