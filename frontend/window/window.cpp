#include "frontend/window/window.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "frontend/common/gif.h"
#include "frontend/common/output_file.h"
#include "frontend/common/png.h"
#include "frontend/session/pacer.h"
#include "frontend/session/pictures.h"
#include "frontend/session/pointer_follower.h"
#include "frontend/session/polls.h"
#include "frontend/session/view.h"
#include "frontend/window/host_keys.h"
#include "frontend/window/presenters.h"
#include "frontend/window/signals.h"
#include "frontend/window/window_keys.h"
#include "frontend/window/x11_errors.h"
#include "platform/host/frame.h"
#include "platform/host/host.h"
#include "platform/host/machine_handle.h"
#include "platform/host/program.h"
#include "platform/host/scanout.h"
#include "platform/host/screen.h"
#include "platform/machine/machine.h"

namespace front {
namespace {

using Clock = FramePacer::Clock;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;

constexpr const char* kPrefix = "glyphdemo: ";
constexpr const char* kTitle = "glyphdemo";
constexpr const char* kFinishedTitle = "glyphdemo - the program has finished (any key closes)";
constexpr const char* kPausedTitle = " - paused (Alt+Pause resumes)";
constexpr const char* kRecordingTitle = " - recording (Ctrl+Alt+F5 stops)";

// How often host events are taken while the program is busy and not sleeping.
constexpr milliseconds kPumpInterval{1};
// No window grows beyond this many times the desktop in each direction, so that no resize asks
// a driver for an absurd texture.
constexpr int kMaxDesktops = 2;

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

// Creates a new file in the current folder, glyphdemo-YYYYMMDD-HHMMSS[-N].EXT, never replacing
// one (also when two windows write in one folder); the message of the last failure otherwise.
bool OpenStampedFile(const char* extension, OutputFile& file, std::string* path,
                     std::string* error) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    char cwd[4096];
    const std::string folder = getcwd(cwd, sizeof cwd) != nullptr ? std::string(cwd) + "/" : "";
    for (int n = 0; n < 1000; ++n) {
        const std::string suffix = n == 0 ? "" : "-" + std::to_string(n);
        *path = folder + "glyphdemo-" + stamp + suffix + "." + extension;
        OutputOptions options;
        options.exclusive = true;
        if (file.Open(*path, options)) return true;
        *error = file.error();
        if (file.error_number() != EEXIST) return false;
    }
    return false;
}

// An animation being recorded: the file is made when it starts, filled when it stops.
struct Recording {
    OutputFile file;
    std::string path;
    GifRecorder gif;
    nanoseconds started{0};  // on the pacer's frame clock
};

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
    // Writes a recording that is still going.
    void StopRecording(const pc::Machine& machine);

    bool closed() const { return closed_; }
    bool quit() const { return quit_; }
    SDL_Window* sdl_window() const { return window_; }

  private:
    bool Ending() const { return closed_ || quit_ || SignalHandlers::Pending() != 0; }
    // Takes host events; false when there was none.
    bool PumpEvents(pc::Machine& machine);
    void HandleEvent(pc::Machine& machine, const SDL_Event& event);
    void HandleWindowEvent(const SDL_WindowEvent& event);
    void HandleButton(pc::Machine& machine, const SDL_MouseButtonEvent& event);
    void HandleKey(pc::Machine& machine, const SDL_KeyboardEvent& key);
    // A key the window keeps; false when `key` is none of them.
    bool HandleWindowKey(pc::Machine& machine, const SDL_KeyboardEvent& key);
    // Keeps the emulated mouse under the host pointer, or the pointer on the emulated mouse
    // when the picture moved under it.
    void FollowPointer(pc::Machine& machine);
    void PlacePointer(std::pair<double, double> pixels);
    void UpdatePointerVisibility(const pc::Machine& machine);
    // Asks the machine whether the screen changed since the last poll; true when it did.
    bool TakeScreenChange(const pc::Machine& machine);
    // Scans out and presents when the picture may have changed and a frame is due.
    void UpdateScreen(const pc::Machine& machine, Clock::time_point now);
    void Sleep(pc::Machine& machine, Clock::time_point now);
    // While paused: the program does not run, the window still answers.
    void StayPaused(pc::Machine& machine);
    void WindowResized();
    // Once the window manager has put its frame around the window: the window as large as fits
    // the usable area less that frame, centred in it.
    void FitToFrame();
    void ReportReduced(const view::WindowFit& fit) const;
    void ToggleFullscreen();
    void TogglePause();
    void Screenshot(const pc::Machine& machine);
    void StartRecording(const pc::Machine& machine);
    void UpdateTitle();
    // The host pointer in output pixels.
    std::pair<double, double> PointerPixels() const;
    view::Rect PictureRect(const pc::DisplayMode& mode) const {
        return view::Letterbox(presenter_->output_size(), ImageSize(mode), options_.square_pixels);
    }

    const Options& options_;
    SDL_Window* window_ = nullptr;
    view::WindowFit fit_;
    view::Size image_;  // the picture the window opened for
    bool frame_known_ = false;
    Clock::time_point opened_ = Clock::now();
    std::unique_ptr<Presenter> presenter_;
    view::Size window_size_;  // in the window system's units
    FramePacer pacer_{Clock::now()};
    Clock::time_point next_pump_ = Clock::now();

    PhasePictures pictures_;
    int last_phase_ = -1;
    bool scan_pending_ = true;  // the program changed the picture since the last frame
    bool redraw_ = true;        // the window needs drawing again (uncovered, resized)
    int hold_polls_ = 0;
    std::optional<pc::ScreenWatch> screen_;

    // The host pointer, in window units, while it is over the window.
    struct Pointer {
        bool in_window = false;
        int x = 0, y = 0;
        bool hidden = false;
    } pointer_;
    view::PointerFollower follower_;

    std::unique_ptr<Recording> recording_;
    bool closed_ = false;
    bool quit_ = false;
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

// The desktop's usable area (less panels) and its whole size.
std::pair<SDL_Rect, SDL_Rect> DesktopAreas() {
    SDL_Rect bounds{0, 0, 0, 0};
    SDL_GetDisplayBounds(0, &bounds);
    SDL_Rect usable = bounds;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = bounds;
    return {usable, bounds};
}

bool Window::Open(const pc::DisplayMode& mode) {
    const auto [usable, bounds] = DesktopAreas();
    const view::Size image = ImageSize(mode);
    image_ = image;
    view::WindowFit fit =
        view::FitWindow(image, options_.square_pixels, {usable.w, usable.h}, options_.scale);
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
    if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(kTitle, usable.x + std::max(0, (usable.w - fit.size.width) / 2),
                               usable.y + std::max(0, (usable.h - fit.size.height) / 2),
                               fit.size.width, fit.size.height, flags);
    if (window_ == nullptr) {
        std::fprintf(stderr, "%scannot open a window: %s\n", kPrefix, SDL_GetError());
        return false;
    }
    const view::Size base = view::BaseSize(image, options_.square_pixels);
    SDL_SetWindowMinimumSize(window_, std::max(1, base.width / 4), std::max(1, base.height / 4));
    if (bounds.w > 0 && bounds.h > 0) {
        SDL_SetWindowMaximumSize(window_, kMaxDesktops * bounds.w, kMaxDesktops * bounds.h);
    }
    SDL_ShowWindow(window_);
    if (fit.reduced) ReportReduced(fit);
    fit_ = fit;
    frame_known_ = options_.fullscreen;

    presenter_ = MakePresenter(window_, WantRenderer(), options_.square_pixels);
    if (presenter_ == nullptr) return false;
    if (const char* trace = std::getenv("GLYPHDEMO_TRACE"); trace != nullptr && trace[0] == '1') {
        trace_ = true;
        std::fprintf(stderr, "%sdrawing with the %s\n", kPrefix, presenter_->name());
    }
    SDL_DisplayMode display{};
    if (SDL_GetWindowDisplayMode(window_, &display) == 0 && display.refresh_rate > 0) {
        pacer_.SetRefreshInterval(nanoseconds(1'000'000'000 / display.refresh_rate));
    }
    SDL_GetWindowSize(window_, &window_size_.width, &window_size_.height);
    return true;
}

void Window::ReportReduced(const view::WindowFit& fit) const {
    std::fprintf(stderr, "%s--scale %d does not fit on the desktop; using --scale %d\n", kPrefix,
                 options_.scale, fit.scale);
}

// How long a window manager may take to put its frame around a new window.
constexpr milliseconds kFrameWait{1000};

void Window::FitToFrame() {
    int top = 0, left = 0, bottom = 0, right = 0;
    SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right);
    const bool framed = top > 0 || left > 0 || bottom > 0 || right > 0;
    if (!framed && Clock::now() - opened_ < kFrameWait) return;
    frame_known_ = true;
    if (!framed || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) return;
    const auto [usable, bounds] = DesktopAreas();
    const view::Size inside{usable.w - left - right, usable.h - top - bottom};
    const view::WindowFit fit =
        view::FitWindow(image_, options_.square_pixels, inside, options_.scale);
    SDL_SetWindowSize(window_, fit.size.width, fit.size.height);
    SDL_SetWindowPosition(window_,
                          usable.x + left + std::max(0, (inside.width - fit.size.width) / 2),
                          usable.y + top + std::max(0, (inside.height - fit.size.height) / 2));
    if (fit.reduced && (!fit_.reduced || fit.scale != fit_.scale)) ReportReduced(fit);
    fit_ = fit;
}

void Window::WindowResized() {
    SDL_GetWindowSize(window_, &window_size_.width, &window_size_.height);
    presenter_->Invalidate();
    redraw_ = true;
    follower_.KeepCell();
}

void Window::Poll(pc::Machine& machine) {
    if (X11ErrorGuard::WindowGone()) closed_ = true;
    if (!Ending() && pacer_.paused()) StayPaused(machine);
    if (Ending()) {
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
        if (!frame_known_) FitToFrame();
    }
    if (Ending()) {
        machine.Stop();
        return;
    }
    if (pacer_.paused()) return;  // the next poll stays paused
    FollowPointer(machine);

    if (TakeScreenChange(machine)) news = true;
    UpdateScreen(machine, now);
    UpdatePointerVisibility(machine);
    if (pacer_.CountPoll(news)) Sleep(machine, Clock::now());
}

void Window::StayPaused(pc::Machine& machine) {
    UpdatePointerVisibility(machine);
    while (pacer_.paused() && !Ending()) {
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, static_cast<int>(FramePacer::kLongestSleep.count())) !=
            0) {
            HandleEvent(machine, event);
        }
        if (X11ErrorGuard::WindowGone()) closed_ = true;
        if (redraw_) UpdateScreen(machine, Clock::now());
    }
    next_pump_ = Clock::now();
}

bool Window::PumpEvents(pc::Machine& machine) {
    bool any = false;
    SDL_Event event;
    // One look at the window system, then the queue: each SDL_PollEvent would look again.
    SDL_PumpEvents();
    while (hold_polls_ == 0 && !pacer_.paused() &&
           SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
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
            pointer_.in_window = true;
            pointer_.x = event.motion.x;
            pointer_.y = event.motion.y;
            follower_.PointerMoved();
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            HandleButton(machine, event.button);
            break;
        case SDL_WINDOWEVENT:
            HandleWindowEvent(event.window);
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

void Window::HandleWindowEvent(const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_ENTER:
            pointer_.in_window = true;
            SDL_GetMouseState(&pointer_.x, &pointer_.y);
            follower_.PointerMoved();
            break;
        case SDL_WINDOWEVENT_LEAVE:
            pointer_.in_window = false;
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
}

void Window::HandleButton(pc::Machine& machine, const SDL_MouseButtonEvent& event) {
    pointer_.x = event.x;
    pointer_.y = event.y;
    follower_.PointerMoved();
    if (!options_.mouse || finished_ || pacer_.paused()) return;
    std::optional<pc::MouseDriver::Button> button;
    if (event.button == SDL_BUTTON_LEFT) button = pc::MouseDriver::kLeft;
    if (event.button == SDL_BUTTON_RIGHT) button = pc::MouseDriver::kRight;
    if (event.button == SDL_BUTTON_MIDDLE) button = pc::MouseDriver::kMiddle;
    if (!button) return;
    FollowPointer(machine);  // the press happens where the pointer is
    machine.mouse().SetButton(*button, event.type == SDL_MOUSEBUTTONDOWN);
    hold_polls_ = kButtonHoldPolls;
}

bool Window::HandleWindowKey(pc::Machine& machine, const SDL_KeyboardEvent& key) {
    const WindowKey window_key = WindowKeyFor(key.keysym.scancode, key.keysym.mod);
    if (window_key == WindowKey::None) return false;
    if (key.repeat != 0) return true;
    switch (window_key) {
        case WindowKey::Quit:
            quit_ = true;
            break;
        case WindowKey::Fullscreen:
            ToggleFullscreen();
            break;
        case WindowKey::Screenshot:
            Screenshot(machine);
            break;
        case WindowKey::Record:
            if (recording_ != nullptr) {
                StopRecording(machine);
            } else {
                StartRecording(machine);
            }
            break;
        case WindowKey::Pause:
            if (!finished_) TogglePause();
            break;
        case WindowKey::None:
            break;
    }
    return true;
}

void Window::HandleKey(pc::Machine& machine, const SDL_KeyboardEvent& key) {
    if (HandleWindowKey(machine, key)) return;
    const SDL_Scancode scancode = key.keysym.scancode;
    if (finished_) {
        if (key.repeat == 0 && !IsModifierOrLock(scancode)) key_after_end_ = true;
        return;
    }
    if (pacer_.paused()) return;
    // Held keys repeat as the keyboard's typematic would.
    if (const std::optional<uint16_t> word = BiosKeyFor(scancode, key.keysym.mod)) {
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
    return {(pointer_.x + 0.5) * output.width / std::max(1, window_size_.width),
            (pointer_.y + 0.5) * output.height / std::max(1, window_size_.height)};
}

void Window::FollowPointer(pc::Machine& machine) {
    if (!options_.mouse || finished_) return;
    const pc::DisplayMode& mode = machine.adapter().mode;
    const pc::ScreenGeometry screen = pc::ScreenGeometryOf(mode);
    const view::Size extent{screen.mouse_width, screen.mouse_height};
    std::optional<std::pair<double, double>> pointer;
    if (pointer_.in_window) pointer = PointerPixels();
    pc::MachineHandle handle(machine);
    const auto place = follower_.Follow(handle, PictureRect(mode), extent, pointer);
    if (place) PlacePointer(*place);
}

// The pointer goes to the output pixel `pixels`, over the program's cursor. Motion from before
// the picture moved is old news.
void Window::PlacePointer(std::pair<double, double> pixels) {
    const view::Size output = presenter_->output_size();
    pointer_.x = static_cast<int>(pixels.first * window_size_.width / std::max(1, output.width));
    pointer_.y = static_cast<int>(pixels.second * window_size_.height / std::max(1, output.height));
    SDL_PumpEvents();
    SDL_FlushEvent(SDL_MOUSEMOTION);
    SDL_WarpMouseInWindow(window_, pointer_.x, pointer_.y);
}

void Window::UpdatePointerVisibility(const pc::Machine& machine) {
    // Hidden over the whole window, bars included, while the program shows its own cursor.
    const bool hide =
        options_.mouse && !finished_ && pointer_.in_window && machine.mouse().visible();
    if (hide != pointer_.hidden) {
        SDL_ShowCursor(hide ? SDL_DISABLE : SDL_ENABLE);
        pointer_.hidden = hide;
    }
}

bool Window::TakeScreenChange(const pc::Machine& machine) {
    if (!screen_) {
        screen_.emplace(machine);
        pictures_.ScreenChanged({true, true, {}}, pc::ScreenGeometryOf(machine));
        scan_pending_ = true;
        return true;
    }
    const pc::ScreenChange change = screen_->Changed();
    if (!change.changed) return false;
    pictures_.ScreenChanged(change, pc::ScreenGeometryOf(machine));
    key_shown_ = true;
    scan_pending_ = true;
    return true;
}

void Window::UpdateScreen(const pc::Machine& machine, Clock::time_point now) {
    const pc::DisplayMode& mode = machine.adapter().mode;
    const pc::BlinkPhase phase = pacer_.PhaseAt(mode, now);
    const int index = (phase.cursor_lit ? 2 : 0) + (phase.blink_visible ? 1 : 0);
    if (!scan_pending_ && index == last_phase_ && !redraw_) return;
    if (!pacer_.FrameDue(now)) return;  // at most one frame a display refresh
    last_phase_ = index;
    scan_pending_ = false;

    view::Damage damage;
    const pc::Frame& frame = pictures_.Next(machine, phase, &damage);
    if (!damage.any && !redraw_) return;
    presenter_->Show(frame, damage);
    redraw_ = false;
    if (recording_ != nullptr &&
        !recording_->gif.Add(frame, pacer_.FrameTime(mode, now) - recording_->started)) {
        StopRecording(machine);
    }
    if (key_time_ && key_shown_) {
        const std::chrono::duration<double, std::milli> ms = Clock::now() - *key_time_;
        std::fprintf(stderr, "%skey to frame %.1f ms\n", kPrefix, ms.count());
        key_time_.reset();
    }
    pacer_.Presented(now);
}

void Window::Sleep(pc::Machine& machine, Clock::time_point now) {
    const Clock::time_point until =
        pacer_.WakeTime(machine.adapter().mode, now, scan_pending_ || redraw_);
    if (until <= now) return;
    // Input that comes while the display's pace holds the next frame back waits for that frame:
    // the process sleeps through a burst of it and takes it at once.
    const Clock::time_point held = std::min(until, pacer_.InputHeldUntil(now));
    if (held > now) {
        std::this_thread::sleep_until(held);
        if (PumpEvents(machine)) pacer_.Woken();
        next_pump_ = Clock::now() + kPumpInterval;
        return;
    }
    const auto ms = std::chrono::ceil<milliseconds>(until - now).count();
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, static_cast<int>(ms)) != 0) {
        HandleEvent(machine, event);
        pacer_.Woken();
        next_pump_ = Clock::now();  // take the rest of a burst on the next poll
    }
}

void Window::ToggleFullscreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    WindowResized();
}

void Window::TogglePause() {
    if (pacer_.paused()) {
        pacer_.Resume(Clock::now());
    } else {
        pacer_.Pause(Clock::now());
    }
    UpdateTitle();
}

void Window::UpdateTitle() {
    if (finished_) {
        SDL_SetWindowTitle(window_, kFinishedTitle);
        return;
    }
    std::string title = kTitle;
    if (pacer_.paused()) title += kPausedTitle;
    if (recording_ != nullptr) title += kRecordingTitle;
    SDL_SetWindowTitle(window_, title.c_str());
}

void Window::Screenshot(const pc::Machine& machine) {
    pc::Frame frame;
    pc::Scanout(machine, frame, pc::BlinkPhase{true, true});
    std::string png;
    if (!EncodePng(frame, [&png](const uint8_t* data, size_t size) {
            png.append(reinterpret_cast<const char*>(data), size);
        })) {
        std::fprintf(stderr, "%sscreenshot not written: the picture cannot be encoded\n", kPrefix);
        return;
    }
    OutputFile file;
    std::string path, error;
    if (OpenStampedFile("png", file, &path, &error) && file.Write(png) && file.Commit()) {
        std::fprintf(stderr, "%sscreenshot %s\n", kPrefix, path.c_str());
    } else {
        if (error.empty()) error = file.error();
        std::fprintf(stderr, "%sscreenshot not written: %s\n", kPrefix, error.c_str());
    }
}

void Window::StartRecording(const pc::Machine& machine) {
    auto recording = std::make_unique<Recording>();
    std::string error;
    if (!OpenStampedFile("gif", recording->file, &recording->path, &error)) {
        std::fprintf(stderr, "%srecording not started: %s\n", kPrefix, error.c_str());
        return;
    }
    std::fprintf(stderr, "%srecording %s\n", kPrefix, recording->path.c_str());
    recording_ = std::move(recording);
    recording_->started = pacer_.FrameTime(machine.adapter().mode, Clock::now());
    redraw_ = true;  // the picture on screen is the first frame
    UpdateTitle();
}

void Window::StopRecording(const pc::Machine& machine) {
    if (recording_ == nullptr) return;
    std::unique_ptr<Recording> recording = std::move(recording_);
    const nanoseconds at = pacer_.FrameTime(machine.adapter().mode, Clock::now());
    const std::vector<uint8_t> bytes = recording->gif.Finish(at - recording->started);
    if (!bytes.empty() && recording->file.Write(bytes.data(), bytes.size()) &&
        recording->file.Commit()) {
        std::fprintf(stderr, "%srecorded %s\n", kPrefix, recording->path.c_str());
    } else {
        const std::string error = bytes.empty() ? recording->gif.error() : recording->file.error();
        std::fprintf(stderr, "%srecording not written: %s\n", kPrefix, error.c_str());
    }
    if (!finished_) UpdateTitle();
}

int Window::WaitAfterEnd(pc::Machine& machine, int exit_code) {
    finished_ = true;
    UpdateTitle();
    UpdatePointerVisibility(machine);
    TakeScreenChange(machine);
    scan_pending_ = true;
    auto done = [&] {
        if (X11ErrorGuard::WindowGone()) closed_ = true;
        return closed_ || quit_ || key_after_end_;
    };
    while (SignalHandlers::Pending() == 0) {
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) HandleEvent(machine, event);
        if (done()) break;
        const Clock::time_point now = Clock::now();
        UpdateScreen(machine, now);
        const auto ms = std::max<int64_t>(
            0, std::chrono::ceil<milliseconds>(
                   pacer_.WakeTime(machine.adapter().mode, now, scan_pending_ || redraw_) -
                   Clock::now())
                   .count());
        if (SDL_WaitEventTimeout(&event, static_cast<int>(ms)) != 0) HandleEvent(machine, event);
        if (done()) break;
    }
    if (SignalHandlers::Pending() != 0) return 128 + SignalHandlers::Pending();
    return quit_ ? 0 : exit_code;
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

// SDL_Init with the system libraries' own complaints (a display library that finds no server
// or no runtime folder) kept off stderr: a missing display is told in one line of ours.
bool InitVideoQuietly() {
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    const bool ok = SDL_Init(SDL_INIT_VIDEO) == 0;
    if (saved >= 0 && null >= 0) dup2(saved, STDERR_FILENO);
    if (null >= 0) close(null);
    if (saved >= 0) close(saved);
    return ok;
}

// The window's front-end once SDL's video is up.
int RunInWindow(const Options& options, pc::ProgramEntry entry, X11ErrorGuard& x11_errors) {
    SignalHandlers signals;
    pc::Machine machine(MachineOptions(options));
    Window window(options);
    if (!window.Open(machine.adapter().mode)) return 1;
    x11_errors.Watch(window.sdl_window());
    machine.SetHost(&window);
    const pc::ProgramOutcome outcome = pc::RunProgram(machine, entry);
    machine.SetHost(nullptr);
    int code = 0;
    if (SignalHandlers::Pending() != 0) {
        code = 128 + SignalHandlers::Pending();
    } else if (outcome.stopped || window.closed() || window.quit()) {
        code = 0;  // the window was closed or quit while the program ran
    } else {
        code = window.WaitAfterEnd(machine, outcome.exit_code.value_or(0));
    }
    window.StopRecording(machine);
    return code;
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
    if (!InitVideoQuietly()) {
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
    const int code = RunInWindow(options, entry, x11_errors);
    SDL_Quit();
    return code;
}

}  // namespace front
