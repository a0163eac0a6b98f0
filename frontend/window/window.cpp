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
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "frontend/common/capture_folder.h"
#include "frontend/common/gif.h"
#include "frontend/common/glyph_export.h"
#include "frontend/common/output_file.h"
#include "frontend/common/panel_picture.h"
#include "frontend/common/png.h"
#include "frontend/common/screens.h"
#include "frontend/common/spot_facts.h"
#include "frontend/session/pointer_follower.h"
#include "frontend/session/scaler.h"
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
constexpr const char* kInspectorTitle = " - inspector (Ctrl+F12 hides it)";
// How long the title names a capture just saved.
constexpr std::chrono::seconds kSavedNoteTime{4};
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

// An animation being recorded: written frame by frame into a hidden temporary, put under its
// name when it stops.
struct Recording {
    OutputFile file;
    GifRecorder gif{file};
    nanoseconds started{0};  // on the pacer's frame clock
    const char* key = "";    // the key that started it, which stops it too
};

// The window as a driver of the session: SDL's events and the window's own keys, its sizing,
// presenter and recording.
class Window final : public SessionDriver {
  public:
    Window(const Options& options, std::string capture_folder)
        : options_(options),
          placement_{options.square_pixels, options.integer_scaling, options.scale},
          capture_folder_(std::move(capture_folder)),
          session_(*this, {}) {}
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Creates the window at the size for `mode`, with `icon`; false with a message on stderr.
    bool Open(const pc::DisplayMode& mode, const pc::Frame& icon);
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
    // Says once that the --scale asked for does not fit.
    void ReportReduced(const view::WindowFit& fit);
    // Bounds the window's size; again whenever the presenter may have made the window anew.
    void LimitSize();
    void ToggleFullscreen();
    void TogglePause();
    // The screen's own pixels, or `shown`: the picture as the window shows it.
    void Screenshot(bool shown);
    void ToggleInspector();
    void ExportGlyphs();
    // Where the picture and the inspector's panel go in the output while it shows.
    struct PanelLayout {
        view::Rect screen;
        view::Point at;
    };
    PanelLayout InspectorLayout();
    // The picture pixel the inspector describes: under the host pointer where it is over the
    // picture, else under the program's mouse.
    PicturePoint InspectedPoint();
    // Whether output column `x` lies on the panel beside the picture, where the pointer reads
    // the panel, not the screen.
    bool OverPanel(double x) {
        return inspector_.on && inspector_.widened > 0 && x >= InspectorLayout().at.x;
    }
    void StartRecording(const char* key);
    // The title names `path` as saved for a few seconds.
    void NoteSaved(const std::string& path);
    void ToggleScript();
    void NextAdapter();
    void UpdateTitle();
    // The host pointer in output pixels.
    std::pair<double, double> PointerPixels() const;
    view::Rect PictureRect() {
        const view::Size output = presenter_->output_size();
        const view::Rect screen = inspector_.on ? InspectorLayout().screen
                                                : view::Rect{0, 0, output.width, output.height};
        view::Rect rect = view::PictureRect({screen.width, screen.height},
                                            ImageSize(machine().mode()), placement_);
        rect.x += screen.x;
        rect.y += screen.y;
        return rect;
    }

    const Options& options_;
    view::Placement placement_;
    std::string capture_folder_;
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

    // The inspector: its panel's scale, the window width it added beside the picture (0: the
    // panel lies over the picture), the spot it last described.
    struct Inspector {
        bool on = false;
        int scale = 1;
        int widened = 0;  // window units
        std::optional<std::pair<int, int>> spot;
        pc::Frame panel;
    } inspector_;

    std::unique_ptr<Recording> recording_;
    std::string saved_note_;  // " - saved NAME" while the title shows it
    Clock::time_point saved_until_;
    bool reported_reduced_ = false;
    bool oversize_ = false;  // larger than the window may be, until it is brought back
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

bool Window::Open(const pc::DisplayMode& mode, const pc::Frame& icon) {
    const auto [usable, bounds] = DesktopAreas();
    const view::Size image = ImageSize(mode);
    image_ = image;
    view::WindowFit fit = view::FitWindow(image, placement_, {usable.w, usable.h});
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
    presenter_ = MakePresenter(window_, WantRenderer(), placement_,
                               view::CrtLookFor(options_.crt, options_.adapter));
    if (presenter_ == nullptr) return false;
    // After the presenter: SDL's renderer may make the window anew, without the old limits.
    LimitSize();
    if (SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<uint32_t*>(icon.pixels.data()), icon.width, icon.height, 32, icon.width * 4,
            SDL_PIXELFORMAT_RGBA32)) {
        SDL_SetWindowIcon(window_, surface);
        SDL_FreeSurface(surface);
    }
    SDL_ShowWindow(window_);
    if (fit.reduced) ReportReduced(fit);
    fit_ = fit;
    frame_known_ = options_.fullscreen;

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

void Window::ReportReduced(const view::WindowFit& fit) {
    if (!fit.reduced || reported_reduced_) return;
    reported_reduced_ = true;
    std::fprintf(stderr,
                 "%s--scale %d does not fit on the desktop; the window is as large as fits\n",
                 kPrefix, options_.scale);
}

void Window::LimitSize() {
    const auto [usable, bounds] = DesktopAreas();
    const view::Size base = view::BaseSize(image_, options_.square_pixels);
    SDL_SetWindowMinimumSize(window_, std::max(1, base.width / 4), std::max(1, base.height / 4));
    if (bounds.w > 0 && bounds.h > 0) {
        SDL_SetWindowMaximumSize(window_, kMaxDesktops * bounds.w, kMaxDesktops * bounds.h);
    }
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
    const view::WindowFit fit = view::FitWindow(image_, placement_, inside);
    SDL_SetWindowSize(window_, fit.size.width, fit.size.height);
    SDL_SetWindowPosition(window_,
                          usable.x + left + std::max(0, (inside.width - fit.size.width) / 2),
                          usable.y + top + std::max(0, (inside.height - fit.size.height) / 2));
    ReportReduced(fit);
    fit_ = fit;
}

void Window::WindowResized() {
    SDL_GetWindowSize(window_, &window_size_.width, &window_size_.height);
    // Where no window manager holds the window to its limits (or one ignores them), the window
    // is brought back to them before anything is drawn at that size.
    const auto [usable, bounds] = DesktopAreas();
    const view::Size cap{kMaxDesktops * bounds.w, kMaxDesktops * bounds.h};
    oversize_ = bounds.w > 0 && bounds.h > 0 &&
                (window_size_.width > cap.width || window_size_.height > cap.height);
    if (oversize_) {
        SDL_SetWindowSize(window_, std::min(window_size_.width, cap.width),
                          std::min(window_size_.height, cap.height));
        return;
    }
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
    if (!saved_note_.empty()) until = std::min(until, saved_until_);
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
    if (!saved_note_.empty() && Clock::now() >= saved_until_) {
        saved_note_.clear();
        UpdateTitle();
    }
    FollowPointer();
    UpdatePointerVisibility();
    if (inspector_.on) {
        const PicturePoint point = InspectedPoint();
        if (!inspector_.spot || inspector_.spot->first != point.x ||
            inspector_.spot->second != point.y) {
            session_.Redraw();  // the panel describes another spot
        }
    }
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
    const WindowKeyBinding* binding = WindowKeyBindingFor(key.keysym.scancode, key.keysym.mod);
    if (binding == nullptr) return false;
    if (key.repeat != 0) return true;
    switch (binding->key) {
        case WindowKey::Quit:
            quit_ = true;
            break;
        case WindowKey::Fullscreen:
            ToggleFullscreen();
            break;
        case WindowKey::Screenshot:
        case WindowKey::ShownScreenshot:
            Screenshot(binding->key == WindowKey::ShownScreenshot);
            break;
        case WindowKey::Record:
            if (recording_ != nullptr) {
                StopRecording();
            } else {
                StartRecording(binding->name);
            }
            break;
        case WindowKey::Pause:
            TogglePause();
            break;
        case WindowKey::Inspector:
            ToggleInspector();
            break;
        case WindowKey::ExportGlyphs:
            ExportGlyphs();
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
    if (pointer_.in_window && !OverPanel(PointerPixels().first)) pointer = PointerPixels();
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
    if (oversize_ || (!damage.any && !showing.redraw)) return false;
    if (inspector_.on) {
        const PicturePoint point = InspectedPoint();
        inspector_.spot = {point.x, point.y};
        const PanelLayout layout = InspectorLayout();
        inspector_.panel =
            PanelPicture(machine(), Inspect(machine(), point.x, point.y), inspector_.scale,
                         inspector_.widened > 0 ? presenter_->output_size().height : 0);
        const PanelPlacement placement{&inspector_.panel, layout.at, layout.screen};
        presenter_->Show(frame, damage, &placement);
    } else {
        presenter_->Show(frame, damage);
    }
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
    if (inspector_.on) title += kInspectorTitle;
    if (session_.paused()) title += kPausedTitle;
    if (recording_ != nullptr) title += std::string(" - recording (") + recording_->key + " stops)";
    if (script_.recording()) title += kScriptTitle;
    title += saved_note_;
    SDL_SetWindowTitle(window_, title.c_str());
}

void Window::NoteSaved(const std::string& path) {
    const size_t slash = path.rfind('/');
    saved_note_ = " - saved " + (slash == std::string::npos ? path : path.substr(slash + 1));
    saved_until_ = Clock::now() + kSavedNoteTime;
    UpdateTitle();
}

void Window::Screenshot(bool shown) {
    pc::Frame frame;
    pc::Scanout(machine().machine(), frame, pc::BlinkPhase{true, true});
    PngShape shape = ScreenShape(frame.width, frame.height);
    if (shown) {
        const view::Rect rect = PictureRect();
        frame = view::ScaledFrame(frame, {rect.width, rect.height},
                                  view::CrtLookFor(options_.crt, options_.adapter));
        shape = {};  // the window's pixels are square
    }
    OutputFile file;
    std::string error;
    if (!OpenStampedFile(capture_folder_, "png", file, &error)) {
        std::fprintf(stderr, "%sscreenshot not written: %s\n", kPrefix, error.c_str());
        return;
    }
    PngBands bands = PngBandsOf(frame);
    bands.shape = shape;
    const bool encoded =
        EncodePng(bands, [&file](const uint8_t* data, size_t size) { file.Write(data, size); });
    if (!encoded) {
        std::fprintf(stderr, "%sscreenshot not written: the picture cannot be encoded\n", kPrefix);
    } else if (file.Commit()) {
        std::fprintf(stderr, "%sscreenshot %s\n", kPrefix, file.path().c_str());
        NoteSaved(file.path());
    } else {
        std::fprintf(stderr, "%sscreenshot not written: %s\n", kPrefix, file.error().c_str());
    }
}

Window::PanelLayout Window::InspectorLayout() {
    const view::Size output = presenter_->output_size();
    const int width = kPanelWidth * inspector_.scale;
    if (inspector_.widened > 0 && width < output.width) {
        return {{0, 0, output.width - width, output.height}, {output.width - width, 0}};
    }
    // Over the picture, on the side away from the spot it describes.
    const view::Rect whole = view::PictureRect(output, ImageSize(machine().mode()), placement_);
    const bool spot_right =
        inspector_.spot && inspector_.spot->first * 2 >= machine().geometry().width;
    return {{0, 0, output.width, output.height},
            {spot_right ? whole.x : std::max(0, whole.x + whole.width - width), whole.y}};
}

PicturePoint Window::InspectedPoint() {
    const pc::ScreenGeometry& screen = machine().geometry();
    if (pointer_.in_window) {
        const auto [x, y] = PointerPixels();
        const std::optional<view::Point> pixel =
            view::PixelUnderPointer(x, y, PictureRect(), {screen.width, screen.height});
        if (!OverPanel(x) && pixel) return {pixel->x, pixel->y};
    }
    return PointOfMouse(machine());
}

void Window::ToggleInspector() {
    inspector_.on = !inspector_.on;
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    int width = 0, height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    if (inspector_.on) {
        // Readable: the panel's text as large as the picture's, at least as drawn.
        const view::Size output = presenter_->output_size();
        inspector_.scale = std::clamp(output.height / 480, 1, 4);
        inspector_.spot.reset();
        // Wider by the panel where the desktop has room, else the panel goes over the picture.
        const int added =
            (kPanelWidth * inspector_.scale * std::max(1, width) + std::max(1, output.width) - 1) /
            std::max(1, output.width);
        const auto [usable, bounds] = DesktopAreas();
        if (!full && width + added <= usable.w) {
            int x = 0, y = 0;
            SDL_GetWindowPosition(window_, &x, &y);
            SDL_SetWindowSize(window_, width + added, height);
            if (x + width + added > usable.x + usable.w) {
                SDL_SetWindowPosition(window_, usable.x + usable.w - width - added, y);
            }
            inspector_.widened = added;
        }
    } else if (inspector_.widened > 0) {
        if (!full) SDL_SetWindowSize(window_, std::max(1, width - inspector_.widened), height);
        inspector_.widened = 0;
    }
    WindowResized();
    UpdateTitle();
}

void Window::ExportGlyphs() {
    for (const std::string& message :
         WriteStampedGlyphs(capture_folder_, LoadedGlyphs(machine()))) {
        std::fprintf(stderr, "%s\n", message.c_str());
    }
}

void Window::StartRecording(const char* key) {
    auto recording = std::make_unique<Recording>();
    std::string error;
    if (!OpenStampedFile(capture_folder_, "gif", recording->file, &error)) {
        std::fprintf(stderr, "%srecording not started: %s\n", kPrefix, error.c_str());
        return;
    }
    std::fprintf(stderr, "%srecording %s\n", kPrefix, recording->file.path().c_str());
    recording->key = key;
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
        std::fprintf(stderr, "%srecorded %s\n", kPrefix, recording->file.path().c_str());
        if (!session_.finished()) NoteSaved(recording->file.path());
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
    script_.Start(session_, capture_folder_, recording_ != nullptr ? recording_->file.path() : "",
                  &message);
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
int RunInWindow(const Options& options, pc::ProgramEntry entry, const pc::Frame& icon,
                X11ErrorGuard& x11_errors, std::string capture_folder) {
    HostSignals signals({SIGINT, SIGTERM, SIGHUP}, false);
    pc::MachineHandle machine(MachineOptions(options));
    Window window(options, std::move(capture_folder));
    if (!window.Open(machine.mode(), icon)) return 1;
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

int RunWindow(const Options& options, pc::ProgramEntry entry, const pc::Frame& icon) {
    std::string capture_folder, error;
    if (!CaptureFolder(options.capture_dir, &capture_folder, &error)) {
        std::fprintf(stderr, "%s%s\n", kPrefix, error.c_str());
        return 2;
    }
    if (!HaveDisplay()) {
        NoDisplay("");
        return 1;
    }
    // One application with the desktop entry (StartupWMClass) and the icons it names, unless
    // the user names it otherwise.
    setenv("SDL_VIDEO_X11_WMCLASS", "glyphdemo", 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", "glyphdemo", 0);
    // Ctrl+C, SIGTERM and SIGHUP end the process with their own exit codes, not as a closed
    // window.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // The window reads keys, never text: Xlib's input method need not parse the locale's table
    // of compose sequences, most of the start in a UTF-8 locale. (Dead keys give no key event
    // either way.) A table the user names is theirs.
    setenv("XCOMPOSEFILE", "/dev/null", 0);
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
    const int code = RunInWindow(options, entry, icon, x11_errors, std::move(capture_folder));
    SDL_Quit();
    return code;
}

}  // namespace front
