// Errors of the X window system about our window once it is gone.
#pragma once

struct SDL_Window;

namespace front {

// While it lives, an X error that names the watched window (BadWindow, BadDrawable) does not
// end the process, as the X library's own handler would: it marks the window gone. The window
// can be gone under a request in two ways: destroyed from outside, or destroyed by us before a
// request that SDL sent about it on its second connection (a wake-up while it waited for events)
// reached the server. Both are a closed window. Every other error goes on to the handler that
// was there before. Make the guard before SDL_Init, so that SDL's own handler hands errors on to
// it, and let it go after SDL_Quit: errors still queued come in when SDL closes its connections.
class X11ErrorGuard {
  public:
    X11ErrorGuard();
    ~X11ErrorGuard();
    X11ErrorGuard(const X11ErrorGuard&) = delete;
    X11ErrorGuard& operator=(const X11ErrorGuard&) = delete;

    // Watches `window` (when it is an X window); its id stays watched after it is destroyed.
    void Watch(SDL_Window* window);
    // An X error said that the watched window no longer exists.
    static bool WindowGone();
};

}  // namespace front
