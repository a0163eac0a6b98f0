// Host keys as the keyboard BIOS of a US keyboard gives them. SDL names keys by where they sit
// (scancodes named after the US layout), which is what the BIOS's scan codes describe too, so a
// key types the same whatever layout the host has. Only SDL's headers are needed, no library.
#pragma once

#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include <cstdint>
#include <optional>

#include "frontend/common/keys.h"

namespace front {

inline std::optional<PhysicalKey> PhysicalKeyFor(SDL_Scancode scancode) {
    // Letters A-Z, in SDL's alphabetical order.
    static constexpr uint8_t kLetters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                             0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                             0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
        return PhysicalKey{kLetters[scancode - SDL_SCANCODE_A]};
    }
    // 1-9 and 0 are 02h-0Bh in SDL's order.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_0) {
        return PhysicalKey{static_cast<uint8_t>(0x02 + (scancode - SDL_SCANCODE_1))};
    }
    // F1-F10 are 3Bh-44h; F11 and F12 came with the enhanced keyboard and function 00h has no
    // code for them.
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F10) {
        return PhysicalKey{static_cast<uint8_t>(0x3B + (scancode - SDL_SCANCODE_F1))};
    }
    switch (scancode) {
        case SDL_SCANCODE_ESCAPE:
            return PhysicalKey{0x01};
        case SDL_SCANCODE_MINUS:
            return PhysicalKey{0x0C};
        case SDL_SCANCODE_EQUALS:
            return PhysicalKey{0x0D};
        case SDL_SCANCODE_BACKSPACE:
            return PhysicalKey{0x0E};
        case SDL_SCANCODE_TAB:
            return PhysicalKey{0x0F};
        case SDL_SCANCODE_LEFTBRACKET:
            return PhysicalKey{0x1A};
        case SDL_SCANCODE_RIGHTBRACKET:
            return PhysicalKey{0x1B};
        case SDL_SCANCODE_RETURN:
            return PhysicalKey{0x1C};
        case SDL_SCANCODE_SEMICOLON:
            return PhysicalKey{0x27};
        case SDL_SCANCODE_APOSTROPHE:
            return PhysicalKey{0x28};
        case SDL_SCANCODE_GRAVE:
            return PhysicalKey{0x29};
        case SDL_SCANCODE_BACKSLASH:
        case SDL_SCANCODE_NONUSHASH:
            return PhysicalKey{0x2B};  // the same place on ISO boards
        case SDL_SCANCODE_COMMA:
            return PhysicalKey{0x33};
        case SDL_SCANCODE_PERIOD:
            return PhysicalKey{0x34};
        case SDL_SCANCODE_SLASH:
            return PhysicalKey{0x35};
        case SDL_SCANCODE_SPACE:
            return PhysicalKey{0x39};

        case SDL_SCANCODE_KP_MULTIPLY:
            return PhysicalKey{0x37};
        case SDL_SCANCODE_KP_7:
            return PhysicalKey{0x47};
        case SDL_SCANCODE_KP_8:
            return PhysicalKey{0x48};
        case SDL_SCANCODE_KP_9:
            return PhysicalKey{0x49};
        case SDL_SCANCODE_KP_MINUS:
            return PhysicalKey{0x4A};
        case SDL_SCANCODE_KP_4:
            return PhysicalKey{0x4B};
        case SDL_SCANCODE_KP_5:
            return PhysicalKey{0x4C};
        case SDL_SCANCODE_KP_6:
            return PhysicalKey{0x4D};
        case SDL_SCANCODE_KP_PLUS:
            return PhysicalKey{0x4E};
        case SDL_SCANCODE_KP_1:
            return PhysicalKey{0x4F};
        case SDL_SCANCODE_KP_2:
            return PhysicalKey{0x50};
        case SDL_SCANCODE_KP_3:
            return PhysicalKey{0x51};
        case SDL_SCANCODE_KP_0:
            return PhysicalKey{0x52};
        case SDL_SCANCODE_KP_PERIOD:
            return PhysicalKey{0x53};

        case SDL_SCANCODE_KP_ENTER:
            return PhysicalKey{0x1C, true};
        case SDL_SCANCODE_KP_DIVIDE:
            return PhysicalKey{0x35, true};
        case SDL_SCANCODE_HOME:
            return PhysicalKey{0x47, true};
        case SDL_SCANCODE_UP:
            return PhysicalKey{0x48, true};
        case SDL_SCANCODE_PAGEUP:
            return PhysicalKey{0x49, true};
        case SDL_SCANCODE_LEFT:
            return PhysicalKey{0x4B, true};
        case SDL_SCANCODE_RIGHT:
            return PhysicalKey{0x4D, true};
        case SDL_SCANCODE_END:
            return PhysicalKey{0x4F, true};
        case SDL_SCANCODE_DOWN:
            return PhysicalKey{0x50, true};
        case SDL_SCANCODE_PAGEDOWN:
            return PhysicalKey{0x51, true};
        case SDL_SCANCODE_INSERT:
            return PhysicalKey{0x52, true};
        case SDL_SCANCODE_DELETE:
            return PhysicalKey{0x53, true};
        default:
            return std::nullopt;
    }
}

inline ShiftState ShiftStateFor(uint16_t modifiers) {
    ShiftState state;
    state.shift = (modifiers & KMOD_SHIFT) != 0;
    state.ctrl = (modifiers & KMOD_CTRL) != 0;
    // AltGr of other layouts is the right Alt key of the US keyboard.
    state.alt = (modifiers & (KMOD_ALT | KMOD_MODE)) != 0;
    state.caps_lock = (modifiers & KMOD_CAPS) != 0;
    state.num_lock = (modifiers & KMOD_NUM) != 0;
    return state;
}

// The BIOS word for a host key going down with `modifiers` (SDL's KMOD_ bits) held.
inline std::optional<uint16_t> BiosKeyFor(SDL_Scancode scancode, uint16_t modifiers) {
    const std::optional<PhysicalKey> key = PhysicalKeyFor(scancode);
    if (!key) return std::nullopt;
    return KeyForPress(*key, ShiftStateFor(modifiers));
}

// The keys that the window keeps for itself.
inline bool IsFullscreenToggle(SDL_Scancode scancode, uint16_t modifiers) {
    return (modifiers & KMOD_ALT) != 0 &&
           (scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER);
}
inline bool IsScreenshotKey(SDL_Scancode scancode, uint16_t modifiers) {
    return (modifiers & KMOD_CTRL) != 0 && (modifiers & KMOD_ALT) == 0 &&
           scancode == SDL_SCANCODE_F5;
}

}  // namespace front
