#include "frontend/headless/keys.h"

#include <array>

namespace front {
namespace {

constexpr uint16_t Word(uint8_t scan, uint8_t character) {
    return static_cast<uint16_t>(scan << 8 | character);
}

// Scan code of each printable character 32-126 on the US layout.
// clang-format off
constexpr std::array<uint8_t, 95> kScanOfChar = {
    // ' '   !     "     #     $     %     &     '     (     )     *     +     ,     -     .     /
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28, 0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,
    // 0     1     2     3     4     5     6     7     8     9     :     ;     <     =     >     ?
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,
    // @     A     B     C     D     E     F     G     H     I     J     K     L     M     N     O
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,
    // P     Q     R     S     T     U     V     W     X     Y     Z     [     \     ]     ^     _
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,
    // `     a     b     c     d     e     f     g     h     i     j     k     l     m     n     o
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,
    // p     q     r     s     t     u     v     w     x     y     z     {     |     }     ~
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,
};
// clang-format on

struct NamedKey {
    std::string_view name;
    uint16_t word;
};

// clang-format off
constexpr NamedKey kNamedKeys[] = {
    {"Enter", Word(0x1C, 0x0D)}, {"Esc", Word(0x01, 0x1B)}, {"Space", Word(0x39, 0x20)},
    {"Tab", Word(0x0F, 0x09)},   {"Backspace", Word(0x0E, 0x08)},
    {"F1", Word(0x3B, 0)}, {"F2", Word(0x3C, 0)}, {"F3", Word(0x3D, 0)}, {"F4", Word(0x3E, 0)},
    {"F5", Word(0x3F, 0)}, {"F6", Word(0x40, 0)}, {"F7", Word(0x41, 0)}, {"F8", Word(0x42, 0)},
    {"F9", Word(0x43, 0)}, {"F10", Word(0x44, 0)},
    {"Up", Word(0x48, 0)},   {"Down", Word(0x50, 0)}, {"Left", Word(0x4B, 0)},
    {"Right", Word(0x4D, 0)}, {"Home", Word(0x47, 0)}, {"End", Word(0x4F, 0)},
    {"PgUp", Word(0x49, 0)}, {"PgDn", Word(0x51, 0)}, {"Ins", Word(0x52, 0)}, {"Del", Word(0x53, 0)},
};
// clang-format on

}  // namespace

std::optional<uint16_t> KeyForChar(char c) {
    const int code = static_cast<unsigned char>(c);
    if (code < 32 || code > 126) return std::nullopt;
    return Word(kScanOfChar[static_cast<size_t>(code - 32)], static_cast<uint8_t>(code));
}

std::optional<uint16_t> KeyForName(std::string_view name) {
    for (const NamedKey& key : kNamedKeys) {
        if (key.name == name) return key.word;
    }
    return std::nullopt;
}

std::optional<uint16_t> ScriptKey(std::string_view text) {
    if (text.size() == 1 && text[0] != ' ') return KeyForChar(text[0]);
    return KeyForName(text);
}

std::string_view KeyNames() {
    return "Enter, Esc, Space, Tab, Backspace, F1 ... F10, Up, Down, Left, Right, Home, End, "
           "PgUp, PgDn, Ins, Del";
}

}  // namespace front
