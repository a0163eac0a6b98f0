// The US keyboard table: the BIOS word (scan code, character code) of each key.
#include "frontend/common/keys.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ios>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace {

// A BIOS word carries the scan code in its high byte and the character code in its low byte:
// 0x1E61 gives scan code 0x1E here, and 0x61, 'a', stays below.
uint8_t Scan(uint16_t word) {
    return static_cast<uint8_t>(word >> 8);
}

TEST(Keys, PrintableCharactersCarryThemselvesAsCharacterCode) {
    // These are the 95 printable ASCII characters, from the blank to '~'. The counter is an int,
    // so a failure prints the number and not the character.
    for (int c = 32; c <= 126; ++c) {
        const auto word = front::KeyForChar(static_cast<char>(c));
        // ASSERT, because the next two checks dereference the optional.
        ASSERT_TRUE(word.has_value()) << c;
        EXPECT_EQ(*word & 0xFF, c);
        EXPECT_NE(Scan(*word), 0) << c;
    }
    // One step past each kind of edge: a control character, the code right after '~', and a byte
    // above ASCII, which is negative where char is signed and so must not be used as a table index
    // as it is.
    EXPECT_FALSE(front::KeyForChar('\x1B'));
    EXPECT_FALSE(front::KeyForChar('\x7F'));
    EXPECT_FALSE(front::KeyForChar('\xE9'));
}

TEST(Keys, ShiftedCharactersShareTheKeyOfTheirUnshiftedForm) {
    // Unshifted, then shifted, key by key on the US layout.
    constexpr std::string_view kPairs =
        "`~1!2@3#4$5%6^7&8*9(0)-_=+[{]}\\|;:'\",<.>/"
        "?aAbBcCdDeEfFgGhHiIjJkKlLmMnNoOpPqQrRsStTuUvVwWxXyYzZ";
    // Gathers one scan code for each key. insert().second turns false when an earlier pair already
    // had the same code.
    std::set<uint8_t> scans;
    for (size_t i = 0; i < kPairs.size(); i += 2) {
        const uint8_t scan = Scan(*front::KeyForChar(kPairs[i]));
        EXPECT_EQ(Scan(*front::KeyForChar(kPairs[i + 1])), scan) << kPairs.substr(i, 2);
        // No two keys of the layout share a scan code.
        EXPECT_TRUE(scans.insert(scan).second) << kPairs.substr(i, 2);
    }
    // 21 pairs of digits and punctuation and 26 of letters: 94 characters, the printable ones
    // without the blank.
    EXPECT_EQ(scans.size(), 47u);
}

TEST(Keys, KnownCharacters) {
    const std::pair<std::string_view, uint16_t> known[] = {
        {"a", 0x1E61}, {"A", 0x1E41}, {"z", 0x2C7A}, {"1", 0x0231},
        {"0", 0x0B30}, {"?", 0x353F}, {" ", 0x3920}, {"~", 0x297E},
    };
    for (const auto& [text, word] : known) {
        EXPECT_EQ(front::KeyForChar(text[0]), word)
            << "'" << text << "' must give " << std::hex << word << "h";
    }
    // A single character is that character: its case is not folded.
    EXPECT_EQ(front::ScriptKey("a"), 0x1E61);
    EXPECT_EQ(front::ScriptKey("A"), 0x1E41);
}

// Every name a script may give a key, with the word the keyboard BIOS gives for it with nothing
// held: scan code in the high byte, character code in the low one, 00h for the function and
// cursor keys.
// clang-format off
constexpr std::pair<std::string_view, uint16_t> kNamedKeys[] = {
    {"Enter", 0x1C0D}, {"Esc", 0x011B},  {"Space", 0x3920}, {"Tab", 0x0F09}, {"Backspace", 0x0E08},
    {"F1", 0x3B00},    {"F2", 0x3C00},   {"F3", 0x3D00},    {"F4", 0x3E00},  {"F5", 0x3F00},
    {"F6", 0x4000},    {"F7", 0x4100},   {"F8", 0x4200},    {"F9", 0x4300},  {"F10", 0x4400},
    {"Up", 0x4800},    {"Down", 0x5000}, {"Left", 0x4B00},  {"Right", 0x4D00},
    {"Home", 0x4700},  {"End", 0x4F00},  {"PgUp", 0x4900},  {"PgDn", 0x5100},
    {"Ins", 0x5200},   {"Del", 0x5300},
};
// clang-format on

TEST(Keys, EveryKeyNameInAnyCaseGivesItsBiosWord) {
    for (const auto& [name, word] : kNamedKeys) {
        std::string lower(name), upper(name), mixed(name);
        for (size_t i = 0; i < name.size(); ++i) {
            const auto c = static_cast<unsigned char>(name[i]);
            lower[i] = static_cast<char>(std::tolower(c));
            upper[i] = static_cast<char>(std::toupper(c));
            mixed[i] = i % 2 == 0 ? lower[i] : upper[i];
        }
        for (const std::string& written : {std::string(name), lower, upper, mixed}) {
            EXPECT_EQ(front::KeyForName(written), word)
                << written << " must give " << std::hex << word << "h";
            EXPECT_EQ(front::ScriptKey(written), word)
                << written << " must give " << std::hex << word << "h";
        }
    }
}

// The names that messages offer are those above, in their order, F2 to F9 in "F1 ... F10".
TEST(Keys, TheNamesOfferedAreTheNamesKnown) {
    std::string offered;
    for (const auto& [name, word] : kNamedKeys) {
        if (name.size() > 1 && name[0] == 'F' && name != "F1") continue;
        if (!offered.empty()) offered += ", ";
        offered += name == "F1" ? "F1 ... F10" : std::string(name);
    }
    EXPECT_EQ(front::KeyNames(), offered);
}

// What a US keyboard gives for these, through the BIOS table the window uses too.
TEST(Keys, ModifierForms) {
    // Ctrl keeps the scan code and changes the character: Ctrl+C is 0x2E with 0x03. Alt clears the
    // character (Alt+X is 0x2D00) and gives the digit row scan codes of its own (Alt+1 is 0x7800).
    // Alt wins over Shift, as Shift+Alt+x shows. In "Alt++" the last plus is the key itself, not a
    // separator.
    const std::pair<std::string_view, uint16_t> forms[] = {
        {"Shift+Tab", 0x0F00},      {"Ctrl+C", 0x2E03},      {"ctrl+c", 0x2E03},
        {"CTRL+c", 0x2E03},         {"Alt+X", 0x2D00},       {"alt+x", 0x2D00},
        {"Shift+F1", 0x5400},       {"Ctrl+F10", 0x6700},    {"Alt+F10", 0x7100},
        {"Shift+a", 0x1E41},        {"Shift+A", 0x1E41},     {"Shift+1", 0x0221},
        {"Alt+1", 0x7800},          {"Alt+!", 0x7800},       {"Ctrl+2", 0x0300},
        {"Ctrl+@", 0x0300},         {"Ctrl+6", 0x071E},      {"Ctrl+Enter", 0x1C0A},
        {"Ctrl+Home", 0x7700},      {"Ctrl+PgDn", 0x7600},   {"Shift+Up", 0x4800},
        {"Shift+Del", 0x5300},      {"Ctrl+[", 0x1A1B},      {"Ctrl+Backspace", 0x0E7F},
        {"Alt+=", 0x8300},          {"Alt++", 0x8300},       {"Shift+Alt+x", 0x2D00},
        {"Ctrl+Alt+Space", 0x3920}, {"Shift+Space", 0x3920}, {"Shift+Esc", 0x011B},
    };
    for (const auto& [text, word] : forms) {
        EXPECT_EQ(front::ScriptKey(text), word) << text;
        // The same press as the window would make of it.
        const auto press = front::ParseKeyPress(text);
        // ScriptKey and the route through ParseKeyPress and KeyForPress must agree, so a script
        // and a real keyboard give the program the same word.
        ASSERT_TRUE(press.has_value()) << text;
        EXPECT_EQ(front::KeyForPress(press->key, press->shift), word) << text;
    }
}

TEST(Keys, ScriptKeyRefusesWhatIsNeitherCharacterNorName) {
    // Near misses of valid text: a bare blank although "Space" is a name, F0 and F11 on both sides
    // of the function keys, a modifier without a key or given twice in any case, and a two-byte
    // UTF-8 character.
    for (std::string_view text : {"", " ", "F0", "F11", "ab", "\t", "Escape", "Shift+", "+Tab",
                                  "Shift+Shift+a", "Ctrl+ctrl+a", "Meta+a", "Shift+F11", "Shift+ ",
                                  "Ctrl+\xC3\xA9", "Ctrl+ab", "Shift-Tab"}) {
        EXPECT_FALSE(front::ParseKeyPress(text).has_value()) << "'" << text << "'";
        EXPECT_FALSE(front::ScriptKey(text).has_value()) << "'" << text << "'";
    }
    // Presses the BIOS has no word for.
    for (std::string_view text : {"Alt+Enter", "Ctrl+Up", "Alt+Tab", "Ctrl+1", "Alt+Esc"}) {
        // These do parse, so it is the lookup of the word that comes back empty, not the reading
        // of the text.
        EXPECT_TRUE(front::ParseKeyPress(text).has_value()) << text;
        EXPECT_FALSE(front::ScriptKey(text).has_value()) << text;
    }
}

TEST(ScriptKeyName, EveryWordAKeyGivesReadsBackThroughTheScriptsName) {
    int named = 0;
    for (int scan = 1; scan < 0x60; ++scan) {
        for (const bool grey : {false, true}) {
            for (int held = 0; held < 32; ++held) {
                const front::ShiftState state{(held & 1) != 0, (held & 2) != 0, (held & 4) != 0,
                                              (held & 8) != 0, (held & 16) != 0};
                const std::optional<uint16_t> word =
                    front::KeyForPress(front::PhysicalKey{static_cast<uint8_t>(scan), grey}, state);
                if (!word) continue;
                const std::optional<std::string> name = front::ScriptKeyName(*word);
                if (!name) {
                    // Only the keypad's characters, which the main keyboard gives under other
                    // scan codes.
                    EXPECT_TRUE(!grey && (scan == 0x37 || (scan >= 0x47 && scan <= 0x53)))
                        << std::hex << *word;
                    continue;
                }
                ++named;
                EXPECT_EQ(front::ScriptKey(*name), word) << *name;
            }
        }
    }
    EXPECT_GT(named, 300);
    EXPECT_EQ(front::ScriptKeyName(0x011B), "Esc");
    EXPECT_EQ(front::ScriptKeyName(0x1E41), "A");
    EXPECT_EQ(front::ScriptKeyName(0x5E00), "Ctrl+F1");
}

}  // namespace
