#include "frontend/window/window.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "driver/driver.h"
#include "frontend/headless/png.h"
#include "frontend/window/host_keys.h"
#include "frontend/window/view.h"
#include "platform/frame.h"
#include "platform/host.h"
#include "platform/machine.h"
#include "platform/program.h"
#include "platform/scanout.h"

namespace front {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;

constexpr const char* kPrefix = "glyphdemo: ";
constexpr const char* kTitle = "glyphdemo";
constexpr const char* kFinishedTitle = "glyphdemo - the program has finished (any key closes)";

// Polls in a row that bring nothing new (no host event, no change on screen) before the window
// lets the process sleep: a waiting program polls millions of times a second, a busy one only
// between its steps.
constexpr int kIdlePolls = 64;
// After a mouse button changes, the program gets this many polls to see it before the next
// host event is taken, so that a quick click is never lost between two polls.
constexpr int kButtonHoldPolls = 4;
// The longest sleep, so that a signal is seen soon even with no event and nothing blinking.
constexpr milliseconds kLongestSleep{100};
// How often host events are taken while the program is busy and not sleeping.
constexpr milliseconds kPumpInterval{1};

volatile std::sig_atomic_t g_signal = 0;
extern "C" void OnSignal(int number) {
    g_signal = number;
}

class SignalHandlers {
  public:
    SignalHandlers() {
        g_signal = 0;
        struct sigaction action {};
        action.sa_handler = OnSignal;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &old_int_);
        sigaction(SIGTERM, &action, &old_term_);
    }
    ~SignalHandlers() {
        sigaction(SIGINT, &old_int_, nullptr);
        sigaction(SIGTERM, &old_term_, nullptr);
    }
    SignalHandlers(const SignalHandlers&) = delete;
    SignalHandlers& operator=(const SignalHandlers&) = delete;

  private:
    struct sigaction old_int_ {};
    struct sigaction old_term_ {};
};

bool IsModifierOrLock(SDL_Scancode scancode) {
    switch (scancode) {
        case SDL_SCANCODE_LSHIFT:
        case SDL_SCANCODE_RSHIFT:
        case SDL_SCANCODE_LCTRL:
        case SDL_SCANCODE_RCTRL:
        case SDL_SCANCODE_LALT:
        case SDL_SCANCODE_RALT:
        case SDL_SCANCODE_LGUI:
        case SDL_SCANCODE_RGUI:
        case SDL_SCANCODE_MODE:
        case SDL_SCANCODE_CAPSLOCK:
        case SDL_SCANCODE_NUMLOCKCLEAR:
        case SDL_SCANCODE_SCROLLLOCK:
            return true;
        default:
            return false;
    }
}

view::Size ImageSize(const pc::DisplayMode& mode) {
    return {mode.width, mode.height};
}

// A name in the current folder that no file has yet: glyphdemo-YYYYMMDD-HHMMSS[-N].png.
std::filesystem::path ScreenshotPath() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::error_code ignored;
    std::filesystem::path path;
    for (int n = 0; n < 1000; ++n) {
        char name[64];
        if (n == 0) {
            std::snprintf(name, sizeof name, "glyphdemo-%s.png", stamp);
        } else {
            std::snprintf(name, sizeof name, "glyphdemo-%s-%d.png", stamp, n);
        }
        path = std::filesystem::absolute(name, ignored);
        if (!std::filesystem::exists(path, ignored)) break;
    }
    return path;
}

class Window : public pc::Host {
  public:
    explicit Window(const Options& options) : options_(options) {}
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Creates the window at the size for `mode`; false with a message on stderr.
    bool Open(const pc::DisplayMode& mode);
    void Poll(pc::Machine& machine) override;
    // The program has ended: shows the final screen until a key or the window's close.
    int WaitAfterEnd(pc::Machine& machine, int exit_code);

    bool closed() const { return closed_; }

  private:
    // Takes host events; false when there was none.
    bool PumpEvents(pc::Machine& machine);
    // Returns true when the event changed what the program sees.
    bool HandleEvent(pc::Machine& machine, const SDL_Event& event);
    void HandleKey(pc::Machine& machine, const SDL_KeyboardEvent& key);
    // Keeps the emulated mouse under the host pointer.
    void FollowPointer(pc::Machine& machine);
    void UpdatePointerVisibility(const pc::Machine& machine);
    // Scans out and presents when the picture may have changed and a frame is due.
    void UpdateScreen(const pc::Machine& machine, Clock::time_point now);
    void Present();
    void Sleep(pc::Machine& machine, Clock::time_point now);
    Clock::time_point NextBlinkEdge(const pc::Machine& machine, Clock::time_point now) const;
    pc::BlinkPhase PhaseAt(const pc::DisplayMode& mode, Clock::time_point now) const;
    void ReadGeometry();
    void ToggleFullscreen();
    void Screenshot(const pc::Machine& machine);

    const Options& options_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;    // the picture, one texel a pixel
    SDL_Texture* prescaled_ = nullptr;  // the picture blown up by whole factors (sharp bilinear)
    view::Size texture_size_;
    view::Size prescaled_size_;
    bool render_targets_ = false;
    int max_texture_ = 4096;

    view::Size window_size_;  // in the window system's units
    view::Size output_size_;  // in pixels (larger on high-DPI displays)
    nanoseconds refresh_interval_{16'666'667};

    Clock::time_point start_ = Clock::now();
    Clock::time_point next_present_ = start_;
    Clock::time_point next_pump_ = start_;
    pc::Frame scanned_;  // the newest scanout
    pc::Frame shown_;    // what the texture holds
    uint64_t scanned_generation_ = 0;
    pc::BlinkPhase scanned_phase_;
    bool have_scan_ = false;
    bool scan_pending_ = true;  // the picture may differ from the last scanout
    bool redraw_ = true;        // the window needs the texture drawn again (exposed, resized)

    int idle_polls_ = 0;
    int hold_polls_ = 0;
    uint64_t last_generation_ = 0;

    // The host pointer, in window units, while it is over the window.
    bool pointer_in_window_ = false;
    int pointer_x_ = 0, pointer_y_ = 0;
    bool pointer_moved_ = false;
    std::optional<view::Point> last_driver_;  // where the driver was after our last move
    view::Size last_extent_;
    view::Rect last_dest_;
    bool host_pointer_hidden_ = false;

    bool closed_ = false;
    bool finished_ = false;
    bool key_after_end_ = false;
};

Window::~Window() {
    if (prescaled_ != nullptr) SDL_DestroyTexture(prescaled_);
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
}

bool Window::Open(const pc::DisplayMode& mode) {
    const view::Size base = view::BaseSize(ImageSize(mode), options_.square_pixels);
    int scale = options_.scale;
    if (scale <= 0) {
        SDL_Rect usable{0, 0, base.width, base.height};
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
        scale = view::FittingScale(base, {usable.w, usable.h}, kMaxScale);
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               base.width * scale, base.height * scale, flags);
    if (window_ == nullptr) {
        std::fprintf(stderr, "%scannot open a window: %s\n", kPrefix, SDL_GetError());
        return false;
    }
    SDL_SetWindowMinimumSize(window_, std::max(1, base.width / 4), std::max(1, base.height / 4));

    renderer_ = SDL_CreateRenderer(
        window_, -1,
        SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
    if (renderer_ == nullptr) {
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (renderer_ == nullptr) {
        std::fprintf(stderr, "%scannot draw in the window: %s\n", kPrefix, SDL_GetError());
        return false;
    }
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) == 0) {
        render_targets_ = (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
        if (info.max_texture_width > 0 && info.max_texture_height > 0) {
            max_texture_ = std::min(info.max_texture_width, info.max_texture_height);
        }
    }
    SDL_DisplayMode display{};
    if (SDL_GetWindowDisplayMode(window_, &display) == 0 && display.refresh_rate > 0) {
        refresh_interval_ = nanoseconds(1'000'000'000 / display.refresh_rate);
    }
    ReadGeometry();
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderPresent(renderer_);
    return true;
}

void Window::ReadGeometry() {
    SDL_GetWindowSize(window_, &window_size_.width, &window_size_.height);
    if (SDL_GetRendererOutputSize(renderer_, &output_size_.width, &output_size_.height) != 0) {
        output_size_ = window_size_;
    }
}

void Window::Poll(pc::Machine& machine) {
    if (g_signal != 0 || closed_) {
        machine.Stop();
        return;
    }
    const Clock::time_point now = Clock::now();
    bool news = false;
    if (hold_polls_ > 0) {
        --hold_polls_;
        news = true;
    } else if (now >= next_pump_) {
        next_pump_ = now + kPumpInterval;
        news = PumpEvents(machine);
    }
    FollowPointer(machine);
    if (closed_) {
        machine.Stop();
        return;
    }

    const uint64_t generation = machine.display_generation();
    if (generation != last_generation_) {
        last_generation_ = generation;
        scan_pending_ = true;
        news = true;
    }
    UpdateScreen(machine, Clock::now());
    UpdatePointerVisibility(machine);

    idle_polls_ = news ? 0 : idle_polls_ + 1;
    if (idle_polls_ >= kIdlePolls) Sleep(machine, Clock::now());
}

bool Window::PumpEvents(pc::Machine& machine) {
    bool any = false;
    SDL_Event event;
    while (hold_polls_ == 0 && SDL_PollEvent(&event) != 0) {
        any = true;
        HandleEvent(machine, event);
    }
    return any;
}

bool Window::HandleEvent(pc::Machine& machine, const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            closed_ = true;
            return true;
        case SDL_KEYDOWN:
            HandleKey(machine, event.key);
            return true;
        case SDL_MOUSEMOTION:
            pointer_in_window_ = true;
            pointer_x_ = event.motion.x;
            pointer_y_ = event.motion.y;
            pointer_moved_ = true;
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            pointer_x_ = event.button.x;
            pointer_y_ = event.button.y;
            pointer_moved_ = true;
            if (!options_.mouse || finished_) return true;
            std::optional<pc::MouseDriver::Button> button;
            if (event.button.button == SDL_BUTTON_LEFT) button = pc::MouseDriver::kLeft;
            if (event.button.button == SDL_BUTTON_RIGHT) button = pc::MouseDriver::kRight;
            if (event.button.button == SDL_BUTTON_MIDDLE) button = pc::MouseDriver::kMiddle;
            if (!button) return true;
            FollowPointer(machine);  // the press happens where the pointer is
            machine.mouse().SetButton(*button, event.type == SDL_MOUSEBUTTONDOWN);
            hold_polls_ = kButtonHoldPolls;
            return true;
        }
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_ENTER:
                    pointer_in_window_ = true;
                    break;
                case SDL_WINDOWEVENT_LEAVE:
                    pointer_in_window_ = false;
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                    ReadGeometry();
                    pointer_moved_ = true;
                    redraw_ = true;
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_RESTORED:
                    redraw_ = true;
                    break;
                case SDL_WINDOWEVENT_CLOSE:
                    closed_ = true;
                    break;
                default:
                    break;
            }
            return true;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            redraw_ = true;
            return true;
        default:
            return false;
    }
}

void Window::HandleKey(pc::Machine& machine, const SDL_KeyboardEvent& key) {
    const SDL_Scancode scancode = key.keysym.scancode;
    const uint16_t modifiers = key.keysym.mod;
    if (IsFullscreenToggle(scancode, modifiers)) {
        if (key.repeat == 0) ToggleFullscreen();
        return;
    }
    if (IsScreenshotKey(scancode, modifiers)) {
        if (key.repeat == 0) Screenshot(machine);
        return;
    }
    if (finished_) {
        if (key.repeat == 0 && !IsModifierOrLock(scancode)) key_after_end_ = true;
        return;
    }
    // Held keys repeat as the keyboard's typematic would.
    if (const std::optional<uint16_t> word = BiosKeyFor(scancode, modifiers)) {
        machine.keyboard().Push(*word);
    }
}

void Window::FollowPointer(pc::Machine& machine) {
    if (!options_.mouse || finished_) return;
    const pc::DisplayMode& mode = machine.adapter().mode;
    const view::Size extent = view::DriverExtent(mode);
    const view::Rect dest = view::Letterbox(output_size_, ImageSize(mode), options_.square_pixels);
    pc::MouseDriver& mouse = machine.mouse();
    const view::Point driver{mouse.x(), mouse.y()};
    // Move when the pointer moved, when the picture or the mode changed under it, and when the
    // driver went elsewhere on its own (a reset or a mode set centres it).
    const bool moved_elsewhere = last_driver_ && driver != *last_driver_;
    if (!pointer_moved_ && extent == last_extent_ && dest == last_dest_ && !moved_elsewhere) return;
    last_extent_ = extent;
    last_dest_ = dest;
    if (!pointer_in_window_ || window_size_.width <= 0 || window_size_.height <= 0) {
        last_driver_ = driver;
        pointer_moved_ = false;
        return;
    }
    pointer_moved_ = false;
    // The pointer's hot spot is the pixel it is on: map its centre.
    const double x = (pointer_x_ + 0.5) * output_size_.width / window_size_.width;
    const double y = (pointer_y_ + 0.5) * output_size_.height / window_size_.height;
    const view::Point target = view::PointerToDriver(x, y, dest, extent);
    if (target != driver) mouse.MoveTo(machine, target.x, target.y);
    last_driver_ = view::Point{mouse.x(), mouse.y()};
}

void Window::UpdatePointerVisibility(const pc::Machine& machine) {
    bool hide = false;
    if (options_.mouse && !finished_ && pointer_in_window_ && machine.mouse().visible()) {
        const view::Rect dest = view::Letterbox(output_size_, ImageSize(machine.adapter().mode),
                                                options_.square_pixels);
        const double x = (pointer_x_ + 0.5) * output_size_.width / std::max(1, window_size_.width);
        const double y =
            (pointer_y_ + 0.5) * output_size_.height / std::max(1, window_size_.height);
        hide = x >= dest.x && x < dest.x + dest.width && y >= dest.y && y < dest.y + dest.height;
    }
    if (hide != host_pointer_hidden_) {
        SDL_ShowCursor(hide ? SDL_DISABLE : SDL_ENABLE);
        host_pointer_hidden_ = hide;
    }
}

pc::BlinkPhase Window::PhaseAt(const pc::DisplayMode& mode, Clock::time_point now) const {
    // Nothing blinks in graphics modes: one phase keeps the scanout from running for nothing.
    if (mode.graphics) return {};
    const int fps = std::max(1, mode.frames_per_second);
    const auto elapsed = std::chrono::duration_cast<nanoseconds>(now - start_).count();
    return pc::BlinkPhase::AtFrame(static_cast<uint64_t>(elapsed) * static_cast<uint64_t>(fps) /
                                   1'000'000'000u);
}

Clock::time_point Window::NextBlinkEdge(const pc::Machine& machine, Clock::time_point now) const {
    const pc::DisplayMode& mode = machine.adapter().mode;
    if (mode.graphics) return now + kLongestSleep;
    // The cursor changes every 8 frames, the blinking attribute every 16: wake at each 8th.
    const uint64_t fps = static_cast<uint64_t>(std::max(1, mode.frames_per_second));
    const auto elapsed =
        static_cast<uint64_t>(std::chrono::duration_cast<nanoseconds>(now - start_).count());
    const uint64_t frame = elapsed * fps / 1'000'000'000u;
    const uint64_t edge = (frame / 8 + 1) * 8;
    // The first nanosecond of frame `edge`, rounded up so that the wake lands inside it.
    const uint64_t at = (edge * 1'000'000'000u + fps - 1) / fps;
    return start_ + nanoseconds(at);
}

void Window::UpdateScreen(const pc::Machine& machine, Clock::time_point now) {
    const pc::BlinkPhase phase = PhaseAt(machine.adapter().mode, now);
    const bool phase_changed = phase.cursor_lit != scanned_phase_.cursor_lit ||
                               phase.blink_visible != scanned_phase_.blink_visible;
    if (!scan_pending_ && !phase_changed && !redraw_ && have_scan_) return;
    if (now < next_present_) return;  // at most one frame a display refresh

    bool changed = redraw_;
    if (scan_pending_ || phase_changed || !have_scan_) {
        pc::Scanout(machine, scanned_, phase);
        scanned_phase_ = phase;
        scanned_generation_ = machine.display_generation();
        have_scan_ = true;
        scan_pending_ = false;
        if (scanned_.width != shown_.width || scanned_.height != shown_.height ||
            scanned_.pixels != shown_.pixels) {
            std::swap(scanned_, shown_);
            changed = true;
            const view::Size size{shown_.width, shown_.height};
            if (texture_ == nullptr || size != texture_size_) {
                if (texture_ != nullptr) SDL_DestroyTexture(texture_);
                texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32,
                                             SDL_TEXTUREACCESS_STREAMING, size.width, size.height);
                if (texture_ != nullptr) SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
                texture_size_ = size;
            }
            if (texture_ != nullptr && !shown_.pixels.empty()) {
                SDL_UpdateTexture(texture_, nullptr, shown_.pixels.data(),
                                  shown_.width * static_cast<int>(sizeof(uint32_t)));
            }
        }
    }
    if (!changed) return;
    Present();
    redraw_ = false;
    next_present_ = Clock::now() + refresh_interval_ - milliseconds(1);
}

void Window::Present() {
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (texture_ != nullptr) {
        const view::Rect dest =
            view::Letterbox(output_size_, texture_size_, options_.square_pixels);
        const SDL_Rect to{dest.x, dest.y, dest.width, dest.height};
        view::Prescale pre = view::PrescaleFor(texture_size_, dest);
        pre.x = std::min(pre.x, std::max(1, max_texture_ / std::max(1, texture_size_.width)));
        pre.y = std::min(pre.y, std::max(1, max_texture_ / std::max(1, texture_size_.height)));
        bool drawn = false;
        if (pre.smooth && render_targets_) {
            const view::Size size{texture_size_.width * pre.x, texture_size_.height * pre.y};
            if (prescaled_ == nullptr || size != prescaled_size_) {
                if (prescaled_ != nullptr) SDL_DestroyTexture(prescaled_);
                prescaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32,
                                               SDL_TEXTUREACCESS_TARGET, size.width, size.height);
                if (prescaled_ != nullptr) SDL_SetTextureScaleMode(prescaled_, SDL_ScaleModeLinear);
                prescaled_size_ = size;
            }
            if (prescaled_ != nullptr && SDL_SetRenderTarget(renderer_, prescaled_) == 0) {
                SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
                SDL_SetRenderTarget(renderer_, nullptr);
                SDL_RenderCopy(renderer_, prescaled_, nullptr, &to);
                drawn = true;
            }
        }
        if (!drawn) SDL_RenderCopy(renderer_, texture_, nullptr, &to);
    }
    SDL_RenderPresent(renderer_);
}

void Window::Sleep(pc::Machine& machine, Clock::time_point now) {
    Clock::time_point until = std::min(now + kLongestSleep, NextBlinkEdge(machine, now));
    if (scan_pending_ || redraw_) until = std::min(until, next_present_);
    if (until <= now) return;
    const auto ms = std::chrono::ceil<milliseconds>(until - now).count();
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, static_cast<int>(ms)) != 0) {
        HandleEvent(machine, event);
        idle_polls_ = 0;
        next_pump_ = Clock::now();  // take the rest of a burst on the next poll
    }
}

void Window::ToggleFullscreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    ReadGeometry();
    pointer_moved_ = true;
    redraw_ = true;
}

void Window::Screenshot(const pc::Machine& machine) {
    pc::Frame frame;
    pc::Scanout(machine, frame, pc::BlinkPhase{true, true});
    const std::filesystem::path path = ScreenshotPath();
    std::string error;
    if (WritePngFile(frame, path.string(), &error)) {
        std::fprintf(stderr, "%sscreenshot %s\n", kPrefix, path.string().c_str());
    } else {
        std::fprintf(stderr, "%sscreenshot not written: %s\n", kPrefix,
                     error.empty() ? path.string().c_str() : error.c_str());
    }
}

int Window::WaitAfterEnd(pc::Machine& machine, int exit_code) {
    finished_ = true;
    SDL_SetWindowTitle(window_, kFinishedTitle);
    UpdatePointerVisibility(machine);
    scan_pending_ = true;
    while (g_signal == 0) {
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) HandleEvent(machine, event);
        if (closed_ || key_after_end_) return exit_code;
        UpdateScreen(machine, Clock::now());
        const Clock::time_point now = Clock::now();
        Clock::time_point until = std::min(now + kLongestSleep, NextBlinkEdge(machine, now));
        if (redraw_) until = std::min(until, next_present_);
        const auto ms = std::max<int64_t>(0, std::chrono::ceil<milliseconds>(until - now).count());
        if (SDL_WaitEventTimeout(&event, static_cast<int>(ms)) != 0) HandleEvent(machine, event);
        if (closed_ || key_after_end_) return exit_code;
    }
    return 128 + g_signal;
}

bool HaveDisplay() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    auto set = [](const char* value) { return value != nullptr && value[0] != '\0'; };
    return set(driver) || set(x11) || set(wayland);
}

void NoDisplay(const char* detail) {
    std::fprintf(stderr,
                 "%sno display to open a window on (no X11 or Wayland%s%s); to run without one, "
                 "use --headless --script FILE\n",
                 kPrefix, detail[0] != '\0' ? ": " : "", detail);
}

}  // namespace

int RunWindow(const Options& options) {
    if (!HaveDisplay()) {
        NoDisplay("");
        return 1;
    }
    // Ctrl+C and SIGTERM end the process with their own exit codes, not as a closed window.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        NoDisplay(SDL_GetError());
        return 1;
    }
    SignalHandlers signals;
    int code = 1;
    {
        pc::Machine machine(pc::Machine::Options{options.adapter, options.mouse});
        Window window(options);
        if (window.Open(machine.adapter().mode)) {
            machine.SetHost(&window);
            const pc::ProgramOutcome outcome = pc::RunProgram(machine, demo::ProgramStart);
            machine.SetHost(nullptr);
            if (g_signal != 0) {
                code = 128 + g_signal;
            } else if (outcome.stopped || window.closed()) {
                code = 0;  // the window was closed while the program ran
            } else {
                code = window.WaitAfterEnd(machine, outcome.exit_code.value_or(0));
            }
        }
    }
    SDL_Quit();
    return code;
}

}  // namespace front
