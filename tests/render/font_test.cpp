// The font sources: the linked Medieval image, the ROM font capture and the far block copy.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "display/strings.h"
#include "driver/font_showcase.h"
#include "platform/machine/rom_fonts.h"
#include "render/font_capture.h"
#include "render/medieval_font.h"
#include "tests/support/render_support.h"

namespace {

using demo::String;

// Compares glyph data from each source byte for byte with the linked image or the ROM tables, and
// checks the copy routine in the machine's segmented memory. Data is compared as strings of
// explicit length, because glyph rows hold zero bytes that would end a C string early. The font
// tests read the results from the shared showcase record, the adapter's glyph memory or the
// returned string, while the copy tests place known text, copy it and read it back.
std::string Bytes(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

class Fonts : public test::GraphicsTest {
  protected:
    // Counts INT 10h AX=1130h calls from here on, letting the BIOS answer them.
    void CountFontQueries() {
        m().HookInterrupt(0x10, [this](pc::Registers& regs) {
            // The whole of AX is compared, so other subfunctions of 11h, such as those that load a
            // font, are not counted.
            if (regs.ax == 0x1130) ++font_queries_;
            return false;
        });
    }
    int font_queries_ = 0;
};

TEST_F(Fonts, MedievalRecordBuiltFromTheLinkedImage) {
    EXPECT_EQ(demo::MedievalHeight(), 14);
    EXPECT_EQ(demo::MedievalFirst(), 33);
    EXPECT_EQ(demo::MedievalCount(), 95);
    EXPECT_EQ(demo::MedievalSegment(), demo::DataSegment());

    demo::SelectPageFont(1);
    const demo::FontRecord& font = demo::Showcase().CurrentFont;
    EXPECT_EQ(font.Height, 14);
    EXPECT_EQ(font.FirstCode, 33);
    EXPECT_EQ(font.GlyphCount, 95);
    ASSERT_EQ(font.GlyphBytes.size(), 1330u);
    // The length is given because the literal starts with a zero byte and would otherwise make an
    // empty string. Code 33 is '!', so its rows start at offset 0.
    EXPECT_EQ(font.GlyphBytes.substr(0, 4), std::string("\x00\x00\x18\x3C", 4)) << "top of '!'";
    // A few glyphs as the font's designer drew them.
    struct Glyph {
        int code;
        uint8_t rows[14];
    };
    // clang-format off
    const Glyph glyphs[] = {
        {'A', {0x00, 0x00, 0x7F, 0x0F, 0x1B, 0x33, 0x63, 0xFF, 0xC3, 0xC3, 0xC3, 0x00, 0x00, 0x00}},
        {'g', {0x00, 0x00, 0x00, 0x00, 0x00, 0x7E, 0xC7, 0xC3, 0xC3, 0xE3, 0x7F, 0xC7, 0xE3, 0x7E}},
        {'~', {0x00, 0x00, 0x3B, 0x6E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {127, {0}},  // present, without ink
    };
    // clang-format on
    for (const Glyph& g : glyphs) {
        // Glyphs lie 14 bytes apart from code 33 on: 'A' is at (65 - 33) * 14 = 448, and code 127
        // at 1316 takes the last 14 of the 1330 bytes.
        EXPECT_EQ(font.GlyphBytes.substr(static_cast<size_t>(g.code - 33) * 14, 14),
                  Bytes(g.rows, 14))
            << "code " << g.code;
    }
    EXPECT_EQ(font.GlyphBytes, Bytes(demo::kMedievalImage, 1330));
}

TEST_F(Fonts, LoadMedievalReplacesCodes33To127InBlock0) {
    SetBiosMode(0x03);
    // Codes 32 and 128 border the loaded range, so a load that starts one glyph early or runs one
    // too far changes one of them.
    const std::string blank_before = Bytes(m().adapter().glyph(0, 32), 14);
    const std::string code128_before = Bytes(m().adapter().glyph(0, 128), 14);
    // This puts 4 into sequencer register 3, the character map select, so that the 0 expected at
    // the end can only come from the load.
    pc::OutWord(0x3C4, 0x0403);  // show another block first
    demo::LoadMedieval();
    for (int code = 33; code <= 127; ++code) {
        EXPECT_EQ(Bytes(m().adapter().glyph(0, code), 14),
                  Bytes(demo::kMedievalImage + (code - 33) * 14, 14))
            << "code " << code;
    }
    EXPECT_EQ(Bytes(m().adapter().glyph(0, 32), 14), blank_before);
    EXPECT_EQ(Bytes(m().adapter().glyph(0, 128), 14), code128_before);
    EXPECT_EQ(m().adapter().sequencer.character_map, 0) << "block 0 selected";
}

TEST_F(Fonts, GetRomFontCapturesTheWholeRomTable) {
    struct Case {
        int16_t height;
        const uint8_t* rom;
        // 256 codes times the height, as in 256 * 14 = 3584.
        size_t bytes;
    };
    for (const Case& c : {Case{14, pc::kRomFont8x14, 3584}, Case{8, pc::kRomFont8x8, 2048},
                          Case{16, pc::kRomFont8x16, 4096}}) {
        const int16_t height = c.height;
        const String font = demo::GetRomFont(height);
        EXPECT_EQ(height, c.height);
        ASSERT_EQ(font.size(), c.bytes) << "height " << c.height;
        // For 8 this includes the codes 128-255 that lie behind the 128 the BIOS names.
        EXPECT_EQ(font, Bytes(c.rom, c.bytes)) << "height " << c.height;
        EXPECT_TRUE(demo::FontCapture().WorkString.empty());
    }
}

TEST_F(Fonts, CapturesInARowKeepTheirOwnBytes) {
    const String first = demo::GetRomFont(14);
    const String second = demo::GetRomFont(8);
    // Checked only after the second capture, so a result that still shared its bytes with the
    // capture's own storage would show the 8 by 8 font here.
    EXPECT_EQ(first, Bytes(pc::kRomFont8x14, 3584));
    EXPECT_EQ(second, Bytes(pc::kRomFont8x8, 2048));
    // The capture's registers stay for the next one.
    EXPECT_EQ(demo::FontCapture().Registers.BX >> 8, 3);
}

TEST_F(Fonts, GetRomFontRefusesOtherHeightsWithoutCallingTheBios) {
    CountFontQueries();
    // A valid height first proves that the hook counts; without it, an unchanged count below would
    // say nothing.
    static_cast<void>(demo::GetRomFont(14));
    ASSERT_EQ(font_queries_, 1);
    for (int16_t height : std::vector<int16_t>{0, 9, 15, 32, -8, 32767}) {
        EXPECT_TRUE(demo::GetRomFont(height).empty()) << "height " << height;
    }
    EXPECT_EQ(font_queries_, 1);
}

class BlockCopy : public test::GraphicsTest {
  protected:
    static constexpr uint16_t kSeg = 0x3000;
    void Put(uint16_t offset, const std::string& bytes) {
        for (size_t i = 0; i < bytes.size(); ++i) {
            // The cast keeps the offset in 16 bits, so text running past FFFFh continues at 0000h
            // of the same segment.
            m().WriteByte(kSeg, static_cast<uint16_t>(offset + i), static_cast<uint8_t>(bytes[i]));
        }
    }
    std::string Get(uint16_t offset, size_t count) {
        std::string bytes;
        for (size_t i = 0; i < count; ++i) {
            bytes += static_cast<char>(m().ReadByte(kSeg, static_cast<uint16_t>(offset + i)));
        }
        return bytes;
    }
};

TEST_F(BlockCopy, CopiesByteByByteInTheChosenDirection) {
    struct Case {
        const char* what;
        // With backward nonzero, from and to name the last bytes of the blocks. From 0103h to
        // 0104h with count 4, D, C, B and A move up in that order, each read before it is
        // overwritten. Going upward from 0100h to 0101h, each step reads the A just written, so A
        // repeats.
        uint16_t from, to, count, backward;
        const char* expected;  // bytes 0100h to 0109h afterwards
    };
    // Before each case 0100h holds "ABCDEFGHIJ".
    const Case cases[] = {
        {"count 0", 0x100, 0x105, 0, 0, "ABCDEFGHIJ"},
        {"count 0 backward", 0x104, 0x109, 0, 1, "ABCDEFGHIJ"},
        {"upward", 0x100, 0x106, 3, 0, "ABCDEFABCJ"},
        {"downward from the last bytes", 0x102, 0x108, 3, 1, "ABCDEFABCJ"},
        {"upward over itself repeats", 0x100, 0x101, 4, 0, "AAAAAFGHIJ"},
        {"downward over itself shifts", 0x103, 0x104, 4, 0xFFFF, "AABCDFGHIJ"},
    };
    for (const Case& c : cases) {
        Put(0x100, "ABCDEFGHIJ");
        demo::BlockCopy(kSeg, c.from, kSeg, c.to, c.count, c.backward);
        EXPECT_EQ(Get(0x100, 10), c.expected) << c.what;
    }
}

TEST_F(BlockCopy, OffsetsWrapWithinTheirSegments) {
    Put(0xFFFE, "WX");
    Put(0x0000, "YZ");
    // The source offsets run FFFEh, FFFFh, 0000h, 0001h. Without the wrap the third byte would
    // come from 4000:0000, the next address in linear memory, and not be the Y.
    demo::BlockCopy(kSeg, 0xFFFE, 0x4000, 0x10, 4, 0);
    std::string copied;
    for (uint16_t i = 0; i < 4; ++i) copied += static_cast<char>(m().ReadByte(0x4000, 0x10 + i));
    EXPECT_EQ(copied, "WXYZ");
    // The byte after the fourth stays 0, so the copy stops at its count.
    EXPECT_EQ(m().ReadByte(0x4000, 0x14), 0);
}

TEST_F(BlockCopy, ReachesTheBytesOfABoundString) {
    Put(0x200, "glyph");
    // The string needs its five bytes beforehand, since the copy writes through an address and
    // can't change the length.
    String target = demo::RepeatChar(5, 0);
    demo::BlockCopy(kSeg, 0x200, demo::DataSegment(), demo::StringAddress(target), 5, 0);
    EXPECT_EQ(target, "glyph");
    String source = "rows!";
    demo::BlockCopy(demo::DataSegment(), demo::StringAddress(source), kSeg, 0x300, 5, 0);
    EXPECT_EQ(Get(0x300, 5), "rows!");
}

}  // namespace
