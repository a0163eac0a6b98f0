/*
 * Reads the descriptor from the display handle of whichever window system SDL reports; lookups
 * that fail clear SDL's error, so none lingers for a later SDL_GetError.
 */
#include "frontend/window/display_connection.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace front {

int DisplayConnectionFd(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL checks this version before it fills the struct, so it is set before the call.
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE) {
        SDL_ClearError();
        return -1;
    }
#if defined(SDL_VIDEO_DRIVER_X11)
    if (info.subsystem == SDL_SYSWM_X11) return ConnectionNumber(info.info.x11.display);
#endif
#if defined(SDL_VIDEO_DRIVER_WAYLAND)
    if (info.subsystem == SDL_SYSWM_WAYLAND) {
        // The client library SDL has loaded for itself, looked up rather than linked.
        void* library = SDL_LoadObject("libwayland-client.so.0");
        if (library == nullptr) {
            SDL_ClearError();
            return -1;
        }
        using GetFd = int (*)(struct wl_display*);
        const auto get_fd = reinterpret_cast<GetFd>(SDL_LoadFunction(library, "wl_display_get_fd"));
        const int fd = get_fd != nullptr ? get_fd(info.info.wl.display) : -1;
        if (get_fd == nullptr) SDL_ClearError();
        // The descriptor belongs to the connection, not to this library handle, so it outlasts the
        // unload.
        SDL_UnloadObject(library);
        return fd;
    }
#endif
    return -1;
}

}  // namespace front
