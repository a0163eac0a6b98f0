#include "frontend/terminal/keys.h"

#include <curses.h>

#include <string>

#include "frontend/common/keys.h"

namespace front::term {
namespace {

constexpr uint8_t ScanOf(uint16_t word) {
    return static_cast<uint8_t>(word >> 8);
}

std::optional<uint16_t> Press(std::string_view name, bool grey, ShiftState state) {
    const std::optional<uint16_t> word = KeyForName(name);
    if (!word) return std::nullopt;
    return KeyForPress(PhysicalKey{ScanOf(*word), grey}, state);
}

// The cursor block's keys: ncurses's own codes, their shifted codes, and the names of the
// extended capabilities ("kUP" with a digit for the modifiers) of terminals in xterm's manner.
struct CursorKey {
    int code;
    int shifted;
    std::string_view extended;
    std::string_view name;
};
constexpr CursorKey kCursorKeys[] = {
    {KEY_UP, KEY_SR, "kUP", "Up"},
    {KEY_DOWN, KEY_SF, "kDN", "Down"},
    {KEY_LEFT, KEY_SLEFT, "kLFT", "Left"},
    {KEY_RIGHT, KEY_SRIGHT, "kRIT", "Right"},
    {KEY_HOME, KEY_SHOME, "kHOM", "Home"},
    {KEY_END, KEY_SEND, "kEND", "End"},
    {KEY_PPAGE, KEY_SPREVIOUS, "kPRV", "PgUp"},
    {KEY_NPAGE, KEY_SNEXT, "kNXT", "PgDn"},
    {KEY_IC, KEY_SIC, "kIC", "Ins"},
    {KEY_DC, KEY_SDC, "kDC", "Del"},
};

// xterm's modifier digit: 1 + (Shift 1, Alt 2, Ctrl 4).
ShiftState Modifiers(int digit, bool alt) {
    const int bits = digit - 1;
    return {(bits & 1) != 0, (bits & 4) != 0, alt || (bits & 2) != 0};
}

std::optional<uint16_t> CursorBlock(int code, std::string_view name, bool alt) {
    for (const CursorKey& key : kCursorKeys) {
        if (code == key.code) return Press(key.name, true, {false, false, alt});
        if (code == key.shifted) return Press(key.name, true, {true, false, alt});
        if (name.size() == key.extended.size() + 1 && name.starts_with(key.extended)) {
            const char digit = name.back();
            if (digit < '2' || digit > '8') return std::nullopt;
            return Press(key.name, true, Modifiers(digit - '0', alt));
        }
    }
    return std::nullopt;
}

// F1-F12 plain, 13-24 with Shift, 25-36 with Ctrl, 37-48 with both, 49-60 with Alt: the
// function keys as terminfo numbers them for terminals in xterm's manner.
std::optional<uint16_t> FunctionKey(int number, bool alt) {
    const int key = (number - 1) % 12 + 1;
    const int group = (number - 1) / 12;
    if (key > 10 || group > 4) return std::nullopt;
    const ShiftState state{group == 1 || group == 3, group == 2 || group == 3, alt || group == 4};
    return Press("F" + std::to_string(key), false, state);
}

// A byte the terminal sends as it is: printable characters, and the control characters that
// Ctrl with a letter or one of @ [ \ ] ^ _ gives.
std::optional<uint16_t> Character(int code, bool alt) {
    switch (code) {
        case 0x0D:
            return Press("Enter", false, {false, false, alt});
        case 0x09:
            return Press("Tab", false, {false, false, alt});
        case 0x1B:
            return Press("Esc", false, {});
        case 0x7F:
            return Press("Backspace", false, {false, false, alt});
        default:
            break;
    }
    if (code >= 0x20 && code < 0x7F) {
        const char c = static_cast<char>(code);
        if (!alt) return KeyForChar(c);
        // Alt gives the key's own form, whatever Shift made of the character.
        const std::optional<uint16_t> word = KeyForChar(c);
        if (!word) return std::nullopt;
        return KeyForPress(PhysicalKey{ScanOf(*word)}, ShiftState{false, false, true});
    }
    if (code >= 0 && code < 0x20) {
        // Ctrl+letter is 01h-1Ah; 00h and 1Ch-1Fh are Ctrl with @ \ ] ^ _.
        static constexpr char kCtrlOf[32] = {'2', 'a', 'b', 'c', 'd', 'e', 'f',  'g', 'h', 'i', 'j',
                                             'k', 'l', 'm', 'n', 'o', 'p', 'q',  'r', 's', 't', 'u',
                                             'v', 'w', 'x', 'y', 'z', '[', '\\', ']', '6', '-'};
        const std::optional<uint16_t> word = KeyForChar(kCtrlOf[code]);
        if (!word) return std::nullopt;
        return KeyForPress(PhysicalKey{ScanOf(*word)}, ShiftState{false, true, alt});
    }
    return std::nullopt;
}

}  // namespace

std::optional<uint16_t> BiosWordForKey(int code, std::string_view name, bool alt) {
    if (code >= KEY_F(1) && code <= KEY_F(63)) return FunctionKey(code - KEY_F(0), alt);
    switch (code) {
        case KEY_BACKSPACE:
            return Press("Backspace", false, {false, false, alt});
        case KEY_ENTER:
            return Press("Enter", true, {false, false, alt});
        case KEY_BTAB:
            return Press("Tab", false, {true, false, alt});
        default:
            break;
    }
    if (code < 0x100) return Character(code, alt);
    return CursorBlock(code, name, alt);
}

std::optional<HostKey> HostKeyFor(int code) {
    if (code == KEY_F(36)) return HostKey::kInspector;
    if (code == KEY_F(48)) return HostKey::kExportGlyphs;
    if (code == KEY_F(35)) return HostKey::kScript;
    if (code == KEY_F(47)) return HostKey::kNextAdapter;
    return std::nullopt;
}

}  // namespace front::term
