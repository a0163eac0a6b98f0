// The outside end of the window's key benchmark: one X client for the whole run, so that nothing
// starts between a key and its picture. For each key name read from standard input (an X keysym
// name such as Return), it looks at the screen's lines, presses and releases the key through the
// X server's test extension, and looks at the lines again and again (shared memory, no copy
// through the socket) until they differ; it prints the milliseconds from just before the key to
// that look, or "none" when nothing changed within the time limit.
//
//     window_key_probe LEFT WIDTH LINE...
//
// reads the root window's pixels LEFT to LEFT+WIDTH-1 on each LINE. "ready" is printed once the
// client is connected; a line that names no key is answered "unknown".
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// More differing pixels than the text cursor's blink changes on a line it crosses.
constexpr int kChangedPixels = 64;
constexpr std::chrono::seconds kLimit{2};

// The lines, each an XImage in one shared segment.
class Lines {
  public:
    Lines(Display* display, int left, int width, std::vector<int> lines)
        : display_(display), left_(left), width_(width), lines_(std::move(lines)) {}
    ~Lines() {
        if (attached_) XShmDetach(display_, &segment_);
        for (XImage* image : images_) {
            image->data = nullptr;  // the segment's, not the image's
            XDestroyImage(image);
        }
        if (segment_.shmaddr != nullptr) shmdt(segment_.shmaddr);
    }
    Lines(const Lines&) = delete;
    Lines& operator=(const Lines&) = delete;

    bool Open() {
        const int screen = DefaultScreen(display_);
        Visual* visual = DefaultVisual(display_, screen);
        const unsigned depth = DefaultDepth(display_, screen);
        for (size_t i = 0; i < lines_.size(); ++i) {
            XImage* image =
                XShmCreateImage(display_, visual, depth, ZPixmap, nullptr, &segment_, width_, 1);
            if (image == nullptr || image->bits_per_pixel != 32) return false;
            images_.push_back(image);
        }
        const size_t line = static_cast<size_t>(images_[0]->bytes_per_line);
        segment_.shmid = shmget(IPC_PRIVATE, line * images_.size(), IPC_CREAT | 0600);
        if (segment_.shmid < 0) return false;
        segment_.shmaddr = static_cast<char*>(shmat(segment_.shmid, nullptr, 0));
        shmctl(segment_.shmid, IPC_RMID, nullptr);  // gone once both ends detach
        if (segment_.shmaddr == reinterpret_cast<char*>(-1)) {
            segment_.shmaddr = nullptr;
            return false;
        }
        segment_.readOnly = False;
        for (size_t i = 0; i < images_.size(); ++i) images_[i]->data = segment_.shmaddr + i * line;
        attached_ = XShmAttach(display_, &segment_) != 0;
        XSync(display_, False);
        pixels_ = line / 4 * images_.size();
        return attached_;
    }

    // The lines as the screen shows them now.
    std::vector<uint32_t> Look() {
        const Window root = DefaultRootWindow(display_);
        for (size_t i = 0; i < images_.size(); ++i) {
            XShmGetImage(display_, root, images_[i], left_, lines_[i], AllPlanes);
        }
        const auto* data = reinterpret_cast<const uint32_t*>(segment_.shmaddr);
        return {data, data + pixels_};
    }

  private:
    Display* display_;
    int left_, width_;
    std::vector<int> lines_;
    std::vector<XImage*> images_;
    XShmSegmentInfo segment_{};
    bool attached_ = false;
    size_t pixels_ = 0;
};

int Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    int count = 0;
    for (size_t i = 0; i < a.size(); ++i) count += (a[i] & 0xFFFFFF) != (b[i] & 0xFFFFFF);
    return count;
}

// `text` as a whole number from 0 up, or -1.
int Number(const char* text) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && value >= 0 && value < (1 << 16) ? static_cast<int>(value)
                                                                          : -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: window_key_probe LEFT WIDTH LINE...\n");
        return 2;
    }
    std::vector<int> numbers;
    for (int i = 1; i < argc; ++i) {
        numbers.push_back(Number(argv[i]));
        if (numbers.back() < 0) {
            std::fprintf(stderr, "window_key_probe: not a number of pixels: %s\n", argv[i]);
            return 2;
        }
    }
    const int left = numbers[0], width = numbers[1];
    const std::vector<int> lines(numbers.begin() + 2, numbers.end());
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "window_key_probe: cannot open the display\n");
        return 1;
    }
    const int screen = DefaultScreen(display);
    bool inside = width > 0 && left + width <= DisplayWidth(display, screen);
    for (const int line : lines) inside = inside && line < DisplayHeight(display, screen);
    if (!inside) {
        std::fprintf(stderr, "window_key_probe: the lines are not all on the screen\n");
        XCloseDisplay(display);
        return 2;
    }
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor) ||
        !XShmQueryExtension(display)) {
        std::fprintf(stderr, "window_key_probe: the X server lacks XTEST or MIT-SHM\n");
        XCloseDisplay(display);
        return 1;
    }
    {
        Lines look(display, left, width, lines);
        if (!look.Open()) {
            std::fprintf(stderr, "window_key_probe: cannot share the screen's lines\n");
            XCloseDisplay(display);
            return 1;
        }
        std::printf("ready\n");
        std::fflush(stdout);
        std::string name;
        while (std::getline(std::cin, name)) {
            const KeySym sym = XStringToKeysym(name.c_str());
            const KeyCode key = sym != NoSymbol ? XKeysymToKeycode(display, sym) : 0;
            if (key == 0) {
                std::printf("unknown\n");
                std::fflush(stdout);
                continue;
            }
            const std::vector<uint32_t> before = look.Look();
            const Clock::time_point sent = Clock::now();
            XTestFakeKeyEvent(display, key, True, CurrentTime);
            XTestFakeKeyEvent(display, key, False, CurrentTime);
            XFlush(display);
            bool changed = false;
            while (!changed && Clock::now() - sent < kLimit) {
                changed = Differing(before, look.Look()) >= kChangedPixels;
            }
            const std::chrono::duration<double, std::milli> took = Clock::now() - sent;
            if (changed) {
                std::printf("%.3f\n", took.count());
            } else {
                std::printf("none\n");
            }
            std::fflush(stdout);
        }
    }
    XCloseDisplay(display);
    return 0;
}
