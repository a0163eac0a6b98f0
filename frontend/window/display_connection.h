// The window system's connection that SDL reads the window's events from.
#pragma once

struct SDL_Window;

namespace front {

// The connection's file descriptor, for a sleep that watches it together with the signals' pipe
// (SDL's own wait watches it alone, and a signal would not end it); -1 where it is not known: a
// window system other than X11 and Wayland, or Wayland's client library not at hand.
int DisplayConnectionFd(SDL_Window* window);

}  // namespace front
