// The page's front-end: the program on the page's one thread. Each poll of the program is the
// page's turn: input the page's handlers took is handed to the machine, the picture is drawn on
// the next animation frame, and the browser gets its turn through Asyncify: briefly while the
// program is busy, until the next input or blink edge while it waits.
#include "frontend/web/page.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "frontend/common/dumps.h"
#include "frontend/common/keys.h"
#include "frontend/common/options.h"
#include "frontend/common/polls.h"
#include "frontend/web/page_png.h"
#include "frontend/web/web_keys.h"
#include "frontend/window/pictures.h"
#include "frontend/window/pointer_follower.h"
#include "frontend/window/scaler.h"
#include "frontend/window/view.h"
#include "platform/host/host.h"
#include "platform/host/program.h"
#include "platform/host/scanout.h"
#include "platform/host/screen.h"
#include "platform/machine/machine.h"

namespace front {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;

// The headless wait's rule for "the screen has settled".
constexpr int kReadyPolls = 200;
// The longest the busy program keeps the browser from its events and frames.
constexpr milliseconds kTurnLength{8};

// The page's side, in page.js.
EM_ASYNC_JS(void, JsYield, (), { await Module.page.yieldTurn(); });
EM_ASYNC_JS(void, JsWait, (double ms), { await Module.page.waitForInput(ms); });
EM_JS(void, JsRequestFrame, (), { Module.page.requestFrame(); });
EM_JS(void, JsHidePointer, (int hide), { Module.page.hidePointer(hide); });
EM_JS(void, JsReady, (), { Module.page.readyReached(); });
EM_JS(void, JsStarted, (), { Module.page.started(); });
EM_JS(void, JsFinished, (int code), { Module.page.finished(code); });
EM_JS(void, JsFailed, (const char* message), { Module.page.failed(UTF8ToString(message)); });

struct PendingButton {
    pc::MouseDriver::Button button;
    bool down;
};

class Page final : public pc::Host {
  public:
    explicit Page(const Options& options) : options_(options) {}

    // A run of the program on `machine` begins (nullptr: none).
    void Attach(pc::Machine* machine);
    void Poll(pc::Machine& machine) override;
    // The program has ended: its final screen stays, blinking, until a key or "Run again".
    void WaitAfterEnd(std::optional<int> exit_code);

    // From the page's handlers, while the program is between two turns.
    bool Key(std::string_view code, bool shift, bool ctrl, bool alt, bool caps, bool num);
    void Pointer(double x, double y, bool inside);
    void Button(int button, bool down);
    void Resize(int width, int height);
    void WantReady();
    void RunAgain() { run_again_ = true; }
    // The picture to draw in this animation frame and the rectangles of it the canvas lacks
    // (none: nothing to draw); null when there is none.
    const pc::Frame* NextFrame(std::vector<view::Rect>& undrawn);
    view::Rect dest() const;
    view::Prescale prescale() const;
    std::string Dump(char what) const;
    std::vector<uint8_t> Screenshot() const;

  private:
    bool TakeButton(pc::Machine& machine);
    // Whether what the screen shows changed since the last poll; the pictures learn which cells.
    bool TakeScreenChange();
    void FollowPointer(pc::Machine& machine);
    void UpdatePointer(const pc::Machine& machine);
    bool ReadyHolds(const pc::Machine& machine, bool news);
    pc::BlinkPhase PhaseAt(Clock::time_point now) const;
    uint64_t FrameAt(Clock::time_point now) const;
    // Milliseconds to the next blink edge that changes the picture; negative: none does.
    double MsToBlinkEdge(Clock::time_point now);
    // Brings the picture up to date when the screen changed or the blink turned since, and asks
    // for an animation frame to draw what that damaged. With a frame asked for already, that
    // frame does it: at most one picture an animation frame.
    void UpdateScreen(Clock::time_point now);
    void BringPictureUpToDate(Clock::time_point now);

    const Options& options_;
    pc::Machine* machine_ = nullptr;
    ProgramStatus status_;
    Clock::time_point start_ = Clock::now();
    Clock::time_point turn_start_ = start_;

    view::Size output_{1, 1};
    double pointer_x_ = 0, pointer_y_ = 0;
    bool pointer_inside_ = false;
    view::PointerFollower follower_;
    bool pointer_hidden_ = false;
    std::deque<PendingButton> buttons_;
    int hold_polls_ = 0;
    bool news_ = false;  // the handlers gave something since the last poll

    int idle_polls_ = 0;
    std::optional<pc::ScreenWatch> watch_;
    bool frame_requested_ = false;

    bool ready_wanted_ = false;
    int ready_polls_ = 0;

    // The screen's pictures, one a blink phase, as the window keeps them.
    PhasePictures pictures_;
    bool scan_pending_ = false;  // the screen changed since the picture was brought up to date
    int phase_shown_ = -1;       // the blink phase of that picture
    const pc::Frame* picture_ = nullptr;
    // Where the picture differs from the canvas: the damage of each update since the last draw.
    std::vector<view::Rect> undrawn_;

    bool finished_ = false;
    bool run_again_ = false;
};

void Page::Attach(pc::Machine* machine) {
    machine_ = machine;
    status_ = {};
    finished_ = false;
    run_again_ = false;
    buttons_.clear();
    hold_polls_ = 0;
    idle_polls_ = 0;
    follower_ = {};
    pictures_ = {};
    scan_pending_ = true;
    phase_shown_ = -1;
    picture_ = nullptr;
    undrawn_.clear();
    turn_start_ = Clock::now();
    watch_.reset();
    if (machine == nullptr) return;
    watch_.emplace(*machine);
    UpdateScreen(Clock::now());
}

void Page::Poll(pc::Machine& machine) {
    bool news = news_;
    news_ = false;
    if (hold_polls_ > 0) {
        --hold_polls_;
        news = true;
    } else if (TakeButton(machine)) {
        news = true;
    }
    FollowPointer(machine);
    if (TakeScreenChange()) news = true;
    const Clock::time_point now = Clock::now();
    UpdateScreen(now);
    UpdatePointer(machine);

    const bool ready = ready_wanted_ && ReadyHolds(machine, news);
    if (ready) {
        ready_wanted_ = false;
        JsReady();
    }
    // The count goes on across a wait: a wake that brings nothing new (a blink edge) lets the
    // program wait again at its next poll, as the window does; input starts the count afresh.
    idle_polls_ = news ? 0 : std::min(idle_polls_ + 1, kIdlePolls);
    if (idle_polls_ >= kIdlePolls && !ready_wanted_) {
        JsWait(MsToBlinkEdge(now));
        turn_start_ = Clock::now();
    } else if (now - turn_start_ >= kTurnLength) {
        JsYield();
        turn_start_ = Clock::now();
    }
}

bool Page::TakeButton(pc::Machine& machine) {
    if (buttons_.empty()) return false;
    const PendingButton pending = buttons_.front();
    buttons_.pop_front();
    if (!options_.mouse) return false;
    FollowPointer(machine);  // the press happens where the pointer is
    machine.mouse().SetButton(pending.button, pending.down);
    hold_polls_ = kButtonHoldPolls;
    return true;
}

bool Page::TakeScreenChange() {
    if (!watch_) return false;
    const pc::ScreenChange change = watch_->Changed();
    if (!change.changed) return false;
    pictures_.ScreenChanged(change, pc::ScreenGeometryOf(*machine_));
    scan_pending_ = true;
    return true;
}

// The same rule as the headless wait: no key left unread, no button left to give, and the
// screen unchanged for a run of polls.
bool Page::ReadyHolds(const pc::Machine& machine, bool news) {
    if (news || machine.keyboard().waiting() > 0 || !buttons_.empty()) {
        ready_polls_ = 0;
        return false;
    }
    return ++ready_polls_ >= kReadyPolls;
}

void Page::FollowPointer(pc::Machine& machine) {
    if (!options_.mouse || finished_) return;
    const pc::ScreenGeometry screen = pc::ScreenGeometryOf(machine);
    const view::Size extent{screen.mouse_width, screen.mouse_height};
    const view::Rect dest =
        view::Letterbox(output_, {screen.width, screen.height}, options_.square_pixels);
    std::optional<std::pair<double, double>> pointer;
    if (pointer_inside_) pointer = std::make_pair(pointer_x_, pointer_y_);
    follower_.Follow(machine, dest, extent, pointer);
}

void Page::UpdatePointer(const pc::Machine& machine) {
    const bool hide = options_.mouse && !finished_ && machine.mouse().visible();
    if (hide != pointer_hidden_) {
        JsHidePointer(hide ? 1 : 0);
        pointer_hidden_ = hide;
    }
}

uint64_t Page::FrameAt(Clock::time_point now) const {
    const pc::DisplayMode& mode = machine_->adapter().mode;
    const auto fps = static_cast<uint64_t>(std::max(1, mode.frames_per_second));
    const auto elapsed =
        static_cast<uint64_t>(std::chrono::duration_cast<nanoseconds>(now - start_).count());
    return elapsed * fps / 1'000'000'000u;
}

pc::BlinkPhase Page::PhaseAt(Clock::time_point now) const {
    // Nothing blinks in graphics modes.
    if (machine_->adapter().mode.graphics) return {};
    return pc::BlinkPhase::AtFrame(FrameAt(now));
}

double Page::MsToBlinkEdge(Clock::time_point now) {
    const pc::DisplayMode& mode = machine_->adapter().mode;
    if (mode.graphics) return -1;
    // The cursor turns every 8 frames, the blinking attribute every 16: the phases come round in
    // 32 frames. A turn that changes nothing (the cursor hidden, no blinking text) wakes nothing.
    const uint64_t frame = FrameAt(now);
    const pc::BlinkPhase phase = pc::BlinkPhase::AtFrame(frame);
    uint64_t edge = (frame / 8 + 1) * 8;
    while (!pictures_.Differ(*machine_, phase, pc::BlinkPhase::AtFrame(edge))) {
        edge += 8;
        if (edge > frame + 32) return -1;
    }
    const auto fps = static_cast<uint64_t>(std::max(1, mode.frames_per_second));
    const uint64_t at_ns = (edge * 1'000'000'000u + fps - 1) / fps;  // inside frame `edge`
    const auto elapsed =
        static_cast<uint64_t>(std::chrono::duration_cast<nanoseconds>(now - start_).count());
    return static_cast<double>(at_ns - std::min(at_ns, elapsed)) / 1e6;
}

void Page::UpdateScreen(Clock::time_point now) {
    if (machine_ == nullptr || frame_requested_) return;
    BringPictureUpToDate(now);
    if (undrawn_.empty()) return;
    frame_requested_ = true;
    JsRequestFrame();
}

void Page::BringPictureUpToDate(Clock::time_point now) {
    const pc::BlinkPhase phase = PhaseAt(now);
    const int index = (phase.cursor_lit ? 2 : 0) + (phase.blink_visible ? 1 : 0);
    if (!scan_pending_ && index == phase_shown_) return;
    scan_pending_ = false;
    phase_shown_ = index;
    view::Damage damage;
    picture_ = &pictures_.Next(*machine_, phase, &damage);
    if (!damage.any) return;
    // Each update's parts: a pixel damaged twice is put twice, a cheap rarity (at most two
    // updates an animation frame).
    const std::vector<view::Rect> parts = damage.Rects();
    undrawn_.insert(undrawn_.end(), parts.begin(), parts.end());
}

const pc::Frame* Page::NextFrame(std::vector<view::Rect>& undrawn) {
    undrawn.clear();
    if (machine_ == nullptr) {
        frame_requested_ = false;
        return nullptr;
    }
    BringPictureUpToDate(Clock::now());
    frame_requested_ = false;
    undrawn.swap(undrawn_);
    return picture_;
}

view::Rect Page::dest() const {
    if (machine_ == nullptr) return {};
    const pc::ScreenGeometry screen = pc::ScreenGeometryOf(*machine_);
    return view::Letterbox(output_, {screen.width, screen.height}, options_.square_pixels);
}

view::Prescale Page::prescale() const {
    if (machine_ == nullptr) return {};
    const pc::ScreenGeometry screen = pc::ScreenGeometryOf(*machine_);
    return view::PrescaleFor({screen.width, screen.height}, dest());
}

bool Page::Key(std::string_view code, bool shift, bool ctrl, bool alt, bool caps, bool num) {
    news_ = true;
    const std::optional<PhysicalKey> key = PhysicalKeyForCode(code);
    if (machine_ == nullptr || !key) return false;
    if (finished_) {
        run_again_ = true;
        return true;
    }
    const std::optional<uint16_t> word = KeyForPress(*key, {shift, ctrl, alt, caps, num});
    if (!word) return false;
    machine_->keyboard().Push(*word);
    return true;
}

void Page::Pointer(double x, double y, bool inside) {
    pointer_x_ = x;
    pointer_y_ = y;
    pointer_inside_ = inside;
    follower_.PointerMoved();
    news_ = true;
}

void Page::Button(int button, bool down) {
    static constexpr pc::MouseDriver::Button kButtons[] = {
        pc::MouseDriver::kLeft, pc::MouseDriver::kMiddle, pc::MouseDriver::kRight};
    if (button < 0 || button > 2 || finished_) return;
    buttons_.push_back({kButtons[button], down});
    news_ = true;
}

void Page::Resize(int width, int height) {
    output_ = {std::max(1, width), std::max(1, height)};
    follower_.PointerMoved();
    news_ = true;
}

void Page::WantReady() {
    if (finished_) {
        JsReady();
        return;
    }
    ready_wanted_ = true;
    ready_polls_ = 0;
}

std::string Page::Dump(char what) const {
    if (machine_ == nullptr) return {};
    switch (what) {
        case 't':
            return TextDump(*machine_);
        case 'a':
            return AttrsDump(*machine_);
        default:
            return StateDump(*machine_, status_);
    }
}

std::vector<uint8_t> Page::Screenshot() const {
    if (machine_ == nullptr) return {};
    pc::Frame frame;
    pc::Scanout(*machine_, frame, pc::BlinkPhase{true, true});
    return PagePng(frame);
}

void Page::WaitAfterEnd(std::optional<int> exit_code) {
    finished_ = true;
    status_.ended = true;
    status_.exit_code = exit_code;
    UpdatePointer(*machine_);
    JsFinished(exit_code.value_or(0));
    if (ready_wanted_) {
        ready_wanted_ = false;
        JsReady();
    }
    while (!run_again_) {
        TakeScreenChange();
        const Clock::time_point now = Clock::now();
        UpdateScreen(now);
        JsWait(MsToBlinkEdge(now));
    }
}

std::unique_ptr<Page> g_page;
std::vector<uint8_t> g_png;
std::string g_dump;
std::vector<view::Rect> g_undrawn;
std::vector<int> g_frame_info;
std::array<int, 7> g_layout{};

std::variant<Options, std::string> PageOptions(const std::vector<std::string_view>& args) {
    auto parsed = ParseOptions(args);
    if (const auto* error = std::get_if<OptionError>(&parsed)) return error->message;
    const Options options = std::get<Options>(parsed);
    if (options.headless || options.terminal || options.help || options.version ||
        options.scale != 0 || options.fullscreen) {
        return std::string("the page takes only adapter, mono-colour, mouse=0 and square-pixels");
    }
    return options;
}

}  // namespace
}  // namespace front

// What page.js calls; each returns at once, the program's stack stays where it is.
extern "C" {

// Where page.js puts a key's KeyboardEvent.code for glyph_key.
EMSCRIPTEN_KEEPALIVE char* glyph_key_code() {
    static char code[32];
    return code;
}
// 1 when the program takes the key (the page then keeps it from the browser).
EMSCRIPTEN_KEEPALIVE int glyph_key(const char* code, int modifiers) {
    if (!front::g_page) return 0;
    return front::g_page->Key(code, modifiers & 1, modifiers & 2, modifiers & 4, modifiers & 8,
                              modifiers & 16)
               ? 1
               : 0;
}
EMSCRIPTEN_KEEPALIVE void glyph_pointer(double x, double y, int inside) {
    if (front::g_page) front::g_page->Pointer(x, y, inside != 0);
}
EMSCRIPTEN_KEEPALIVE void glyph_button(int button, int down) {
    if (front::g_page) front::g_page->Button(button, down != 0);
}
EMSCRIPTEN_KEEPALIVE void glyph_resize(int width, int height) {
    if (front::g_page) front::g_page->Resize(width, height);
}
EMSCRIPTEN_KEEPALIVE void glyph_want_ready() {
    if (front::g_page) front::g_page->WantReady();
}
EMSCRIPTEN_KEEPALIVE void glyph_run_again() {
    if (front::g_page) front::g_page->RunAgain();
}
// The picture for this animation frame: pixels, width, height, the number of rectangles to put
// (0: nothing changed), then each as x, y, width, height; null when there is none.
EMSCRIPTEN_KEEPALIVE const int* glyph_frame() {
    if (!front::g_page) return nullptr;
    const pc::Frame* frame = front::g_page->NextFrame(front::g_undrawn);
    if (frame == nullptr) return nullptr;
    std::vector<int>& info = front::g_frame_info;
    info = {static_cast<int>(reinterpret_cast<uintptr_t>(frame->pixels.data())), frame->width,
            frame->height, static_cast<int>(front::g_undrawn.size())};
    for (const front::view::Rect& r : front::g_undrawn) {
        info.insert(info.end(), {r.x, r.y, r.width, r.height});
    }
    return info.data();
}
// Where the picture goes in the page's output pixels: x, y, width, height, then the whole
// factors it is drawn at before the browser's smooth resize (1, 1 when none is needed).
EMSCRIPTEN_KEEPALIVE const int* glyph_layout() {
    if (!front::g_page) return nullptr;
    const front::view::Rect dest = front::g_page->dest();
    const front::view::Prescale pre = front::g_page->prescale();
    front::g_layout = {dest.x, dest.y, dest.width, dest.height, pre.x, pre.y, pre.smooth};
    return front::g_layout.data();
}
// 's': state, 't': text, 'a': attributes; a string that stays until the next call.
EMSCRIPTEN_KEEPALIVE const char* glyph_dump(int what) {
    front::g_dump = front::g_page ? front::g_page->Dump(static_cast<char>(what)) : std::string();
    return front::g_dump.c_str();
}
EMSCRIPTEN_KEEPALIVE const uint8_t* glyph_screenshot() {
    front::g_png = front::g_page ? front::g_page->Screenshot() : std::vector<uint8_t>();
    return front::g_png.data();
}
EMSCRIPTEN_KEEPALIVE int glyph_screenshot_size() {
    return static_cast<int>(front::g_png.size());
}

}  // extern "C"

namespace front {

int RunPage(const std::vector<std::string_view>& args, pc::ProgramEntry entry) {
    auto parsed = PageOptions(args);
    if (const auto* message = std::get_if<std::string>(&parsed)) {
        JsFailed(message->c_str());
        return kPageUsage;
    }
    const Options options = std::get<Options>(parsed);
    g_page = std::make_unique<Page>(options);
    for (;;) {
        pc::Machine machine(MachineOptions(options));
        machine.SetHost(g_page.get());
        g_page->Attach(&machine);
        JsStarted();
        const pc::ProgramOutcome outcome = pc::RunProgram(machine, entry);
        g_page->WaitAfterEnd(outcome.exit_code);
        machine.SetHost(nullptr);
        g_page->Attach(nullptr);
    }
}

}  // namespace front
