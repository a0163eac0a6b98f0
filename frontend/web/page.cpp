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
#include <utility>
#include <variant>
#include <vector>

#include "frontend/common/dumps.h"
#include "frontend/common/glyph_export.h"
#include "frontend/common/keys.h"
#include "frontend/common/options.h"
#include "frontend/common/screens.h"
#include "frontend/common/spot_facts.h"
#include "frontend/session/pointer_follower.h"
#include "frontend/session/scaler.h"
#include "frontend/session/session.h"
#include "frontend/session/signals.h"
#include "frontend/session/view.h"
#include "frontend/web/page_png.h"
#include "frontend/web/web_keys.h"
#include "platform/host/machine_handle.h"
#include "platform/host/program.h"
#include "platform/host/scanout.h"
#include "platform/host/screen.h"

namespace front {
namespace {

using Clock = Session::Clock;
using std::chrono::milliseconds;

// The longest the busy program keeps the browser from its events and frames.
constexpr milliseconds kTurnLength{8};
// The clock is read once in so many polls to end a busy turn: a read costs a call into the
// page's script, and polls come every few microseconds.
constexpr int kPollsPerClockRead = 16;

// The page's handlers give it input between two turns, and the browser's animation frames pace
// the pictures; while the program waits, the page sleeps until input or the next blink edge.
Session::Settings PagePace() {
    Session::Settings settings;
    settings.input_interval = std::chrono::nanoseconds(0);
    settings.refresh_interval = std::chrono::nanoseconds(0);
    settings.longest_sleep = std::nullopt;
    settings.pass_quiet_polls = true;
    return settings;
}

// The page's side, in page.js.
EM_ASYNC_JS(void, JsYield, (), { await Module.page.yieldTurn(); });
EM_ASYNC_JS(void, JsWait, (double ms), { await Module.page.waitForInput(ms); });
EM_ASYNC_JS(void, JsWaitForFrame, (), { await Module.page.waitForFrame(); });
EM_JS(void, JsRequestFrame, (), { Module.page.requestFrame(); });
EM_JS(void, JsMouseShown, (int shown), { Module.page.mouseShown(shown); });
EM_JS(void, JsPaused, (int paused), { Module.page.paused(paused); });
EM_JS(void, JsScreenChanged, (), { Module.page.screenChanged(); });
EM_JS(void, JsReady, (), { Module.page.readyReached(); });
EM_JS(void, JsStarted, (), { Module.page.started(); });
EM_JS(void, JsFinished, (int code), { Module.page.finished(code); });
EM_JS(void, JsFailed, (const char* message), { Module.page.failed(UTF8ToString(message)); });
EM_JS(void, JsAddress, (const char* adapter, const char* phosphor, const char* screen), {
    Module.page.address(UTF8ToString(adapter), UTF8ToString(phosphor), UTF8ToString(screen));
});

struct PendingButton {
    pc::MouseButton button;
    bool down;
};

// The page as a driver of the session: its canvas, its handlers' input, the browser's turn.
class Page final : public SessionDriver {
  public:
    explicit Page(const Options& options) : options_(options), session_(*this, PagePace()) {}

    Session& session() { return session_; }
    // A run of the program on `machine` begins (nullptr: none).
    void Attach(pc::MachineHandle* machine);

    // The browser gets its turn here while the program is busy: input comes only then.
    bool TakeInput() override;
    void Polled() override;
    // Asks for an animation frame, which draws the picture.
    bool Show(const Showing& showing) override;
    void Wait(Clock::time_point until, bool input) override;
    // The page runs the program again and again; it never ends, but a run ends at "Restart".
    std::optional<int> Ended() const override {
        return restart_ ? std::optional<int>(0) : std::nullopt;
    }
    // The final screen stays, blinking, until a key or "Restart".
    void Finished(std::optional<int> exit_code) override;
    void Settled() override { JsReady(); }
    // The page's address says the adapter and the screen.
    void MachineChanged() override;
    void ScreenReached(size_t screen) override;

    // From the page's handlers, while the program is between two turns.
    bool Key(std::string_view code, bool shift, bool ctrl, bool alt, bool caps, bool num);
    void Pointer(double x, double y, bool inside);
    void Button(int button, bool down);
    // A printable character from the soft keyboard's text field, typed as its key.
    bool Type(char c);
    void Resize(int width, int height);
    void WantReady();
    // Ends this run, whatever it is doing, and starts the next.
    void Restart();
    void TogglePause();
    // The page's script button: starts recording, or stops and gives the script.
    std::string ToggleScript();
    void SwitchAdapter(std::string_view name);
    // The machine of the next run: the adapter switched to stays.
    const pc::MachineSettings& settings() const { return settings_; }
    // The picture to draw in this animation frame and the rectangles of it the canvas lacks
    // (none: nothing to draw); null when there is none.
    const pc::Frame* NextFrame(std::vector<view::Rect>& undrawn);
    view::Rect dest() const;
    view::Prescale prescale() const;
    std::string Dump(char what) const;
    std::vector<uint8_t> Screenshot() const;
    // The inspector's facts for the cell or pixel under the pointer where it is over the picture,
    // else under the program's mouse: 'j' as JSON, 'a' the panel's lines above the glyph, 'g'
    // the glyph's, 'b' those below it, each line ending in LF.
    std::string Inspection(char part) const;
    // The glyphs loaded now in `format`.
    std::string Glyphs(GlyphFormat format) const;

  private:
    void FollowPointer();
    void UpdatePointer();
    // A key for the program; after its end, any key closes the final screen.
    bool Press(uint16_t word);
    // Brings the picture up to date for `phase` from the session's blink pictures when the screen
    // changed or the blink turned since, keeping what that damaged for the next animation frame.
    void BringPictureUpToDate(pc::BlinkPhase phase);
    // With ?crt: the picture drawn at its size on the page through the shared scaler, which draws
    // the look; `undrawn` becomes the page pixels that its picture rectangles change.
    const pc::Frame* ShownWithCrt(std::vector<view::Rect>& undrawn);

    const Options& options_;
    Session session_;
    pc::MachineSettings settings_ = MachineOptions(options_);
    pc::MachineHandle* machine_ = nullptr;
    ProgramStatus status_;
    Clock::time_point turn_start_ = Session::Now();
    int polls_unclocked_ = 0;  // polls since the clock was read

    view::Size output_{1, 1};
    double pointer_x_ = 0, pointer_y_ = 0;
    bool pointer_inside_ = false;
    view::PointerFollower follower_;
    bool mouse_shown_ = false;
    bool restart_ = false;
    std::deque<PendingButton> buttons_;
    bool news_ = false;  // the handlers gave something since the last poll

    bool frame_requested_ = false;
    bool first_picture_ = true;  // the run has asked for no picture yet
    bool scan_pending_ = false;  // the screen changed since the picture was brought up to date
    int phase_shown_ = -1;       // the blink phase of that picture
    const pc::Frame* picture_ = nullptr;
    // Where the picture differs from the canvas: the damage of each update since the last draw.
    std::vector<view::Rect> undrawn_;
    view::Scaler scaler_;  // ?crt
    pc::Frame shown_;      // ?crt: the picture as the page shows it
};

void Page::Attach(pc::MachineHandle* machine) {
    machine_ = machine;
    status_ = {};
    buttons_.clear();
    follower_ = {};
    scan_pending_ = true;
    phase_shown_ = -1;
    picture_ = nullptr;
    undrawn_.clear();
    restart_ = false;
    first_picture_ = true;
    turn_start_ = Session::Now();
}

bool Page::TakeInput() {
    // A run's first picture comes before the rest of its start: the page shows it at the next
    // animation frame, not after the program first waits.
    if (first_picture_ && frame_requested_) {
        first_picture_ = false;
        JsWaitForFrame();
        turn_start_ = Session::Now();
    } else if (++polls_unclocked_ >= kPollsPerClockRead) {
        polls_unclocked_ = 0;
        if (Session::Now() - turn_start_ >= kTurnLength) {
            JsYield();
            turn_start_ = Session::Now();
        }
    }
    bool news = std::exchange(news_, false);
    // One button change a turn of the session's: the program sees each.
    if (!buttons_.empty()) {
        const PendingButton pending = buttons_.front();
        buttons_.pop_front();
        if (options_.mouse) {
            FollowPointer();  // the press happens where the pointer is
            session_.Button(pending.button, pending.down);
            news = true;
        }
    }
    return news;
}

void Page::Polled() {
    FollowPointer();
    UpdatePointer();
}

// With an animation frame asked for already, that frame brings the picture up to date: at most
// one picture an animation frame.
bool Page::Show(const Showing& showing) {
    if (showing.changed || showing.redraw) scan_pending_ = true;
    if (showing.changed) JsScreenChanged();
    if (frame_requested_) return true;
    BringPictureUpToDate(showing.phase);
    if (undrawn_.empty()) return false;
    frame_requested_ = true;
    JsRequestFrame();
    return true;
}

void Page::BringPictureUpToDate(pc::BlinkPhase phase) {
    const int index = (phase.cursor_lit ? 2 : 0) + (phase.blink_visible ? 1 : 0);
    if (!scan_pending_ && index == phase_shown_) return;
    scan_pending_ = false;
    phase_shown_ = index;
    view::Damage damage;
    picture_ = &session_.pictures().Next(machine_->machine(), phase, &damage);
    if (!damage.any) return;
    // Each update's parts: a pixel damaged twice is put twice, a cheap rarity (at most two
    // updates an animation frame).
    const std::vector<view::Rect> parts = damage.Rects();
    undrawn_.insert(undrawn_.end(), parts.begin(), parts.end());
}

void Page::Wait(Clock::time_point until, bool) {
    JsWait(MillisecondsUntil(until));
    turn_start_ = Session::Now();
}

void Page::FollowPointer() {
    if (!options_.mouse || session_.finished()) return;
    const pc::ScreenGeometry screen = machine_->geometry();
    const view::Size extent{screen.mouse_width, screen.mouse_height};
    const view::Rect dest =
        view::Letterbox(output_, {screen.width, screen.height}, options_.square_pixels);
    std::optional<std::pair<double, double>> pointer;
    if (pointer_inside_) pointer = std::make_pair(pointer_x_, pointer_y_);
    follower_.Follow(session_, dest, extent, pointer);
}

void Page::UpdatePointer() {
    const bool shown = options_.mouse && !session_.finished() && machine_->mouse().visible;
    if (shown != mouse_shown_) {
        JsMouseShown(shown ? 1 : 0);
        mouse_shown_ = shown;
    }
}

const pc::Frame* Page::NextFrame(std::vector<view::Rect>& undrawn) {
    undrawn.clear();
    frame_requested_ = false;
    if (machine_ == nullptr) return nullptr;
    BringPictureUpToDate(session_.PhaseAt(Session::Now()));
    undrawn.swap(undrawn_);
    if (options_.crt && picture_ != nullptr) return ShownWithCrt(undrawn);
    return picture_;
}

const pc::Frame* Page::ShownWithCrt(std::vector<view::Rect>& undrawn) {
    const view::Rect to = dest();
    const bool whole = shown_.width != to.width || shown_.height != to.height;
    scaler_.Prepare(picture_->width, picture_->height, to.width, to.height,
                    view::CrtLookFor(true, machine_->settings().adapter));
    if (whole) {
        shown_.width = to.width;
        shown_.height = to.height;
        shown_.pixels.assign(static_cast<size_t>(to.width) * to.height, 0);
        undrawn = {{0, 0, picture_->width, picture_->height}};
    }
    // The frame's pixels are bytes R, G, B, A in memory, as the canvas takes them.
    constexpr view::PixelLayout kCanvas{0, 8, 16, 0xFF000000u};
    for (view::Rect& part : undrawn) {
        part = whole ? view::Rect{0, 0, to.width, to.height} : scaler_.Affected(part);
        scaler_.Draw(*picture_, part, kCanvas, shown_.pixels.data(), shown_.width);
    }
    return &shown_;
}

view::Rect Page::dest() const {
    if (machine_ == nullptr) return {};
    const pc::ScreenGeometry screen = machine_->geometry();
    return view::Letterbox(output_, {screen.width, screen.height}, options_.square_pixels);
}

view::Prescale Page::prescale() const {
    if (machine_ == nullptr || options_.crt) return {};  // ?crt: drawn at the page's size
    const pc::ScreenGeometry screen = machine_->geometry();
    return view::PrescaleFor({screen.width, screen.height}, dest());
}

bool Page::Key(std::string_view code, bool shift, bool ctrl, bool alt, bool caps, bool num) {
    news_ = true;
    const std::optional<PhysicalKey> key = PhysicalKeyForCode(code);
    if (machine_ == nullptr || !key) return false;
    const std::optional<uint16_t> word = KeyForPress(*key, {shift, ctrl, alt, caps, num});
    return word && Press(*word);
}

bool Page::Type(char c) {
    news_ = true;
    const std::optional<uint16_t> word = KeyForChar(c);
    return machine_ != nullptr && word && Press(*word);
}

bool Page::Press(uint16_t word) {
    if (session_.finished()) {
        session_.CloseFinalScreen();
    } else {
        session_.PushKey(word);
    }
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
    static constexpr pc::MouseButton kButtons[] = {pc::MouseButton::kLeft, pc::MouseButton::kMiddle,
                                                   pc::MouseButton::kRight};
    if (button < 0 || button > 2 || machine_ == nullptr || session_.finished()) return;
    buttons_.push_back({kButtons[button], down});
    news_ = true;
}

void Page::Resize(int width, int height) {
    output_ = {std::max(1, width), std::max(1, height)};
    follower_.PointerMoved();
    news_ = true;
}

void Page::WantReady() {
    if (machine_ != nullptr) session_.WatchSettle();
}

void Page::Restart() {
    restart_ = machine_ != nullptr;
    news_ = true;
}

void Page::TogglePause() {
    if (machine_ == nullptr || session_.finished()) return;
    session_.TogglePause();
    news_ = true;
    JsPaused(session_.paused() ? 1 : 0);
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
    pc::Scanout(machine_->machine(), frame, pc::BlinkPhase{true, true});
    return PagePng(frame);
}

std::string Page::Inspection(char part) const {
    if (machine_ == nullptr) return {};
    const pc::ScreenGeometry screen = machine_->geometry();
    const view::Rect rect = dest();
    PicturePoint point = PointOfMouse(*machine_);
    if (const std::optional<view::Point> pixel =
            view::PixelUnderPointer(pointer_x_, pointer_y_, rect, {screen.width, screen.height});
        pointer_inside_ && pixel) {
        point = {pixel->x, pixel->y};
    }
    const front::Inspection facts = Inspect(*machine_, point.x, point.y);
    if (part == 'j') return InspectionJson(facts);
    const PanelText text = InspectionText(facts);
    std::vector<std::string> lines = part == 'a' ? text.above : text.below;
    if (part == 'g') lines = CellGlyphLines(facts);
    std::string out;
    for (const std::string& line : lines) out += line + "\n";
    return out;
}

std::string Page::Glyphs(GlyphFormat format) const {
    if (machine_ == nullptr) return {};
    return EncodeGlyphs(LoadedGlyphs(*machine_), format,
                        [](const pc::Frame& sheet) {
                            const std::vector<uint8_t> png = PagePng(sheet);
                            return std::optional<std::string>(std::string(png.begin(), png.end()));
                        })
        .value_or(std::string());
}

void Page::MachineChanged() {
    settings_ = session_.machine().settings();
    Attach(&session_.machine());
    ScreenReached(session_.screen().value_or(0));
}

void Page::ScreenReached(size_t screen) {
    const std::string adapter(pc::AdapterProfileName(settings_.adapter));
    const std::string name(DemoScreens()[screen].name);
    const std::string phosphor(PhosphorName(settings_));
    JsAddress(adapter.c_str(), phosphor.c_str(), name.c_str());
}

std::string Page::ToggleScript() {
    if (machine_ == nullptr) return {};
    if (session_.scripting()) return session_.StopScript("page");
    session_.StartScript();
    return {};
}

void Page::SwitchAdapter(std::string_view name) {
    const std::optional<pc::AdapterProfile> adapter = pc::ParseAdapterProfile(name);
    if (machine_ == nullptr || !adapter || !ShowsDemo(*adapter)) return;
    pc::MachineSettings settings = settings_;
    settings.adapter = *adapter;
    session_.SwitchMachine(settings);
}

void Page::Finished(std::optional<int> exit_code) {
    status_.ended = true;
    status_.exit_code = exit_code;
    UpdatePointer();
    JsFinished(exit_code.value_or(0));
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
        return std::string(
            "the page takes only adapter, mono-colour, mouse=0, square-pixels and crt");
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
// A character typed into the soft keyboard's field; 1 when it is a key of the program's.
EMSCRIPTEN_KEEPALIVE int glyph_type(int c) {
    if (!front::g_page || c < 32 || c > 126) return 0;
    return front::g_page->Type(static_cast<char>(c)) ? 1 : 0;
}
EMSCRIPTEN_KEEPALIVE void glyph_restart() {
    if (front::g_page) front::g_page->Restart();
}
EMSCRIPTEN_KEEPALIVE void glyph_pause() {
    if (front::g_page) front::g_page->TogglePause();
}
// Starts recording the session as a script (""), or stops and gives it; the string stays until
// the next call.
EMSCRIPTEN_KEEPALIVE const char* glyph_script() {
    front::g_dump = front::g_page ? front::g_page->ToggleScript() : std::string();
    return front::g_dump.c_str();
}
// The program afresh on the adapter `name` (one the demo runs on), at the same screen.
EMSCRIPTEN_KEEPALIVE void glyph_switch(const char* name) {
    if (front::g_page) front::g_page->SwitchAdapter(name);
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
// The inspector's facts: `part` as Page::Inspection takes it.
EMSCRIPTEN_KEEPALIVE const char* glyph_inspect(int part) {
    front::g_dump =
        front::g_page ? front::g_page->Inspection(static_cast<char>(part)) : std::string();
    return front::g_dump.c_str();
}
// The glyphs in format 0 (PNG), 1 (PSF2), 2 (BDF) or 3 (asm): their bytes, then their size.
EMSCRIPTEN_KEEPALIVE const uint8_t* glyph_glyphs(int format) {
    const auto chosen = static_cast<front::GlyphFormat>(std::clamp(format, 0, 3));
    const std::string bytes = front::g_page ? front::g_page->Glyphs(chosen) : std::string();
    front::g_png.assign(bytes.begin(), bytes.end());
    return front::g_png.data();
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
    g_page->session().StartWith(StartWalk(options));
    for (;;) {
        pc::MachineHandle machine(g_page->settings());
        g_page->Attach(&machine);
        JsStarted();
        g_page->session().Run(machine, entry);
        g_page->Attach(nullptr);
    }
}

}  // namespace front
