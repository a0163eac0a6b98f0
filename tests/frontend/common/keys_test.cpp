// The US keyboard table: the BIOS word (scan code, character code) of each key.
#include "frontend/common/keys.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string_view>

namespace {

uint8_t Scan(uint16_t word) {
    return static_cast<uint8_t>(word >> 8);
}

TEST(Keys, PrintableCharactersCarryThemselvesAsCharacterCode) {
    for (int c = 32; c <= 126; ++c) {
        const auto word = front::KeyForChar(static_cast<char>(c));
        ASSERT_TRUE(word.has_value()) << c;
        EXPECT_EQ(*word & 0xFF, c);
        EXPECT_NE(Scan(*word), 0) << c;
    }
    EXPECT_FALSE(front::KeyForChar('\x1B'));
    EXPECT_FALSE(front::KeyForChar('\x7F'));
    EXPECT_FALSE(front::KeyForChar('\xE9'));
}

TEST(Keys, ShiftedCharactersShareTheKeyOfTheirUnshiftedForm) {
    // Unshifted, then shifted, key by key on the US layout.
    constexpr std::string_view kPairs =
        "`~1!2@3#4$5%6^7&8*9(0)-_=+[{]}\\|;:'\",<.>/"
        "?aAbBcCdDeEfFgGhHiIjJkKlLmMnNoOpPqQrRsStTuUvVwWxXyYzZ";
    std::set<uint8_t> scans;
    for (size_t i = 0; i < kPairs.size(); i += 2) {
        const uint8_t scan = Scan(*front::KeyForChar(kPairs[i]));
        EXPECT_EQ(Scan(*front::KeyForChar(kPairs[i + 1])), scan) << kPairs.substr(i, 2);
        // No two keys of the layout share a scan code.
        EXPECT_TRUE(scans.insert(scan).second) << kPairs.substr(i, 2);
    }
    EXPECT_EQ(scans.size(), 47u);
}

TEST(Keys, KnownKeys) {
    const std::map<std::string_view, uint16_t> known = {
        {"a", 0x1E61},     {"A", 0x1E41},    {"z", 0x2C7A},         {"1", 0x0231},
        {"0", 0x0B30},     {"?", 0x353F},    {"Enter", 0x1C0D},     {"Esc", 0x011B},
        {"Space", 0x3920}, {"Tab", 0x0F09},  {"Backspace", 0x0E08}, {"F1", 0x3B00},
        {"F10", 0x4400},   {"Up", 0x4800},   {"Down", 0x5000},      {"Left", 0x4B00},
        {"Right", 0x4D00}, {"Home", 0x4700}, {"End", 0x4F00},       {"PgUp", 0x4900},
        {"PgDn", 0x5100},  {"Ins", 0x5200},  {"Del", 0x5300},
    };
    for (const auto& [name, word] : known) {
        EXPECT_EQ(front::ScriptKey(name), word) << name;
    }
    EXPECT_EQ(front::KeyForChar(' '), front::KeyForName("Space"));
}

TEST(Keys, FunctionKeysRunInOrderWithCharacterCodeZero) {
    for (int n = 1; n <= 10; ++n) {
        const auto word = front::KeyForName("F" + std::to_string(n));
        ASSERT_TRUE(word.has_value()) << n;
        EXPECT_EQ(*word, (0x3A + n) << 8);
    }
}

TEST(Keys, ScriptKeyRefusesWhatIsNeitherCharacterNorName) {
    for (std::string_view text : {"", " ", "esc", "ESC", "F0", "F11", "ab", "\t"}) {
        EXPECT_FALSE(front::ScriptKey(text).has_value()) << "'" << text << "'";
    }
}

}  // namespace
