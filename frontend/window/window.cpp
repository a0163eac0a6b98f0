#include "frontend/window/window.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "frontend/common/png.h"
#include "frontend/window/host_keys.h"
#include "frontend/window/scaler.h"
#include "frontend/window/view.h"
#include "frontend/window/x11_errors.h"
#include "platform/host/frame.h"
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
    const pc::ScreenGeometry screen = pc::ScreenGeometryOf(mode);
    return {screen.width, screen.height};
}
view::Size FrameSize(const pc::Frame& frame) {
    return {frame.width, frame.height};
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

// Puts frames into the window.
class Presenter {
  public:
    virtual ~Presenter() = default;
    // The window's drawable size in pixels (more than its size on high-DPI displays).
    virtual view::Size output_size() const = 0;
    // The window changed size or was uncovered: the next Show draws everything.
    virtual void Invalidate() = 0;
    // Shows `frame`, of which `damage` differs from the frame shown before.
    virtual void Show(const pc::Frame& frame, const view::Damage& damage) = 0;
    // How the picture gets to the screen, for --version-like diagnostics and the benchmark.
    virtual const char* name() const = 0;
};

// Through SDL's renderer on the graphics processor, presented in step with the display.
// Sharp scaling: nearest neighbour into a texture blown up by whole factors, then bilinear
// down to the window (skipped at whole factors).
class GpuPresenter final : public Presenter {
  public:
    GpuPresenter(SDL_Window* window, SDL_Renderer* renderer, bool square_pixels)
        : window_(window), renderer_(renderer), square_pixels_(square_pixels) {
        SDL_RendererInfo info{};
        if (SDL_GetRendererInfo(renderer_, &info) == 0) {
            render_targets_ = (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
            if (info.max_texture_width > 0 && info.max_texture_height > 0) {
                max_texture_ = std::min(info.max_texture_width, info.max_texture_height);
            }
            std::snprintf(name_, sizeof name_, "renderer %s", info.name);
        }
        Invalidate();
    }
    ~GpuPresenter() override {
        if (prescaled_ != nullptr) SDL_DestroyTexture(prescaled_);
        if (texture_ != nullptr) SDL_DestroyTexture(texture_);
        SDL_DestroyRenderer(renderer_);
    }

    view::Size output_size() const override { return output_; }
    void Invalidate() override {
        if (SDL_GetRendererOutputSize(renderer_, &output_.width, &output_.height) != 0) {
            SDL_GetWindowSize(window_, &output_.width, &output_.height);
        }
    }
    const char* name() const override { return name_; }

    void Show(const pc::Frame& frame, const view::Damage& damage) override {
        const view::Size size = FrameSize(frame);
        if (texture_ == nullptr || size != texture_size_) {
            if (texture_ != nullptr) SDL_DestroyTexture(texture_);
            texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32,
                                         SDL_TEXTUREACCESS_STREAMING, size.width, size.height);
            if (texture_ != nullptr) SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
            texture_size_ = size;
            damage_all_ = true;
        }
        if (texture_ != nullptr && !frame.pixels.empty() && (damage.any || damage_all_)) {
            const view::Rect r =
                damage_all_ ? view::Rect{0, 0, size.width, size.height} : damage.rect;
            const SDL_Rect rect{r.x, r.y, r.width, r.height};
            SDL_UpdateTexture(texture_, &rect,
                              frame.pixels.data() + static_cast<size_t>(r.y) * size.width + r.x,
                              size.width * static_cast<int>(sizeof(uint32_t)));
            damage_all_ = false;
        }

        SDL_SetRenderTarget(renderer_, nullptr);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        if (texture_ != nullptr) Draw();
        SDL_RenderPresent(renderer_);
    }

  private:
    void Draw() {
        const view::Rect dest = view::Letterbox(output_, texture_size_, square_pixels_);
        const SDL_Rect to{dest.x, dest.y, dest.width, dest.height};
        view::Prescale pre = view::PrescaleFor(texture_size_, dest);
        pre.x = std::min(pre.x, std::max(1, max_texture_ / std::max(1, texture_size_.width)));
        pre.y = std::min(pre.y, std::max(1, max_texture_ / std::max(1, texture_size_.height)));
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
                return;
            }
        }
        SDL_RenderCopy(renderer_, texture_, nullptr, &to);
    }

    SDL_Window* window_;
    SDL_Renderer* renderer_;
    bool square_pixels_;
    SDL_Texture* texture_ = nullptr;    // the picture, one texel a pixel
    SDL_Texture* prescaled_ = nullptr;  // the picture blown up by whole factors
    view::Size texture_size_;
    view::Size prescaled_size_;
    view::Size output_;
    bool render_targets_ = false;
    bool damage_all_ = true;
    int max_texture_ = 4096;
    char name_[64] = "renderer";
};

// Straight into the window's own pixels, for displays without a graphics processor (a virtual
// X server, a remote display): the CPU scales only what changed and hands the window system
// only those rectangles, so a blinking cursor costs a few hundred pixels a blink.
class CpuPresenter final : public Presenter {
  public:
    CpuPresenter(SDL_Window* window, bool square_pixels)
        : window_(window), square_pixels_(square_pixels) {
        Invalidate();
    }

    bool ok() const { return surface_ != nullptr && usable_; }
    view::Size output_size() const override { return output_; }
    void Invalidate() override {
        surface_ = SDL_GetWindowSurface(window_);
        output_ = surface_ != nullptr ? view::Size{surface_->w, surface_->h} : view::Size{};
        if (surface_ != nullptr) {
            const SDL_PixelFormat* format = surface_->format;
            usable_ = format->BytesPerPixel == 4;
            layout_.red_shift = format->Rshift;
            layout_.green_shift = format->Gshift;
            layout_.blue_shift = format->Bshift;
            layout_.opaque = format->Amask;
        }
        whole_ = true;
    }
    const char* name() const override { return "window surface"; }

    void Show(const pc::Frame& frame, const view::Damage& damage) override {
        if (surface_ == nullptr || !usable_) return;
        const view::Rect dest = view::Letterbox(output_, FrameSize(frame), square_pixels_);
        if (dest != dest_) whole_ = true;
        dest_ = dest;
        scaler_.Prepare(frame.width, frame.height, dest.width, dest.height);
        if (SDL_MUSTLOCK(surface_)) SDL_LockSurface(surface_);
        auto* pixels = static_cast<uint32_t*>(surface_->pixels);
        const int pitch = surface_->pitch / 4;
        uint32_t* origin = pixels + static_cast<size_t>(dest.y) * pitch + dest.x;
        if (whole_) {
            SDL_FillRect(surface_, nullptr, SDL_MapRGB(surface_->format, 0, 0, 0));
            scaler_.Draw(frame, {0, 0, dest.width, dest.height}, layout_, origin, pitch);
        } else if (damage.any) {
            area_ = scaler_.Affected(damage.rect);
            scaler_.Draw(frame, area_, layout_, origin, pitch);
        }
        if (SDL_MUSTLOCK(surface_)) SDL_UnlockSurface(surface_);
        if (whole_) {
            SDL_UpdateWindowSurface(window_);
        } else if (damage.any && area_.width > 0 && area_.height > 0) {
            const SDL_Rect rect{dest.x + area_.x, dest.y + area_.y, area_.width, area_.height};
            SDL_UpdateWindowSurfaceRects(window_, &rect, 1);
        }
        whole_ = false;
    }

  private:
    SDL_Window* window_;
    bool square_pixels_;
    SDL_Surface* surface_ = nullptr;
    bool usable_ = false;
    view::PixelLayout layout_;
    view::Size output_;
    view::Rect dest_;
    view::Rect area_;
    view::Scaler scaler_;
    bool whole_ = true;
};

// Whether the graphics renderer of SDL's choice runs on a graphics processor: OpenGL drivers
// that rasterize on the CPU cost more per frame than drawing the pixels ourselves.
bool RendererIsHardware(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
    if (std::strcmp(info.name, "software") == 0) return false;
    if (std::strncmp(info.name, "opengl", 6) != 0) return true;
    using GetString = const unsigned char* (*)(unsigned int);
    auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (get_string == nullptr) return true;
    constexpr unsigned int kGlRenderer = 0x1F01;
    const auto* text = reinterpret_cast<const char*>(get_string(kGlRenderer));
    if (text == nullptr) return true;
    for (const char* software : {"llvmpipe", "softpipe", "Software", "swrast", "SwiftShader"}) {
        if (std::strstr(text, software) != nullptr) return false;
    }
    return true;
}

constexpr Uint32 kRendererFlags =
    SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE;

// Asks a small hidden window whether there is a graphics processor to draw with.
bool HardwareRendering() {
    // An explicit choice of renderer is honoured as it is.
    const char* forced = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (forced != nullptr && forced[0] != '\0') return true;
    SDL_Window* probe = SDL_CreateWindow(kTitle, 0, 0, 16, 16, SDL_WINDOW_HIDDEN);
    if (probe == nullptr) return false;
    bool hardware = false;
    if (SDL_Renderer* renderer = SDL_CreateRenderer(probe, -1, kRendererFlags)) {
        hardware = RendererIsHardware(renderer);
        SDL_DestroyRenderer(renderer);
    }
    SDL_DestroyWindow(probe);
    return hardware;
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
    SDL_Window* sdl_window() const { return window_; }

  private:
    // Takes host events; false when there was none.
    bool PumpEvents(pc::Machine& machine);
    void HandleEvent(pc::Machine& machine, const SDL_Event& event);
    void HandleKey(pc::Machine& machine, const SDL_KeyboardEvent& key);
    // Keeps the emulated mouse under the host pointer.
    void FollowPointer(pc::Machine& machine);
    void UpdatePointerVisibility(const pc::Machine& machine);
    // Scans out and presents when the picture may have changed and a frame is due.
    // Asks the machine whether the screen changed since the last poll; true when it did.
    bool TakeScreenChange(const pc::Machine& machine);
    void UpdateScreen(const pc::Machine& machine, Clock::time_point now);
    void Sleep(pc::Machine& machine, Clock::time_point now);
    Clock::time_point WakeTime(const pc::Machine& machine, Clock::time_point now) const;
    pc::BlinkPhase PhaseAt(const pc::DisplayMode& mode, Clock::time_point now) const;
    void WindowResized();
    void ToggleFullscreen();
    void Screenshot(const pc::Machine& machine);
    // The host pointer in output pixels.
    std::pair<double, double> PointerPixels() const;

    const Options& options_;
    SDL_Window* window_ = nullptr;
    std::unique_ptr<Presenter> presenter_;
    view::Size window_size_;  // in the window system's units
    nanoseconds refresh_interval_{16'666'667};

    Clock::time_point start_ = Clock::now();
    Clock::time_point next_present_ = start_;
    Clock::time_point next_pump_ = start_;
    // The pictures of the current display generation, one for each blink phase (cursor lit or
    // not, blinking characters shown or not), scanned out when first needed: while the program
    // waits, blinking only swaps between them.
    struct PhasePicture {
        pc::Frame frame;
        bool valid = false;
    };
    std::array<PhasePicture, 4> pictures_;
    std::array<std::array<std::optional<view::Damage>, 4>, 4> phase_damage_;
    bool have_pictures_ = false;  // false: the screen changed since pictures_ were scanned
    int shown_phase_ = -1;        // the picture on screen, when it is one of pictures_
    pc::Frame shown_;             // the picture on screen, when it is of an older generation
    int last_phase_ = -1;
    bool scan_pending_ = true;  // the program changed the picture since the last frame
    bool redraw_ = true;        // the window needs drawing again (uncovered, resized)

    int idle_polls_ = 0;
    int hold_polls_ = 0;
    std::optional<pc::ScreenWatch> screen_;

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

    // GLYPHDEMO_TRACE=1: how the picture is drawn, and how long a key takes to show.
    bool trace_ = false;
    std::optional<Clock::time_point> key_time_;
    bool key_shown_ = false;  // the screen changed since the key
};

Window::~Window() {
    presenter_.reset();
    if (window_ != nullptr) SDL_DestroyWindow(window_);
}

bool Window::Open(const pc::DisplayMode& mode) {
    const bool hardware = HardwareRendering();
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

    if (!hardware) {
        // Straight to the X server: SDL would otherwise go through OpenGL, on the CPU as well.
        if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0) {
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        }
        auto cpu = std::make_unique<CpuPresenter>(window_, options_.square_pixels);
        if (cpu->ok()) presenter_ = std::move(cpu);
    }
    if (presenter_ == nullptr) {
        SDL_Renderer* renderer = SDL_CreateRenderer(window_, -1, kRendererFlags);
        if (renderer == nullptr) renderer = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (renderer == nullptr) {
            std::fprintf(stderr, "%scannot draw in the window: %s\n", kPrefix, SDL_GetError());
            return false;
        }
        presenter_ = std::make_unique<GpuPresenter>(window_, renderer, options_.square_pixels);
    }
    if (const char* trace = std::getenv("GLYPHDEMO_TRACE"); trace != nullptr && trace[0] == '1') {
        trace_ = true;
        std::fprintf(stderr, "%sdrawing with the %s\n", kPrefix, presenter_->name());
    }
    SDL_DisplayMode display{};
    if (SDL_GetWindowDisplayMode(window_, &display) == 0 && display.refresh_rate > 0) {
        refresh_interval_ = nanoseconds(1'000'000'000 / display.refresh_rate);
    }
    SDL_GetWindowSize(window_, &window_size_.width, &window_size_.height);
    return true;
}

void Window::WindowResized() {
    SDL_GetWindowSize(window_, &window_size_.width, &window_size_.height);
    presenter_->Invalidate();
    pointer_moved_ = true;
    redraw_ = true;
}

void Window::Poll(pc::Machine& machine) {
    if (X11ErrorGuard::WindowGone()) closed_ = true;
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
    if (closed_) {
        machine.Stop();
        return;
    }
    FollowPointer(machine);

    if (TakeScreenChange(machine)) news = true;
    UpdateScreen(machine, now);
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

void Window::HandleEvent(pc::Machine& machine, const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            closed_ = true;
            break;
        case SDL_KEYDOWN:
            HandleKey(machine, event.key);
            break;
        case SDL_MOUSEMOTION:
            pointer_in_window_ = true;
            pointer_x_ = event.motion.x;
            pointer_y_ = event.motion.y;
            pointer_moved_ = true;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            pointer_x_ = event.button.x;
            pointer_y_ = event.button.y;
            pointer_moved_ = true;
            if (!options_.mouse || finished_) break;
            std::optional<pc::MouseDriver::Button> button;
            if (event.button.button == SDL_BUTTON_LEFT) button = pc::MouseDriver::kLeft;
            if (event.button.button == SDL_BUTTON_RIGHT) button = pc::MouseDriver::kRight;
            if (event.button.button == SDL_BUTTON_MIDDLE) button = pc::MouseDriver::kMiddle;
            if (!button) break;
            FollowPointer(machine);  // the press happens where the pointer is
            machine.mouse().SetButton(*button, event.type == SDL_MOUSEBUTTONDOWN);
            hold_polls_ = kButtonHoldPolls;
            break;
        }
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_ENTER:
                    pointer_in_window_ = true;
                    SDL_GetMouseState(&pointer_x_, &pointer_y_);
                    pointer_moved_ = true;
                    break;
                case SDL_WINDOWEVENT_LEAVE:
                    pointer_in_window_ = false;
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                    WindowResized();
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_RESTORED:
                    presenter_->Invalidate();
                    redraw_ = true;
                    break;
                case SDL_WINDOWEVENT_CLOSE:
                    closed_ = true;
                    break;
                default:
                    break;
            }
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            presenter_->Invalidate();
            redraw_ = true;
            break;
        default:
            break;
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
        if (trace_ && !key_time_) {
            key_time_ = Clock::now();
            key_shown_ = false;
        }
    }
}

std::pair<double, double> Window::PointerPixels() const {
    const view::Size output = presenter_->output_size();
    // The pointer's hot spot is the pixel it is on: map that pixel's centre.
    return {(pointer_x_ + 0.5) * output.width / std::max(1, window_size_.width),
            (pointer_y_ + 0.5) * output.height / std::max(1, window_size_.height)};
}

void Window::FollowPointer(pc::Machine& machine) {
    if (!options_.mouse || finished_) return;
    const pc::DisplayMode& mode = machine.adapter().mode;
    const pc::ScreenGeometry screen = pc::ScreenGeometryOf(mode);
    const view::Size extent{screen.mouse_width, screen.mouse_height};
    const view::Rect dest =
        view::Letterbox(presenter_->output_size(), ImageSize(mode), options_.square_pixels);
    pc::MouseDriver& mouse = machine.mouse();
    const view::Point driver{mouse.x(), mouse.y()};
    // Move when the pointer moved, when the picture or the mode changed under it, and when the
    // driver went elsewhere on its own (a reset centres it).
    const bool moved_elsewhere = last_driver_ && driver != *last_driver_;
    if (!pointer_moved_ && extent == last_extent_ && dest == last_dest_ && !moved_elsewhere) return;
    last_extent_ = extent;
    last_dest_ = dest;
    pointer_moved_ = false;
    if (pointer_in_window_) {
        const auto [x, y] = PointerPixels();
        const view::Point target = view::PointerToDriver(x, y, dest, extent);
        if (target != driver) mouse.MoveTo(machine, target.x, target.y);
    }
    last_driver_ = view::Point{mouse.x(), mouse.y()};
}

void Window::UpdatePointerVisibility(const pc::Machine& machine) {
    bool hide = false;
    if (options_.mouse && !finished_ && pointer_in_window_ && machine.mouse().visible()) {
        const view::Rect dest = view::Letterbox(
            presenter_->output_size(), ImageSize(machine.adapter().mode), options_.square_pixels);
        const auto [x, y] = PointerPixels();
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
    const auto fps = static_cast<uint64_t>(std::max(1, mode.frames_per_second));
    const auto elapsed =
        static_cast<uint64_t>(std::chrono::duration_cast<nanoseconds>(now - start_).count());
    return pc::BlinkPhase::AtFrame(elapsed * fps / 1'000'000'000u);
}

// The next moment the picture may change without the program: the next blink edge, or a frame
// held back by the display's pace.
Clock::time_point Window::WakeTime(const pc::Machine& machine, Clock::time_point now) const {
    Clock::time_point wake = now + kLongestSleep;
    if (scan_pending_ || redraw_) wake = std::min(wake, next_present_);
    const pc::DisplayMode& mode = machine.adapter().mode;
    if (!mode.graphics) {
        // The cursor turns every 8 frames, the blinking attribute every 16: wake at each 8th.
        const auto fps = static_cast<uint64_t>(std::max(1, mode.frames_per_second));
        const auto elapsed =
            static_cast<uint64_t>(std::chrono::duration_cast<nanoseconds>(now - start_).count());
        const uint64_t edge = (elapsed * fps / 1'000'000'000u / 8 + 1) * 8;
        // Rounded up, so that the wake lands inside frame `edge`.
        const uint64_t at = (edge * 1'000'000'000u + fps - 1) / fps;
        wake = std::min(wake, start_ + nanoseconds(at));
    }
    return wake;
}

bool Window::TakeScreenChange(const pc::Machine& machine) {
    if (!screen_) {
        screen_.emplace(machine);
        return true;
    }
    if (!screen_->Changed().changed) return false;
    have_pictures_ = false;
    key_shown_ = true;
    scan_pending_ = true;
    return true;
}

void Window::UpdateScreen(const pc::Machine& machine, Clock::time_point now) {
    const pc::BlinkPhase phase = PhaseAt(machine.adapter().mode, now);
    const int index = (phase.cursor_lit ? 2 : 0) + (phase.blink_visible ? 1 : 0);
    if (!scan_pending_ && index == last_phase_ && !redraw_) return;
    if (now < next_present_) return;  // at most one frame a display refresh
    last_phase_ = index;
    scan_pending_ = false;

    if (!have_pictures_) {
        if (shown_phase_ >= 0) std::swap(shown_, pictures_[shown_phase_].frame);
        shown_phase_ = -1;
        for (PhasePicture& picture : pictures_) picture.valid = false;
        phase_damage_ = {};
        have_pictures_ = true;
    }
    PhasePicture& next = pictures_[index];
    if (!next.valid) {
        pc::Scanout(machine, next.frame, phase);
        next.valid = true;
    }
    view::Damage damage;
    if (shown_phase_ < 0) {
        damage = view::FindDamage(shown_, next.frame);
    } else if (shown_phase_ != index) {
        std::optional<view::Damage>& known = phase_damage_[shown_phase_][index];
        if (!known) known = view::FindDamage(pictures_[shown_phase_].frame, next.frame);
        damage = *known;
    }
    shown_phase_ = index;
    if (!damage.any && !redraw_) return;
    presenter_->Show(next.frame, damage);
    redraw_ = false;
    if (key_time_ && key_shown_) {
        const std::chrono::duration<double, std::milli> ms = Clock::now() - *key_time_;
        std::fprintf(stderr, "%skey to frame %.1f ms\n", kPrefix, ms.count());
        key_time_.reset();
    }
    // Whatever the presenting took counts towards the display's pace.
    next_present_ = now + refresh_interval_ - milliseconds(1);
}

void Window::Sleep(pc::Machine& machine, Clock::time_point now) {
    const Clock::time_point until = WakeTime(machine, now);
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
    WindowResized();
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
    TakeScreenChange(machine);
    scan_pending_ = true;
    while (g_signal == 0) {
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) HandleEvent(machine, event);
        if (X11ErrorGuard::WindowGone()) closed_ = true;
        if (closed_ || key_after_end_) return exit_code;
        const Clock::time_point now = Clock::now();
        UpdateScreen(machine, now);
        const auto ms = std::max<int64_t>(
            0, std::chrono::ceil<milliseconds>(WakeTime(machine, now) - Clock::now()).count());
        if (SDL_WaitEventTimeout(&event, static_cast<int>(ms)) != 0) HandleEvent(machine, event);
        if (X11ErrorGuard::WindowGone()) closed_ = true;
        if (closed_ || key_after_end_) return exit_code;
    }
    return 128 + g_signal;
}

bool HaveDisplay() {
    auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr && value[0] != '\0';
    };
    return set("SDL_VIDEODRIVER") || set("DISPLAY") || set("WAYLAND_DISPLAY");
}

void NoDisplay(const char* detail) {
    std::fprintf(stderr,
                 "%sno display to open a window on (no X11 or Wayland%s%s); to run without one, "
                 "use --headless --script FILE\n",
                 kPrefix, detail[0] != '\0' ? ": " : "", detail);
}

}  // namespace

int RunWindow(const Options& options, pc::ProgramEntry entry) {
    if (!HaveDisplay()) {
        NoDisplay("");
        return 1;
    }
    // Ctrl+C and SIGTERM end the process with their own exit codes, not as a closed window.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    X11ErrorGuard x11_errors;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        NoDisplay(SDL_GetError());
        return 1;
    }
    // When no server answers at DISPLAY or WAYLAND_DISPLAY, SDL falls back to drawing off screen:
    // a window that nobody could see or close. Only an SDL_VIDEODRIVER of the user's asks for that.
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    const char* driver = SDL_GetCurrentVideoDriver();
    if ((chosen == nullptr || chosen[0] == '\0') && driver != nullptr &&
        (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        SDL_Quit();
        NoDisplay("no server answers at DISPLAY or WAYLAND_DISPLAY");
        return 1;
    }
    SignalHandlers signals;
    int code = 1;
    {
        pc::Machine machine(pc::Machine::Options{options.adapter, options.mouse});
        Window window(options);
        if (window.Open(machine.adapter().mode)) {
            x11_errors.Watch(window.sdl_window());
            machine.SetHost(&window);
            const pc::ProgramOutcome outcome = pc::RunProgram(machine, entry);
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
