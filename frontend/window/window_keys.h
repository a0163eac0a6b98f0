// The keys the window keeps for itself (--help lists them): the program never sees them. Only
// SDL's headers.
#pragma once

#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include <cstdint>

namespace front {

enum class WindowKey {
    None,
    Quit,
    Fullscreen,
    Screenshot,
    ShownScreenshot,
    Record,
    Pause,
    Inspector,
    ExportGlyphs,
    Script,
    NextAdapter
};

enum class Shift { Any, Up, Down };

struct WindowKeyBinding {
    WindowKey key;
    SDL_Scancode scancode;
    bool ctrl;
    bool alt;
    Shift shift = Shift::Any;
    const char* name = "";  // as --help and the title say it
};

inline constexpr WindowKeyBinding kWindowKeys[] = {
    {WindowKey::Quit, SDL_SCANCODE_F9, true, false, Shift::Any, "Ctrl+F9"},
    {WindowKey::Fullscreen, SDL_SCANCODE_RETURN, false, true, Shift::Any, "Alt+Enter"},
    {WindowKey::Fullscreen, SDL_SCANCODE_KP_ENTER, false, true, Shift::Any, "Alt+Enter"},
    {WindowKey::Screenshot, SDL_SCANCODE_F5, true, false, Shift::Up, "Ctrl+F5"},
    {WindowKey::ShownScreenshot, SDL_SCANCODE_F5, false, false, Shift::Down, "Shift+F5"},
    {WindowKey::Record, SDL_SCANCODE_F7, true, false, Shift::Up, "Ctrl+F7"},
    // X servers on Linux keep Ctrl+Alt+F5 for switching to console 5: it never reaches a window.
    {WindowKey::Record, SDL_SCANCODE_F5, true, false, Shift::Down, "Ctrl+Shift+F5"},
    {WindowKey::Record, SDL_SCANCODE_F5, true, true, Shift::Any, "Ctrl+Alt+F5"},
    {WindowKey::Pause, SDL_SCANCODE_PAUSE, false, true, Shift::Any, "Alt+Pause"},
    // F11 and F12 have no code in the keyboard BIOS: the program never misses them.
    {WindowKey::Inspector, SDL_SCANCODE_F12, true, false, Shift::Up, "Ctrl+F12"},
    {WindowKey::ExportGlyphs, SDL_SCANCODE_F12, true, false, Shift::Down, "Ctrl+Shift+F12"},
    {WindowKey::Script, SDL_SCANCODE_F11, true, false, Shift::Up, "Ctrl+F11"},
    {WindowKey::NextAdapter, SDL_SCANCODE_F11, true, false, Shift::Down, "Ctrl+Shift+F11"},
};

// Ctrl and Alt must be as bound (AltGr counts as neither), Shift where the binding says; null
// for a key the program gets.
inline const WindowKeyBinding* WindowKeyBindingFor(SDL_Scancode scancode, uint16_t modifiers) {
    const bool ctrl = (modifiers & KMOD_CTRL) != 0;
    const bool alt = (modifiers & KMOD_ALT) != 0;
    const Shift shift = (modifiers & KMOD_SHIFT) != 0 ? Shift::Down : Shift::Up;
    for (const WindowKeyBinding& binding : kWindowKeys) {
        if (binding.scancode == scancode && binding.ctrl == ctrl && binding.alt == alt &&
            (binding.shift == Shift::Any || binding.shift == shift)) {
            return &binding;
        }
    }
    return nullptr;
}

inline WindowKey WindowKeyFor(SDL_Scancode scancode, uint16_t modifiers) {
    const WindowKeyBinding* binding = WindowKeyBindingFor(scancode, modifiers);
    return binding != nullptr ? binding->key : WindowKey::None;
}

}  // namespace front
