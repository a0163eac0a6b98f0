#include "frontend/common/keys.h"

#include <array>
#include <cctype>
#include <vector>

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

// Where each named key sits. The cursor block is the grey one beside the keypad, which gives
// its cursor form whatever the Shift and Num Lock state.
struct NamedKey {
    std::string_view name;
    PhysicalKey key;
};

// clang-format off
constexpr NamedKey kNamedKeys[] = {
    {"Enter", {0x1C}}, {"Esc", {0x01}}, {"Space", {0x39}}, {"Tab", {0x0F}}, {"Backspace", {0x0E}},
    {"F1", {0x3B}}, {"F2", {0x3C}}, {"F3", {0x3D}}, {"F4", {0x3E}}, {"F5", {0x3F}},
    {"F6", {0x40}}, {"F7", {0x41}}, {"F8", {0x42}}, {"F9", {0x43}}, {"F10", {0x44}},
    {"Up", {0x48, true}},   {"Down", {0x50, true}}, {"Left", {0x4B, true}},
    {"Right", {0x4D, true}}, {"Home", {0x47, true}}, {"End", {0x4F, true}},
    {"PgUp", {0x49, true}}, {"PgDn", {0x51, true}}, {"Ins", {0x52, true}}, {"Del", {0x53, true}},
};
// clang-format on

bool SameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

std::optional<PhysicalKey> NamedKeyFor(std::string_view name) {
    for (const NamedKey& key : kNamedKeys) {
        if (SameLetters(key.name, name)) return key.key;
    }
    return std::nullopt;
}

}  // namespace

std::optional<uint16_t> KeyForChar(char c) {
    const int code = static_cast<unsigned char>(c);
    if (code < 32 || code > 126) return std::nullopt;
    return Word(kScanOfChar[static_cast<size_t>(code - 32)], static_cast<uint8_t>(code));
}

std::optional<uint16_t> KeyForName(std::string_view name) {
    const std::optional<PhysicalKey> key = NamedKeyFor(name);
    if (!key) return std::nullopt;
    return KeyForPress(*key, {});
}

std::optional<KeyPress> ParseKeyPress(std::string_view text) {
    KeyPress press;
    // "Shift+", "Ctrl+" and "Alt+" in any order and case, each at most once; what follows the
    // last is the key, which may be "+" itself.
    for (size_t plus = text.find('+'); plus != std::string_view::npos && plus + 1 < text.size();
         plus = text.find('+')) {
        const std::string_view modifier = text.substr(0, plus);
        bool* held = SameLetters(modifier, "Shift")  ? &press.shift.shift
                     : SameLetters(modifier, "Ctrl") ? &press.shift.ctrl
                     : SameLetters(modifier, "Alt")  ? &press.shift.alt
                                                     : nullptr;
        if (held == nullptr) break;
        if (*held) return std::nullopt;
        *held = true;
        text.remove_prefix(plus + 1);
    }
    if (const std::optional<PhysicalKey> key = NamedKeyFor(text)) {
        press.key = *key;
        return press;
    }
    if (text.size() != 1 || text[0] == ' ') return std::nullopt;
    const std::optional<uint16_t> typed = KeyForChar(text[0]);
    if (!typed) return std::nullopt;
    // The key the character is on; a letter names its key whatever its case ("Ctrl+C"), other
    // characters bring the Shift they need ("Alt+!" is Alt with the 1 key, "Shift+1" is "!").
    press.key.scan = static_cast<uint8_t>(*typed >> 8);
    if (std::isalpha(static_cast<unsigned char>(text[0])) == 0 &&
        KeyForPress(press.key, {}) != typed) {
        press.shift.shift = true;
    }
    return press;
}

std::optional<uint16_t> ScriptKey(std::string_view text) {
    if (text.size() == 1 && text[0] != ' ') return KeyForChar(text[0]);
    const std::optional<KeyPress> press = ParseKeyPress(text);
    if (!press) return std::nullopt;
    return KeyForPress(press->key, press->shift);
}

std::optional<std::string> ScriptKeyName(uint16_t word) {
    // The script's own spellings, the plainest first: a key name or a character, then the shift
    // keys before either.
    std::vector<std::string> keys;
    for (const NamedKey& key : kNamedKeys) keys.emplace_back(key.name);
    for (char c = '!'; c <= '~'; ++c) keys.emplace_back(1, c);
    for (const char* held : {"", "Shift+", "Ctrl+", "Alt+", "Ctrl+Alt+", "Shift+Ctrl+",
                             "Shift+Alt+", "Shift+Ctrl+Alt+"}) {
        for (const std::string& key : keys) {
            if (ScriptKey(held + key) == word) return held + key;
        }
    }
    return std::nullopt;
}

std::string_view KeyNames() {
    return "Enter, Esc, Space, Tab, Backspace, F1 ... F10, Up, Down, Left, Right, Home, End, "
           "PgUp, PgDn, Ins, Del";
}

namespace {

// How a key's shift state picks its form.
enum class Forms : uint8_t {
    Plain,   // Shift gives the shifted form
    Letter,  // Caps Lock swaps the plain and shifted forms
    Keypad,  // Num Lock swaps the cursor form (plain) and the digit (shifted)
};

// The four words of a key; 0 where the BIOS has none (no key gives 0000h through function 00h).
struct KeyRow {
    uint8_t scan;
    Forms forms;
    uint16_t plain, shifted, ctrl, alt;
};

constexpr KeyRow Letter(uint8_t scan, char lower) {
    const auto c = static_cast<uint8_t>(lower);
    return {scan,
            Forms::Letter,
            Word(scan, c),
            Word(scan, static_cast<uint8_t>(c - 0x20)),
            Word(scan, static_cast<uint8_t>(c - 0x60)),
            Word(scan, 0)};
}

// F1 to F10: 3Bh-44h, with Shift 54h-5Dh, with Ctrl 5Eh-67h, with Alt 68h-71h.
constexpr KeyRow Function(int n) {
    const auto scan = static_cast<uint8_t>(0x3A + n);
    return {scan,
            Forms::Plain,
            Word(scan, 0),
            Word(static_cast<uint8_t>(0x53 + n), 0),
            Word(static_cast<uint8_t>(0x5D + n), 0),
            Word(static_cast<uint8_t>(0x67 + n), 0)};
}

// clang-format off
constexpr KeyRow kMainKeys[] = {
    // scan  forms          plain   shifted ctrl    alt
    {0x01, Forms::Plain,  0x011B, 0x011B, 0x011B, 0},       // Esc
    {0x02, Forms::Plain,  0x0231, 0x0221, 0,      0x7800},  // 1 !
    {0x03, Forms::Plain,  0x0332, 0x0340, 0x0300, 0x7900},  // 2 @
    {0x04, Forms::Plain,  0x0433, 0x0423, 0,      0x7A00},  // 3 #
    {0x05, Forms::Plain,  0x0534, 0x0524, 0,      0x7B00},  // 4 $
    {0x06, Forms::Plain,  0x0635, 0x0625, 0,      0x7C00},  // 5 %
    {0x07, Forms::Plain,  0x0736, 0x075E, 0x071E, 0x7D00},  // 6 ^
    {0x08, Forms::Plain,  0x0837, 0x0826, 0,      0x7E00},  // 7 &
    {0x09, Forms::Plain,  0x0938, 0x092A, 0,      0x7F00},  // 8 *
    {0x0A, Forms::Plain,  0x0A39, 0x0A28, 0,      0x8000},  // 9 (
    {0x0B, Forms::Plain,  0x0B30, 0x0B29, 0,      0x8100},  // 0 )
    {0x0C, Forms::Plain,  0x0C2D, 0x0C5F, 0x0C1F, 0x8200},  // - _
    {0x0D, Forms::Plain,  0x0D3D, 0x0D2B, 0,      0x8300},  // = +
    {0x0E, Forms::Plain,  0x0E08, 0x0E08, 0x0E7F, 0},       // Backspace
    {0x0F, Forms::Plain,  0x0F09, 0x0F00, 0,      0},       // Tab
    Letter(0x10, 'q'), Letter(0x11, 'w'), Letter(0x12, 'e'), Letter(0x13, 'r'), Letter(0x14, 't'),
    Letter(0x15, 'y'), Letter(0x16, 'u'), Letter(0x17, 'i'), Letter(0x18, 'o'), Letter(0x19, 'p'),
    {0x1A, Forms::Plain,  0x1A5B, 0x1A7B, 0x1A1B, 0},       // [ {
    {0x1B, Forms::Plain,  0x1B5D, 0x1B7D, 0x1B1D, 0},       // ] }
    {0x1C, Forms::Plain,  0x1C0D, 0x1C0D, 0x1C0A, 0},       // Enter
    Letter(0x1E, 'a'), Letter(0x1F, 's'), Letter(0x20, 'd'), Letter(0x21, 'f'), Letter(0x22, 'g'),
    Letter(0x23, 'h'), Letter(0x24, 'j'), Letter(0x25, 'k'), Letter(0x26, 'l'),
    {0x27, Forms::Plain,  0x273B, 0x273A, 0,      0},       // ; :
    {0x28, Forms::Plain,  0x2827, 0x2822, 0,      0},       // ' "
    {0x29, Forms::Plain,  0x2960, 0x297E, 0,      0},       // ` ~
    {0x2B, Forms::Plain,  0x2B5C, 0x2B7C, 0x2B1C, 0},       // \ |
    Letter(0x2C, 'z'), Letter(0x2D, 'x'), Letter(0x2E, 'c'), Letter(0x2F, 'v'), Letter(0x30, 'b'),
    Letter(0x31, 'n'), Letter(0x32, 'm'),
    {0x33, Forms::Plain,  0x332C, 0x333C, 0,      0},       // , <
    {0x34, Forms::Plain,  0x342E, 0x343E, 0,      0},       // . >
    {0x35, Forms::Plain,  0x352F, 0x353F, 0,      0},       // / ?
    {0x37, Forms::Plain,  0x372A, 0x372A, 0,      0},       // keypad *
    {0x39, Forms::Plain,  0x3920, 0x3920, 0x3920, 0x3920},  // Space
    Function(1), Function(2), Function(3), Function(4), Function(5),
    Function(6), Function(7), Function(8), Function(9), Function(10),
    {0x47, Forms::Keypad, 0x4700, 0x4737, 0x7700, 0},       // keypad 7 Home
    {0x48, Forms::Keypad, 0x4800, 0x4838, 0,      0},       // keypad 8 Up
    {0x49, Forms::Keypad, 0x4900, 0x4939, 0x8400, 0},       // keypad 9 PgUp
    {0x4A, Forms::Plain,  0x4A2D, 0x4A2D, 0,      0},       // keypad -
    {0x4B, Forms::Keypad, 0x4B00, 0x4B34, 0x7300, 0},       // keypad 4 Left
    {0x4C, Forms::Keypad, 0,      0x4C35, 0,      0},       // keypad 5
    {0x4D, Forms::Keypad, 0x4D00, 0x4D36, 0x7400, 0},       // keypad 6 Right
    {0x4E, Forms::Plain,  0x4E2B, 0x4E2B, 0,      0},       // keypad +
    {0x4F, Forms::Keypad, 0x4F00, 0x4F31, 0x7500, 0},       // keypad 1 End
    {0x50, Forms::Keypad, 0x5000, 0x5032, 0,      0},       // keypad 2 Down
    {0x51, Forms::Keypad, 0x5100, 0x5133, 0x7600, 0},       // keypad 3 PgDn
    {0x52, Forms::Keypad, 0x5200, 0x5230, 0,      0},       // keypad 0 Ins
    {0x53, Forms::Keypad, 0x5300, 0x532E, 0,      0},       // keypad . Del
};

// The grey keys: function 00h gives them as their keypad twins' cursor forms, whatever the
// Num Lock and Shift state.
constexpr KeyRow kGreyKeys[] = {
    {0x1C, Forms::Plain,  0x1C0D, 0x1C0D, 0x1C0A, 0},       // keypad Enter
    {0x35, Forms::Plain,  0x352F, 0x352F, 0,      0},       // keypad /
    {0x47, Forms::Plain,  0x4700, 0x4700, 0x7700, 0},       // Home
    {0x48, Forms::Plain,  0x4800, 0x4800, 0,      0},       // Up
    {0x49, Forms::Plain,  0x4900, 0x4900, 0x8400, 0},       // PgUp
    {0x4B, Forms::Plain,  0x4B00, 0x4B00, 0x7300, 0},       // Left
    {0x4D, Forms::Plain,  0x4D00, 0x4D00, 0x7400, 0},       // Right
    {0x4F, Forms::Plain,  0x4F00, 0x4F00, 0x7500, 0},       // End
    {0x50, Forms::Plain,  0x5000, 0x5000, 0,      0},       // Down
    {0x51, Forms::Plain,  0x5100, 0x5100, 0x7600, 0},       // PgDn
    {0x52, Forms::Plain,  0x5200, 0x5200, 0,      0},       // Ins
    {0x53, Forms::Plain,  0x5300, 0x5300, 0,      0},       // Del
};
// clang-format on

}  // namespace

std::optional<uint16_t> KeyForPress(PhysicalKey key, ShiftState state) {
    const KeyRow* row = nullptr;
    if (key.grey) {
        for (const KeyRow& candidate : kGreyKeys) {
            if (candidate.scan == key.scan) row = &candidate;
        }
    } else {
        for (const KeyRow& candidate : kMainKeys) {
            if (candidate.scan == key.scan) row = &candidate;
        }
    }
    if (row == nullptr) return std::nullopt;

    uint16_t word = 0;
    if (state.alt) {
        word = row->alt;
    } else if (state.ctrl) {
        word = row->ctrl;
    } else {
        bool shifted = state.shift;
        if (row->forms == Forms::Letter) shifted = shifted != state.caps_lock;
        if (row->forms == Forms::Keypad) shifted = shifted != state.num_lock;
        word = shifted ? row->shifted : row->plain;
    }
    if (word == 0) return std::nullopt;
    return word;
}

}  // namespace front
