// The keys the window keeps for itself (--help lists them): the program never sees them. Only
// SDL's headers.
#pragma once

#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include <cstdint>

namespace front {

enum class WindowKey { None, Quit, Fullscreen, Screenshot, Record, Pause, Script, NextAdapter };

enum class Shift { Any, Up, Down };

struct WindowKeyBinding {
    WindowKey key;
    SDL_Scancode scancode;
    bool ctrl;
    bool alt;
    Shift shift = Shift::Any;
};

inline constexpr WindowKeyBinding kWindowKeys[] = {
    {WindowKey::Quit, SDL_SCANCODE_F9, true, false},
    {WindowKey::Fullscreen, SDL_SCANCODE_RETURN, false, true},
    {WindowKey::Fullscreen, SDL_SCANCODE_KP_ENTER, false, true},
    {WindowKey::Screenshot, SDL_SCANCODE_F5, true, false, Shift::Up},
    {WindowKey::Record, SDL_SCANCODE_F5, true, true},
    // X servers on Linux keep Ctrl+Alt+F5 for switching to console 5: it never reaches a window.
    {WindowKey::Record, SDL_SCANCODE_F5, true, false, Shift::Down},
    {WindowKey::Pause, SDL_SCANCODE_PAUSE, false, true},
    {WindowKey::Script, SDL_SCANCODE_F11, true, false, Shift::Up},
    {WindowKey::NextAdapter, SDL_SCANCODE_F11, true, false, Shift::Down},
};

// Ctrl and Alt must be as bound (AltGr counts as neither), Shift where the binding says.
inline WindowKey WindowKeyFor(SDL_Scancode scancode, uint16_t modifiers) {
    const bool ctrl = (modifiers & KMOD_CTRL) != 0;
    const bool alt = (modifiers & KMOD_ALT) != 0;
    const Shift shift = (modifiers & KMOD_SHIFT) != 0 ? Shift::Down : Shift::Up;
    for (const WindowKeyBinding& binding : kWindowKeys) {
        if (binding.scancode == scancode && binding.ctrl == ctrl && binding.alt == alt &&
            (binding.shift == Shift::Any || binding.shift == shift)) {
            return binding.key;
        }
    }
    return WindowKey::None;
}

}  // namespace front
