#include "frontend/window/window.h"

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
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
#include <utility>
#include <vector>

#include "frontend/common/gif.h"
#include "frontend/common/output_file.h"
#include "frontend/common/png.h"
#include "frontend/common/screens.h"
#include "frontend/session/pointer_follower.h"
#include "frontend/session/script_recorder.h"
#include "frontend/session/session.h"
#include "frontend/session/signals.h"
#include "frontend/session/view.h"
#include "frontend/window/display_connection.h"
#include "frontend/window/host_keys.h"
#include "frontend/window/presenters.h"
#include "frontend/window/window_keys.h"
#include "frontend/window/x11_errors.h"
#include "platform/host/frame.h"
#include "platform/host/machine_handle.h"
#include "platform/host/program.h"
#include "platform/host/scanout.h"
#include "platform/host/screen.h"

namespace front {
namespace {

using Clock = Session::Clock;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;

constexpr const char* kPrefix = "glyphdemo: ";
constexpr const char* kTitle = "glyphdemo";
constexpr const char* kFinishedTitle = " - the program has finished (any key closes)";
constexpr const char* kPausedTitle = " - paused (Alt+Pause resumes)";
constexpr const char* kRecordingTitle = " - recording (Ctrl+Alt+F5 stops)";
constexpr const char* kScriptTitle = " - recording a script (Ctrl+F11 stops)";

// Where the window system's connection is not known, SDL's own wait is taken in steps this
// long, the signals looked at between them.
constexpr milliseconds kSignalLook{5};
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
    const pc::ScreenGeometry screen = mode.geometry;
    return {screen.width, screen.height};
}

// An animation being recorded: the file is made when it starts, filled when it stops.
struct Recording {
    OutputFile file;
    std::string path;
    GifRecorder gif{file};   // written into the file frame by frame
    nanoseconds started{0};  // on the pacer's frame clock
};

// The window as a driver of the session: SDL's events and the window's own keys, its sizing,
// presenter and recording.
class Window final : public SessionDriver {
  public:
    explicit Window(const Options& options) : options_(options), session_(*this, {}) {}
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Creates the window at the size for `mode`; false with a message on stderr.
    bool Open(const pc::DisplayMode& mode);
    Session& session() { return session_; }
    // Writes a recording that is still going, and a script.
    void StopRecording();
    void StopScript();

    SDL_Window* sdl_window() const { return window_; }

    bool TakeInput() override;
    void Polled() override;
    bool Show(const Showing& showing) override;
    void Wait(Clock::time_point until, bool input) override;
    // Closed or quit while the program runs: 0; once it has ended, closing gives its exit code.
    std::optional<int> Ended() const override;
    void Finished(std::optional<int> exit_code) override;
    void MachineChanged() override;

  private:
    pc::MachineHandle& machine() { return session_.machine(); }
    void HandleEvent(const SDL_Event& event);
    void HandleWindowEvent(const SDL_WindowEvent& event);
    void HandleButton(const SDL_MouseButtonEvent& event);
    void HandleKey(const SDL_KeyboardEvent& key);
    // A key the window keeps; false when `key` is none of them.
    bool HandleWindowKey(const SDL_KeyboardEvent& key);
    // Keeps the emulated mouse under the host pointer, or the pointer on the emulated mouse
    // when the picture moved under it.
    void FollowPointer();
    void PlacePointer(std::pair<double, double> pixels);
    void UpdatePointerVisibility();
    void WindowResized();
    // Once the window manager has put its frame around the window: the window as large as fits
    // the usable area less that frame, centred in it.
    void FitToFrame();
    void ReportReduced(const view::WindowFit& fit) const;
    void ToggleFullscreen();
    void TogglePause();
    void Screenshot();
    void StartRecording();
    void ToggleScript();
    void NextAdapter();
    void UpdateTitle();
    // The host pointer in output pixels.
    std::pair<double, double> PointerPixels() const;
    view::Rect PictureRect() {
        return view::Letterbox(presenter_->output_size(), ImageSize(machine().mode()),
                               options_.square_pixels);
    }

    const Options& options_;
    Session session_;
    SDL_Window* window_ = nullptr;
    int display_fd_ = -1;  // the window system's connection, where known
    view::WindowFit fit_;
    view::Size image_;  // the picture the window opened for
    bool frame_known_ = false;
    Clock::time_point opened_ = Clock::now();
    std::unique_ptr<Presenter> presenter_;
    view::Size window_size_;  // in the window system's units

    // The host pointer, in window units, while it is over the window.
    struct Pointer {
        bool in_window = false;
        int x = 0, y = 0;
        bool hidden = false;
    } pointer_;
    view::PointerFollower follower_;

    std::unique_ptr<Recording> recording_;
    ScriptRecorder script_;
    bool closed_ = false;
    bool quit_ = false;
    int exit_code_ = 0;  // the program's, once it has ended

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
    const std::string title =
        std::string(kTitle) + " - " + std::string(pc::AdapterProfileName(options_.adapter));
    window_ =
        SDL_CreateWindow(title.c_str(), usable.x + std::max(0, (usable.w - fit.size.width) / 2),
                         usable.y + std::max(0, (usable.h - fit.size.height) / 2), fit.size.width,
                         fit.size.height, flags);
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

    presenter_ = MakePresenter(window_, WantRenderer(), options_.square_pixels,
                               view::CrtLookFor(options_.crt, options_.adapter));
    if (presenter_ == nullptr) return false;
    if (const char* trace = std::getenv("GLYPHDEMO_TRACE"); trace != nullptr && trace[0] == '1') {
        trace_ = true;
        std::fprintf(stderr, "%sdrawing with the %s\n", kPrefix, presenter_->name());
    }
    SDL_DisplayMode display{};
    if (SDL_GetWindowDisplayMode(window_, &display) == 0 && display.refresh_rate > 0) {
        session_.SetRefreshInterval(nanoseconds(1'000'000'000 / display.refresh_rate));
    }
    SDL_GetWindowSize(window_, &window_size_.width, &window_size_.height);
    display_fd_ = DisplayConnectionFd(window_);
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
    session_.Redraw();
    follower_.KeepCell();
}

bool Window::TakeInput() {
    bool any = false;
    SDL_Event event;
    // One look at the window system, then the queue: each SDL_PollEvent would look again.
    SDL_PumpEvents();
    while (!session_.holding() &&
           SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        any = true;
        HandleEvent(event);
    }
    if (!frame_known_) FitToFrame();
    return any;
}

void Window::Wait(Clock::time_point until, bool input) {
    if (!input) {
        WaitFor(-1, 0, until);
        return;
    }
    // One look at the window system, which also sends what was drawn: what it brings needs no
    // sleep.
    SDL_PumpEvents();
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return;
    if (display_fd_ >= 0) {
        WaitFor(display_fd_, POLLIN, until);
        return;
    }
    const int look = static_cast<int>(kSignalLook.count());
    while (HostSignals::Pending() == 0) {
        const int left = MillisecondsUntil(until);
        const int step = left < 0 ? look : std::min(left, look);
        if (SDL_WaitEventTimeout(nullptr, step) != 0 || (left >= 0 && left <= step)) return;
    }
}

std::optional<int> Window::Ended() const {
    if (quit_) return 0;
    if (closed_ || X11ErrorGuard::WindowGone()) return session_.finished() ? exit_code_ : 0;
    return std::nullopt;
}

void Window::Polled() {
    FollowPointer();
    UpdatePointerVisibility();
}

void Window::HandleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            closed_ = true;
            break;
        case SDL_KEYDOWN:
            HandleKey(event.key);
            break;
        case SDL_MOUSEMOTION:
            pointer_.in_window = true;
            pointer_.x = event.motion.x;
            pointer_.y = event.motion.y;
            follower_.PointerMoved();
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            HandleButton(event.button);
            break;
        case SDL_WINDOWEVENT:
            HandleWindowEvent(event.window);
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            presenter_->Invalidate();
            session_.Redraw();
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
            session_.Redraw();
            break;
        case SDL_WINDOWEVENT_CLOSE:
            closed_ = true;
            break;
        default:
            break;
    }
}

void Window::HandleButton(const SDL_MouseButtonEvent& event) {
    pointer_.x = event.x;
    pointer_.y = event.y;
    follower_.PointerMoved();
    if (!options_.mouse || session_.finished() || session_.paused()) return;
    std::optional<pc::MouseButton> button;
    if (event.button == SDL_BUTTON_LEFT) button = pc::MouseButton::kLeft;
    if (event.button == SDL_BUTTON_RIGHT) button = pc::MouseButton::kRight;
    if (event.button == SDL_BUTTON_MIDDLE) button = pc::MouseButton::kMiddle;
    if (!button) return;
    FollowPointer();  // the press happens where the pointer is
    session_.Button(*button, event.type == SDL_MOUSEBUTTONDOWN);
}

bool Window::HandleWindowKey(const SDL_KeyboardEvent& key) {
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
            Screenshot();
            break;
        case WindowKey::Record:
            if (recording_ != nullptr) {
                StopRecording();
            } else {
                StartRecording();
            }
            break;
        case WindowKey::Pause:
            TogglePause();
            break;
        case WindowKey::Script:
            ToggleScript();
            break;
        case WindowKey::NextAdapter:
            NextAdapter();
            break;
        case WindowKey::None:
            break;
    }
    return true;
}

void Window::HandleKey(const SDL_KeyboardEvent& key) {
    if (HandleWindowKey(key)) return;
    const SDL_Scancode scancode = key.keysym.scancode;
    if (session_.finished()) {
        if (key.repeat == 0 && !IsModifierOrLock(scancode)) session_.CloseFinalScreen();
        return;
    }
    // Held keys repeat as the keyboard's typematic would.
    if (const std::optional<uint16_t> word = BiosKeyFor(scancode, key.keysym.mod)) {
        if (session_.PushKey(*word) && trace_ && !key_time_) {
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

void Window::FollowPointer() {
    if (!options_.mouse || session_.finished()) return;
    const pc::ScreenGeometry screen = machine().geometry();
    const view::Size extent{screen.mouse_width, screen.mouse_height};
    std::optional<std::pair<double, double>> pointer;
    if (pointer_.in_window) pointer = PointerPixels();
    const auto place = follower_.Follow(session_, PictureRect(), extent, pointer);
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

void Window::UpdatePointerVisibility() {
    // Hidden over the whole window, bars included, while the program shows its own cursor.
    const bool hide =
        options_.mouse && !session_.finished() && pointer_.in_window && machine().mouse().visible;
    if (hide != pointer_.hidden) {
        SDL_ShowCursor(hide ? SDL_DISABLE : SDL_ENABLE);
        pointer_.hidden = hide;
    }
}

bool Window::Show(const Showing& showing) {
    view::Damage damage;
    const pc::Frame& frame = session_.pictures().Next(machine().machine(), showing.phase, &damage);
    if (showing.changed) key_shown_ = true;
    if (!damage.any && !showing.redraw) return false;
    presenter_->Show(frame, damage);
    if (recording_ != nullptr &&
        !recording_->gif.Add(frame, session_.pacer().FrameTime(machine().mode(), showing.at) -
                                        recording_->started)) {
        StopRecording();
    }
    if (key_time_ && key_shown_) {
        const std::chrono::duration<double, std::milli> ms = Clock::now() - *key_time_;
        std::fprintf(stderr, "%skey to frame %.1f ms\n", kPrefix, ms.count());
        key_time_.reset();
    }
    return true;
}

void Window::ToggleFullscreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    WindowResized();
}

void Window::TogglePause() {
    session_.TogglePause();
    UpdateTitle();
}

void Window::UpdateTitle() {
    std::string title = std::string(kTitle) + " - " +
                        std::string(pc::AdapterProfileName(machine().settings().adapter));
    if (session_.finished()) {
        SDL_SetWindowTitle(window_, (title + kFinishedTitle).c_str());
        return;
    }
    if (session_.paused()) title += kPausedTitle;
    if (recording_ != nullptr) title += kRecordingTitle;
    if (script_.recording()) title += kScriptTitle;
    SDL_SetWindowTitle(window_, title.c_str());
}

void Window::Screenshot() {
    pc::Frame frame;
    pc::Scanout(machine().machine(), frame, pc::BlinkPhase{true, true});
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

void Window::StartRecording() {
    auto recording = std::make_unique<Recording>();
    std::string error;
    if (!OpenStampedFile("gif", recording->file, &recording->path, &error)) {
        std::fprintf(stderr, "%srecording not started: %s\n", kPrefix, error.c_str());
        return;
    }
    std::fprintf(stderr, "%srecording %s\n", kPrefix, recording->path.c_str());
    recording_ = std::move(recording);
    recording_->started = session_.pacer().FrameTime(machine().mode(), Clock::now());
    session_.Redraw();  // the picture on screen is the first frame
    UpdateTitle();
}

void Window::StopRecording() {
    if (recording_ == nullptr) return;
    std::unique_ptr<Recording> recording = std::move(recording_);
    const nanoseconds at = session_.pacer().FrameTime(machine().mode(), Clock::now());
    if (recording->gif.Finish(at - recording->started) && recording->file.Commit()) {
        std::fprintf(stderr, "%srecorded %s\n", kPrefix, recording->path.c_str());
    } else {
        const std::string error =
            recording->gif.error().empty() ? recording->file.error() : recording->gif.error();
        std::fprintf(stderr, "%srecording not written: %s\n", kPrefix, error.c_str());
    }
    if (!session_.finished()) UpdateTitle();
}

void Window::ToggleScript() {
    std::string message;
    if (script_.recording()) {
        StopScript();
        return;
    }
    script_.Start(session_, recording_ != nullptr ? recording_->path : "", &message);
    std::fprintf(stderr, "%s%s\n", kPrefix, message.c_str());
    UpdateTitle();
}

void Window::StopScript() {
    if (!script_.recording()) return;
    std::string message;
    script_.Stop(session_, "window", &message);
    std::fprintf(stderr, "%s%s\n", kPrefix, message.c_str());
    if (!session_.finished()) UpdateTitle();
}

void Window::NextAdapter() {
    pc::MachineSettings settings = machine().settings();
    settings.adapter = NextDemoAdapter(settings.adapter);
    session_.SwitchMachine(settings);
}

void Window::MachineChanged() {
    presenter_->Invalidate();
    follower_.KeepCell();
    UpdateTitle();
}

void Window::Finished(std::optional<int> exit_code) {
    exit_code_ = exit_code.value_or(0);
    UpdateTitle();
    UpdatePointerVisibility();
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

// The window's front-end once SDL's video is up. Ctrl+C, SIGTERM and SIGHUP end it with their own
// exit codes (128 + the signal), its recording written, at once: the window system takes the
// window down with the process's connection, where taking it down first would wait for the
// server's answers.
int RunInWindow(const Options& options, pc::ProgramEntry entry, X11ErrorGuard& x11_errors) {
    HostSignals signals({SIGINT, SIGTERM, SIGHUP}, false);
    pc::MachineHandle machine(MachineOptions(options));
    Window window(options);
    if (!window.Open(machine.mode())) return 1;
    x11_errors.Watch(window.sdl_window());
    window.session().StartWith(StartWalk(options));
    const int code = window.session().Run(machine, entry);
    window.StopScript();
    window.StopRecording();
    if (HostSignals::Pending() != 0) {
        std::fflush(nullptr);
        std::_Exit(code);
    }
    return code;
}

}  // namespace

int RunWindow(const Options& options, pc::ProgramEntry entry) {
    if (!HaveDisplay()) {
        NoDisplay("");
        return 1;
    }
    // Ctrl+C, SIGTERM and SIGHUP end the process with their own exit codes, not as a closed
    // window.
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
