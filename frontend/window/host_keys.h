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

// Where each key sits: the scan code of the US keyboard's key at that place. F11 and F12 came
// with the enhanced keyboard and function 00h has no code for them, so they have no row.
struct KeyPlace {
    SDL_Scancode scancode;
    PhysicalKey key;
};
inline constexpr bool kGrey = true;  // the enhanced keyboard's keys beside the keypad
// clang-format off
inline constexpr KeyPlace kKeyPlaces[] = {
    // Letters.
    {SDL_SCANCODE_A, {0x1E}}, {SDL_SCANCODE_B, {0x30}}, {SDL_SCANCODE_C, {0x2E}},
    {SDL_SCANCODE_D, {0x20}}, {SDL_SCANCODE_E, {0x12}}, {SDL_SCANCODE_F, {0x21}},
    {SDL_SCANCODE_G, {0x22}}, {SDL_SCANCODE_H, {0x23}}, {SDL_SCANCODE_I, {0x17}},
    {SDL_SCANCODE_J, {0x24}}, {SDL_SCANCODE_K, {0x25}}, {SDL_SCANCODE_L, {0x26}},
    {SDL_SCANCODE_M, {0x32}}, {SDL_SCANCODE_N, {0x31}}, {SDL_SCANCODE_O, {0x18}},
    {SDL_SCANCODE_P, {0x19}}, {SDL_SCANCODE_Q, {0x10}}, {SDL_SCANCODE_R, {0x13}},
    {SDL_SCANCODE_S, {0x1F}}, {SDL_SCANCODE_T, {0x14}}, {SDL_SCANCODE_U, {0x16}},
    {SDL_SCANCODE_V, {0x2F}}, {SDL_SCANCODE_W, {0x11}}, {SDL_SCANCODE_X, {0x2D}},
    {SDL_SCANCODE_Y, {0x15}}, {SDL_SCANCODE_Z, {0x2C}},
    // The digit row and the keys around the letters.
    {SDL_SCANCODE_ESCAPE, {0x01}},
    {SDL_SCANCODE_1, {0x02}}, {SDL_SCANCODE_2, {0x03}}, {SDL_SCANCODE_3, {0x04}},
    {SDL_SCANCODE_4, {0x05}}, {SDL_SCANCODE_5, {0x06}}, {SDL_SCANCODE_6, {0x07}},
    {SDL_SCANCODE_7, {0x08}}, {SDL_SCANCODE_8, {0x09}}, {SDL_SCANCODE_9, {0x0A}},
    {SDL_SCANCODE_0, {0x0B}}, {SDL_SCANCODE_MINUS, {0x0C}}, {SDL_SCANCODE_EQUALS, {0x0D}},
    {SDL_SCANCODE_BACKSPACE, {0x0E}},     {SDL_SCANCODE_TAB, {0x0F}},
    {SDL_SCANCODE_LEFTBRACKET, {0x1A}},   {SDL_SCANCODE_RIGHTBRACKET, {0x1B}},
    {SDL_SCANCODE_RETURN, {0x1C}},        {SDL_SCANCODE_SEMICOLON, {0x27}},
    {SDL_SCANCODE_APOSTROPHE, {0x28}},    {SDL_SCANCODE_GRAVE, {0x29}},
    // The key beside Enter on ISO boards sits where the US keyboard has its backslash.
    {SDL_SCANCODE_BACKSLASH, {0x2B}},     {SDL_SCANCODE_NONUSHASH, {0x2B}},
    {SDL_SCANCODE_COMMA, {0x33}},         {SDL_SCANCODE_PERIOD, {0x34}},
    {SDL_SCANCODE_SLASH, {0x35}},         {SDL_SCANCODE_SPACE, {0x39}},
    // Function keys.
    {SDL_SCANCODE_F1, {0x3B}}, {SDL_SCANCODE_F2, {0x3C}}, {SDL_SCANCODE_F3, {0x3D}},
    {SDL_SCANCODE_F4, {0x3E}}, {SDL_SCANCODE_F5, {0x3F}}, {SDL_SCANCODE_F6, {0x40}},
    {SDL_SCANCODE_F7, {0x41}}, {SDL_SCANCODE_F8, {0x42}}, {SDL_SCANCODE_F9, {0x43}},
    {SDL_SCANCODE_F10, {0x44}},
    // The keypad.
    {SDL_SCANCODE_KP_MULTIPLY, {0x37}},
    {SDL_SCANCODE_KP_7, {0x47}}, {SDL_SCANCODE_KP_8, {0x48}}, {SDL_SCANCODE_KP_9, {0x49}},
    {SDL_SCANCODE_KP_MINUS, {0x4A}},
    {SDL_SCANCODE_KP_4, {0x4B}}, {SDL_SCANCODE_KP_5, {0x4C}}, {SDL_SCANCODE_KP_6, {0x4D}},
    {SDL_SCANCODE_KP_PLUS, {0x4E}},
    {SDL_SCANCODE_KP_1, {0x4F}}, {SDL_SCANCODE_KP_2, {0x50}}, {SDL_SCANCODE_KP_3, {0x51}},
    {SDL_SCANCODE_KP_0, {0x52}}, {SDL_SCANCODE_KP_PERIOD, {0x53}},
    // The grey keys, which share their scan codes with keys of the keypad.
    {SDL_SCANCODE_KP_ENTER, {0x1C, kGrey}}, {SDL_SCANCODE_KP_DIVIDE, {0x35, kGrey}},
    {SDL_SCANCODE_HOME, {0x47, kGrey}},     {SDL_SCANCODE_UP, {0x48, kGrey}},
    {SDL_SCANCODE_PAGEUP, {0x49, kGrey}},   {SDL_SCANCODE_LEFT, {0x4B, kGrey}},
    {SDL_SCANCODE_RIGHT, {0x4D, kGrey}},    {SDL_SCANCODE_END, {0x4F, kGrey}},
    {SDL_SCANCODE_DOWN, {0x50, kGrey}},     {SDL_SCANCODE_PAGEDOWN, {0x51, kGrey}},
    {SDL_SCANCODE_INSERT, {0x52, kGrey}},   {SDL_SCANCODE_DELETE, {0x53, kGrey}},
};
// clang-format on

inline std::optional<PhysicalKey> PhysicalKeyFor(SDL_Scancode scancode) {
    for (const KeyPlace& place : kKeyPlaces) {
        if (place.scancode == scancode) return place.key;
    }
    return std::nullopt;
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

}  // namespace front
