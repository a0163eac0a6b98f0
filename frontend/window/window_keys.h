// The keys the window keeps for itself (--help lists them): the program never sees them. Only
// SDL's headers.
#pragma once

#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include <cstdint>

namespace front {

enum class WindowKey { None, Quit, Fullscreen, Screenshot, Record, Pause };

struct WindowKeyBinding {
    WindowKey key;
    SDL_Scancode scancode;
    bool ctrl;
    bool alt;
};

inline constexpr WindowKeyBinding kWindowKeys[] = {
    {WindowKey::Quit, SDL_SCANCODE_F9, true, false},
    {WindowKey::Fullscreen, SDL_SCANCODE_RETURN, false, true},
    {WindowKey::Fullscreen, SDL_SCANCODE_KP_ENTER, false, true},
    {WindowKey::Screenshot, SDL_SCANCODE_F5, true, false},
    {WindowKey::Record, SDL_SCANCODE_F5, true, true},
    {WindowKey::Pause, SDL_SCANCODE_PAUSE, false, true},
};

// Shift does not matter; Ctrl and Alt must be as bound (AltGr counts as neither).
inline WindowKey WindowKeyFor(SDL_Scancode scancode, uint16_t modifiers) {
    const bool ctrl = (modifiers & KMOD_CTRL) != 0;
    const bool alt = (modifiers & KMOD_ALT) != 0;
    for (const WindowKeyBinding& binding : kWindowKeys) {
        if (binding.scancode == scancode && binding.ctrl == ctrl && binding.alt == alt) {
            return binding.key;
        }
    }
    return WindowKey::None;
}

}  // namespace front
