/*
 * Turns a browser's KeyboardEvent.code string into the keyboard position the program knows, by
 * looking it up in one constant table. The string names a place on the board, not the character
 * printed there, so the result doesn't depend on the user's layout: the key right of Tab is "KeyQ"
 * and gives 0x10 on an AZERTY board too. Page::Key passes the result on to KeyForPress together
 * with the modifier flags, which is where shift and the locks come in.
 */
#include "frontend/web/web_keys.h"

#include <cstdint>

namespace front {
namespace {

// The number alone doesn't identify a key: "Enter" and "NumpadEnter" are both 0x1C, and "Numpad7"
// and "Home" both 0x47, told apart only by the second value, true, in the latter of each pair.
struct CodeKey {
    std::string_view code;
    PhysicalKey key;
};

// clang-format off
constexpr CodeKey kCodes[] = {
    {"Escape", {0x01}}, {"Digit1", {0x02}}, {"Digit2", {0x03}}, {"Digit3", {0x04}},
    {"Digit4", {0x05}}, {"Digit5", {0x06}}, {"Digit6", {0x07}}, {"Digit7", {0x08}},
    {"Digit8", {0x09}}, {"Digit9", {0x0A}}, {"Digit0", {0x0B}}, {"Minus", {0x0C}},
    {"Equal", {0x0D}}, {"Backspace", {0x0E}}, {"Tab", {0x0F}},
    {"KeyQ", {0x10}}, {"KeyW", {0x11}}, {"KeyE", {0x12}}, {"KeyR", {0x13}}, {"KeyT", {0x14}},
    {"KeyY", {0x15}}, {"KeyU", {0x16}}, {"KeyI", {0x17}}, {"KeyO", {0x18}}, {"KeyP", {0x19}},
    {"BracketLeft", {0x1A}}, {"BracketRight", {0x1B}}, {"Enter", {0x1C}},
    {"KeyA", {0x1E}}, {"KeyS", {0x1F}}, {"KeyD", {0x20}}, {"KeyF", {0x21}}, {"KeyG", {0x22}},
    {"KeyH", {0x23}}, {"KeyJ", {0x24}}, {"KeyK", {0x25}}, {"KeyL", {0x26}},
    {"Semicolon", {0x27}}, {"Quote", {0x28}}, {"Backquote", {0x29}},
    {"Backslash", {0x2B}}, {"IntlBackslash", {0x2B}},  // the same place on ISO boards
    {"KeyZ", {0x2C}}, {"KeyX", {0x2D}}, {"KeyC", {0x2E}}, {"KeyV", {0x2F}}, {"KeyB", {0x30}},
    {"KeyN", {0x31}}, {"KeyM", {0x32}}, {"Comma", {0x33}}, {"Period", {0x34}},
    {"Slash", {0x35}}, {"NumpadMultiply", {0x37}}, {"Space", {0x39}},
    {"F1", {0x3B}}, {"F2", {0x3C}}, {"F3", {0x3D}}, {"F4", {0x3E}}, {"F5", {0x3F}},
    {"F6", {0x40}}, {"F7", {0x41}}, {"F8", {0x42}}, {"F9", {0x43}}, {"F10", {0x44}},
    {"Numpad7", {0x47}}, {"Numpad8", {0x48}}, {"Numpad9", {0x49}}, {"NumpadSubtract", {0x4A}},
    {"Numpad4", {0x4B}}, {"Numpad5", {0x4C}}, {"Numpad6", {0x4D}}, {"NumpadAdd", {0x4E}},
    {"Numpad1", {0x4F}}, {"Numpad2", {0x50}}, {"Numpad3", {0x51}}, {"Numpad0", {0x52}},
    {"NumpadDecimal", {0x53}},
    {"NumpadEnter", {0x1C, true}}, {"NumpadDivide", {0x35, true}},
    {"Home", {0x47, true}}, {"ArrowUp", {0x48, true}}, {"PageUp", {0x49, true}},
    {"ArrowLeft", {0x4B, true}}, {"ArrowRight", {0x4D, true}}, {"End", {0x4F, true}},
    {"ArrowDown", {0x50, true}}, {"PageDown", {0x51, true}}, {"Insert", {0x52, true}},
    {"Delete", {0x53, true}},
};
// clang-format on

}  // namespace

std::optional<PhysicalKey> PhysicalKeyForCode(std::string_view code) {
    // The match is exact and case-sensitive. No string occurs twice in the table, so the order of
    // entries doesn't affect the result.
    for (const CodeKey& entry : kCodes) {
        if (entry.code == code) return entry.key;
    }
    // Keys without an entry, such as "F11" or "ShiftLeft", end here, as does an empty string;
    // Page::Key then returns false and the browser keeps the key.
    return std::nullopt;
}

}  // namespace front
