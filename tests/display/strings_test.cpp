/*
 * Checks the byte-string helpers and the bridge that lets a C++ string be read and written through
 * a segment and offset. The plain tests compare results with literals and need no machine. In the
 * FarMemoryTest cases StringAddress binds a string at offset 0x8000 of the data segment; FarRead
 * and FarWrite then reach either that string or machine memory, depending on segment, offset and
 * string length, while m().ReadByte shows the machine's side alone. One string is bound at a time,
 * and ResetStrings ends the binding and lets linked tables be placed afresh.
 */
#include "display/strings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/console_helpers.h"
#include "tests/support/machine_fixture.h"

namespace {

using demo::String;

// Codes are cut to eight bits: 0x141 leaves 0x41, 'A', and -1 leaves 0xFF. Code 0 must give a
// string of length one, not an empty one.
TEST(Strings, CharStringTakesTheLowByte) {
    EXPECT_EQ(demo::CharString(65), "A");
    EXPECT_EQ(demo::CharString(0x141), "A");
    EXPECT_EQ(demo::CharString(0), String(1, '\0'));
    EXPECT_EQ(demo::CharString(-1), "\xFF");
}

// A count of zero or below gives an empty string. The string overload repeats just the first
// character, so "yz" three times is "yyy", and an empty source gives an empty result.
TEST(Strings, RepeatCharAndSpaces) {
    struct Case {
        String got, want;
    } cases[] = {
        {demo::RepeatChar(3, 'x'), "xxx"},
        {demo::RepeatChar(2, 0x1DB), "\xDB\xDB"},
        {demo::RepeatChar(0, 'x'), ""},
        {demo::RepeatChar(-4, 'x'), ""},
        {demo::RepeatChar(3, String("yz")), "yyy"},
        {demo::RepeatChar(3, String()), ""},
        {demo::RepeatChar(2, String(1, '\0')), String(2, '\0')},
        {demo::Spaces(4), "    "},
        {demo::Spaces(0), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

// MidPart counts from 1, and a start outside 1 to the length gives nothing. A length of -1 means
// the whole rest, so from 2 in "abc" it yields "bc"; too large a length is clipped.
TEST(Strings, LeftPartAndMidPart) {
    const String abc = "abc";
    struct Case {
        const char* what;
        String got, want;
    } cases[] = {
        {"LeftPart 5 of abc", demo::LeftPart(abc, 5), "abc"},
        {"LeftPart 3 of abc", demo::LeftPart(abc, 3), "abc"},
        {"LeftPart 2 of abc", demo::LeftPart(abc, 2), "ab"},
        {"LeftPart 0 of abc", demo::LeftPart(abc, 0), ""},
        {"LeftPart -1 of abc", demo::LeftPart(abc, -1), "abc"},
        {"MidPart from 0", demo::MidPart(abc, 0, 2), ""},
        {"MidPart from 4", demo::MidPart(abc, 4, 1), ""},
        {"MidPart from -1", demo::MidPart(abc, -1, 2), ""},
        {"MidPart from 3 for 5", demo::MidPart(abc, 3, 5), "c"},
        {"MidPart from 2 for 1", demo::MidPart(abc, 2, 1), "b"},
        {"MidPart from 1 for 0", demo::MidPart(abc, 1, 0), ""},
        {"MidPart from 2 for -1", demo::MidPart(abc, 2, -1), "bc"},
        {"MidPart of empty", demo::MidPart(String(), 1, 1), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(Strings, EveryByteValueSurvives) {
    String all;
    // Position p, counted from 1, holds byte p - 1, which is why position 256 below is 0xFF.
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(demo::LeftPart(all, 256), all);
    EXPECT_EQ(demo::MidPart(all, 1, 3), String("\0\x01\x02", 3));
    EXPECT_EQ(demo::MidPart(all, 256, 1), "\xFF");
    String target(2, 'z');
    // NUL bytes are data here: were they taken as an end mark, the target would be padded with
    // spaces.
    demo::CopyPadded(String("\0\0", 2), target);
    EXPECT_EQ(target, String(2, '\0'));
}

TEST(Strings, CopyPaddedKeepsTheTargetLength) {
    struct Case {
        String source, target, want;
    } cases[] = {
        {"ab", "wxyz", "ab  "},   {"abcdef", "wxyz", "abcd"},
        {"abcd", "wxyz", "abcd"}, {"", "wxyz", "    "},
        {"abc", "", ""},
    };
    // Not const, because CopyPadded writes into the case's own target.
    for (Case& c : cases) {
        demo::CopyPadded(c.source, c.target);
        EXPECT_EQ(c.target, c.want) << "source " << c.source;
    }
}

class FarMemoryTest : public test::MachineTest {};

TEST_F(FarMemoryTest, DataSegmentIsTheProgramsOwn) {
    EXPECT_EQ(demo::DataSegment(), m().program_data_segment());
}

TEST_F(FarMemoryTest, BoundStringIsReachedAtItsAddress) {
    const uint16_t ds = demo::DataSegment();
    m().WriteByte(ds, 0x8003, 0x77);  // what the machine holds just past the string
    String text = "abc";
    const uint16_t at = demo::StringAddress(text);
    ASSERT_EQ(at, 0x8000);

    EXPECT_EQ(demo::FarRead(ds, 0x8000), 'a');
    EXPECT_EQ(demo::FarRead(ds, 0x8002), 'c');
    EXPECT_EQ(demo::FarRead(ds, 0x8003), 0x77) << "past the string is machine memory";

    demo::FarWrite(ds, 0x8001, 'X');
    EXPECT_EQ(text, "aXc");
    EXPECT_NE(m().ReadByte(ds, 0x8001), 'X') << "the string's bytes are not the machine's";

    demo::FarWrite(ds, 0x8003, 0x55);
    EXPECT_EQ(text, "aXc");
    EXPECT_EQ(m().ReadByte(ds, 0x8003), 0x55);
}

TEST_F(FarMemoryTest, OtherSegmentsAndTheLowerHalfAreMachineMemory) {
    const uint16_t ds = demo::DataSegment();
    // Long enough to cover 0x8001, so only the segment keeps the 0xB800 accesses away from it;
    // 0x7FFF lies one byte below the window.
    String text(0x100, 'q');
    ASSERT_EQ(demo::StringAddress(text), 0x8000);
    m().WriteByte(0xB800, 0x8000, 0x41);
    m().WriteByte(ds, 0x7FFF, 0x42);
    EXPECT_EQ(demo::FarRead(0xB800, 0x8000), 0x41);
    EXPECT_EQ(demo::FarRead(ds, 0x7FFF), 0x42);
    demo::FarWrite(0xB800, 0x8001, 0x43);
    EXPECT_EQ(m().ReadByte(0xB800, 0x8001), 0x43);
    EXPECT_EQ(text, String(0x100, 'q'));
}

TEST_F(FarMemoryTest, BindingEndsWhenTheStringChangesOrAnotherIsBound) {
    const uint16_t ds = demo::DataSegment();
    // A marker under the window: reading 0x99 means that no string answers there.
    m().WriteByte(ds, 0x8000, 0x99);

    String first = "first";
    demo::StringAddress(first);
    first += " and much longer than any small-string buffer, so its storage moves";
    EXPECT_EQ(demo::FarRead(ds, 0x8000), 0x99) << "a grown string is no longer bound";

    String second = "second";
    demo::StringAddress(second);
    String third = "third";
    demo::StringAddress(third);
    EXPECT_EQ(demo::FarRead(ds, 0x8000), 't');
    demo::FarWrite(ds, 0x8000, 'T');
    EXPECT_EQ(second, "second");
    EXPECT_EQ(third, "Third");

    // The third string is still alive and unchanged, so only the reset can have ended its binding.
    demo::ResetStrings();
    EXPECT_EQ(demo::FarRead(ds, 0x8000), 0x99);
}

TEST_F(FarMemoryTest, LargeStringReachesTheWholeWindow) {
    const uint16_t ds = demo::DataSegment();
    // Longer than the 0x8000-byte window. The index is offset minus 0x8000, so 0xFFFF reaches
    // big[0x7FFF].
    String big(0x9000, '\0');
    big[0x7FFF] = 'e';
    demo::StringAddress(big);
    EXPECT_EQ(demo::FarRead(ds, 0xFFFF), 'e');
    demo::FarWrite(ds, 0xFFFE, 'd');
    EXPECT_EQ(big[0x7FFE], 'd');
}

TEST_F(FarMemoryTest, LinkedTablesArePlacedOnceBelowTheStringWindow) {
    static const uint8_t kFirst[] = {1, 2, 3, 4, 5};
    static const uint8_t kSecond[] = {9, 8, 7};
    const uint16_t ds = demo::DataSegment();

    const uint16_t first = demo::LinkedTableOffset(kFirst, sizeof kFirst);
    const uint16_t second = demo::LinkedTableOffset(kSecond, sizeof kSecond);
    EXPECT_LT(first + sizeof kFirst, 0x8000u);
    EXPECT_LT(second + sizeof kSecond, 0x8000u);
    // Either order of placement is accepted, as long as the two byte ranges stay apart.
    EXPECT_TRUE(first + sizeof kFirst <= second || second + sizeof kSecond <= first)
        << "tables overlap";
    for (size_t i = 0; i < sizeof kFirst; ++i) {
        EXPECT_EQ(m().ReadByte(ds, static_cast<uint16_t>(first + i)), kFirst[i]);
    }
    for (size_t i = 0; i < sizeof kSecond; ++i) {
        EXPECT_EQ(m().ReadByte(ds, static_cast<uint16_t>(second + i)), kSecond[i]);
    }

    // Asked for again, the table is where it was and is not copied anew.
    m().WriteByte(ds, first, 0xEE);
    EXPECT_EQ(demo::LinkedTableOffset(kFirst, sizeof kFirst), first);
    EXPECT_EQ(m().ReadByte(ds, first), 0xEE);

    // A new run places it again.
    demo::ResetStrings();
    EXPECT_EQ(demo::LinkedTableOffset(kFirst, sizeof kFirst), first);
    EXPECT_EQ(m().ReadByte(ds, first), 1);
}

}  // namespace
