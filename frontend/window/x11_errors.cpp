/*
 * Puts a handler in front of the X library's current one and keeps its state in file-level
 * variables, since the C callback receives no object. Watch supplies the id the handler compares
 * with, and WindowGone reads the flag it sets. Only one guard may live at a time: a second would
 * save OnXError as its own next handler and recurse.
 */
#include "frontend/window/x11_errors.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace front {

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

using SetErrorHandler = XErrorHandler (*)(XErrorHandler);

void* g_library = nullptr;
SetErrorHandler g_set_handler = nullptr;
XErrorHandler g_next_handler = nullptr;
XID g_window = 0;
bool g_gone = false;

extern "C" int OnXError(Display* display, XErrorEvent* error) {
    // Zero means nothing is watched yet, so an error with resource id 0 is still passed on.
    if (g_window != 0 && error->resourceid == g_window &&
        (error->error_code == BadWindow || error->error_code == BadDrawable)) {
        g_gone = true;
        return 0;
    }
    return g_next_handler != nullptr ? g_next_handler(display, error) : 0;
}

}  // namespace

X11ErrorGuard::X11ErrorGuard() {
    g_window = 0;
    g_gone = false;
    // The library SDL uses for X: already loaded when SDL links it, loaded here when SDL would
    // load it later. Without it there is no X to guard against.
    g_library = SDL_LoadObject("libX11.so.6");
    if (g_library == nullptr) {
        SDL_ClearError();
        return;
    }
    g_set_handler =
        reinterpret_cast<SetErrorHandler>(SDL_LoadFunction(g_library, "XSetErrorHandler"));
    if (g_set_handler == nullptr) {
        SDL_ClearError();
        return;
    }
    g_next_handler = g_set_handler(OnXError);
}

X11ErrorGuard::~X11ErrorGuard() {
    // Restored before the unload below, because g_set_handler points into that library.
    if (g_set_handler != nullptr) g_set_handler(g_next_handler);
    g_set_handler = nullptr;
    g_next_handler = nullptr;
    g_window = 0;
    if (g_library != nullptr) SDL_UnloadObject(g_library);
    g_library = nullptr;
}

void X11ErrorGuard::Watch(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo fails unless the version is filled in first.
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
        g_window = info.info.x11.window;
    }
}

bool X11ErrorGuard::WindowGone() {
    // Stays true after the guard is destroyed, until another is constructed.
    return g_gone;
}

#else  // SDL without X

X11ErrorGuard::X11ErrorGuard() = default;
X11ErrorGuard::~X11ErrorGuard() = default;
void X11ErrorGuard::Watch(SDL_Window*) {}
bool X11ErrorGuard::WindowGone() {
    return false;
}

#endif

}  // namespace front
