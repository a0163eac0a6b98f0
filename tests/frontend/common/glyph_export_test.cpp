// The character generator's exports read back by programs that know the formats: libpng for the
// sheet, the console tools' psfgettable for the PSF2, bdftopcf and the imaging library's PCF
// reader for the BDF, nasm for the db lines. Each must give back the glyphs the grid has loaded.
#include "frontend/common/glyph_export.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "mouse/cursor_glyphs.h"
#include "platform/host/machine_handle.h"
#include "platform/machine/machine.h"
#include "tests/support/png_support.h"
#include "tests/support/runner_support.h"
#include "tests/support/script_run.h"

namespace {

// The glyphs as the grid has them: the ROM's font with the cursor shapes over codes 224-253.
class GlyphExport : public ::testing::Test {
  protected:
    // Drives the program with scripted keys until the cursor shapes are loaded, then takes the
    // glyphs once for the test to export. The checks are fatal, and a fatal failure here keeps the
    // test body from running, so no export is compared with a font in the wrong state.
    void SetUp() override {
        machine_ = std::make_unique<pc::Machine>();
        std::ostringstream errors;
        test::RunUnderScript(*machine_, demo::ProgramStart,
                             "wait\nkey Enter\nwait\nkey Space\nwait\n", errors);
        const pc::MachineHandle handle(*machine_);
        glyphs_ = front::LoadedGlyphs(handle);
        ASSERT_EQ(glyphs_.height, 16);
        for (int i = 0; i < 30 * 16; ++i) {
            ASSERT_EQ(glyphs_.glyph(224 + i / 16)[i % 16], demo::CursorGlyphs[i]);
        }
        // A letter outside the replaced range must still match the ROM, which shows that loading
        // the shapes left it alone.
        for (int line = 0; line < 16; ++line) {
            ASSERT_EQ(glyphs_.glyph('A')[line], handle.RomGlyph('A')[line]);
        }
    }

    std::string Write(front::GlyphFormat format, const std::string& name) {
        const std::string path = scratch_ / name;
        const std::optional<std::string> bytes = front::EncodeGlyphs(glyphs_, format);
        // ASSERT cannot be used in a function that returns a value. After a failed encoding the
        // test therefore goes on with an empty file, and the failure is already recorded.
        EXPECT_TRUE(bytes.has_value());
        test::WriteFile(path, bytes.value_or(""));
        return path;
    }

    // The 4096 glyph bytes, code 0 first.
    std::string GlyphBytes() const {
        std::string bytes;
        for (int code = 0; code < 256; ++code) {
            // The fixed 16 relies on the height checked in SetUp. Code 65 then starts at byte
            // 1040.
            bytes.append(reinterpret_cast<const char*>(glyphs_.glyph(code)), 16);
        }
        return bytes;
    }

    // Tells whether the program exists and may be run, so that a test can skip on a system without
    // the tool.
    static bool Installed(const char* program) { return access(program, X_OK) == 0; }

    std::unique_ptr<pc::Machine> machine_;
    front::GlyphSet glyphs_;
    test::ScratchDir scratch_;
};

TEST_F(GlyphExport, ThePngSheetDecodesToTheGlyphBits) {
    const test::DecodedPng png = test::ReadPngFile(Write(front::GlyphFormat::kPng, "g.png"));
    ASSERT_TRUE(png.ok);
    // Lit dots are pure white in the sheet; any other colour, including the space between cells,
    // counts as unlit.
    const uint32_t ink = pc::RgbPixel(0xFF, 0xFF, 0xFF);
    for (int code = 0; code < 256; ++code) {
        for (int line = 0; line < 16; ++line) {
            for (int dot = 0; dot < 8; ++dot) {
                // Each dot is drawn as a block of kSheetScale pixels a side, and only the block's
                // top-left pixel is sampled.
                const int x = front::SheetCellX(code) + dot * front::kSheetScale;
                const int y = front::SheetCellY(code, 16) + line * front::kSheetScale;
                // The bounds are checked before the index is formed, as a sheet that is too small
                // would otherwise be read past its end.
                ASSERT_LT(x, png.width);
                ASSERT_LT(y, png.height);
                const bool lit = png.pixels[static_cast<size_t>(y) * png.width + x] == ink;
                // The leftmost dot is the highest bit. A line of 0x18 has dots 3 and 4 lit, from
                // bits 4 and 3.
                ASSERT_EQ(lit, (glyphs_.glyph(code)[line] >> (7 - dot) & 1) != 0)
                    << "code " << code << " line " << line << " dot " << dot;
            }
        }
    }
}

TEST_F(GlyphExport, ThePsfIsReadByTheConsoleToolsWithItsUnicodeTable) {
    const std::string path = Write(front::GlyphFormat::kPsf, "g.psf");
    const std::string psf = test::ReadFile(path);
    // Header: magic, version, header size, flags (a Unicode table), 256 glyphs of 16 bytes, 16
    // lines of 8 dots; then the glyphs themselves.
    ASSERT_GE(psf.size(), 32u + 4096u);
    EXPECT_EQ(psf.substr(0, 4), "\x72\xB5\x4A\x86");
    EXPECT_EQ(psf.substr(32, 4096), GlyphBytes());
    // The header and glyph bytes are compared before this point, so they are tested even where the
    // tool is missing; only the Unicode table needs it.
    if (!Installed("/usr/bin/psfgettable")) GTEST_SKIP() << "psfgettable (kbd) not installed";
    const test::ProcessResult table = test::RunProgram({"/usr/bin/psfgettable", path}, scratch_);
    ASSERT_EQ(table.exit_code, 0) << table.err;
    // The table follows the code page and not the loaded shapes: code 0xE0 is still listed as
    // alpha although a cursor shape now occupies it.
    for (const char* entry : {"0x041\tU+0041", "0x0e0\tU+03b1", "0x0c4\tU+2500", "0x001\tU+263a"}) {
        EXPECT_NE(table.out.find(entry), std::string::npos) << entry << "\n" << table.out;
    }
}

TEST_F(GlyphExport, TheBdfCompilesWithBdftopcfAndItsBitmapsReadBack) {
    const std::string bdf = Write(front::GlyphFormat::kBdf, "g.bdf");
    if (!Installed("/usr/bin/bdftopcf")) GTEST_SKIP() << "bdftopcf (xfonts-utils) not installed";
    const std::string pcf = scratch_ / "g.pcf";
    const test::ProcessResult compiled =
        test::RunProgram({"/usr/bin/bdftopcf", "-o", pcf, bdf}, scratch_);
    // A malformed BDF shows up here as a compiler error, before any bitmap is looked at.
    ASSERT_EQ(compiled.exit_code, 0) << compiled.err;
    // The compiled font's bitmaps, one line of hex bytes a glyph.
    const test::ProcessResult read = test::RunProgram(
        {"/usr/bin/python3", "-c",
         "import sys\n"
         "try:\n"
         "    from PIL import PcfFontFile\n"
         "except ImportError:\n"
         "    sys.exit(77)\n"
         "font = PcfFontFile.PcfFontFile(open(sys.argv[1], 'rb'))\n"
         "for code in range(256):\n"
         "    image = font.glyph[code][3]\n"
         "    rows = []\n"
         "    for y in range(16):\n"
         "        rows.append(sum(128 >> x for x in range(8) if image.getpixel((x, y))))\n"
         "    print(bytes(rows).hex())\n",
         pcf},
        scratch_);
    // The script exits with 77 only when the imaging library cannot be imported. That is a skip,
    // while any other nonzero code is a failure.
    if (read.exit_code == 77) GTEST_SKIP() << "python3-pil not installed";
    ASSERT_EQ(read.exit_code, 0) << read.err;
    std::istringstream lines(read.out);
    std::string line;
    for (int code = 0; code < 256; ++code) {
        // Fatal, so output that ends early stops at the first absent code and does not compare the
        // rest with a stale line.
        ASSERT_TRUE(std::getline(lines, line)) << "code " << code;
        // Two digits for each of 16 lines, plus the terminator.
        char expected[33];
        for (int i = 0; i < 16; ++i) {
            // Each call writes two digits and a terminator, which the next call overwrites. The
            // digits are lower case to match what Python's hex() prints.
            std::snprintf(expected + 2 * i, 3, "%02x", glyphs_.glyph(code)[i]);
        }
        EXPECT_EQ(line, expected) << "code " << code;
    }
}

TEST_F(GlyphExport, TheDbLinesAssembleToTheSameBytes) {
    const std::string source = Write(front::GlyphFormat::kAsm, "g.asm");
    if (!Installed("/usr/bin/nasm")) GTEST_SKIP() << "nasm not installed";
    const std::string binary = scratch_ / "g.bin";
    // The flat binary format adds no header or sections, so the output can be compared directly
    // with the 4096 glyph bytes.
    const test::ProcessResult assembled =
        test::RunProgram({"/usr/bin/nasm", "-f", "bin", "-o", binary, source}, scratch_);
    ASSERT_EQ(assembled.exit_code, 0) << assembled.err;
    EXPECT_EQ(test::ReadFile(binary), GlyphBytes());
}

TEST(GlyphFormat, TheExtensionNamesTheFormat) {
    using front::GlyphFormat;
    // The extension is matched without regard to case.
    EXPECT_EQ(front::GlyphFormatOf("out/font.PNG"), GlyphFormat::kPng);
    EXPECT_EQ(front::GlyphFormatOf("font.psf"), GlyphFormat::kPsf);
    // A dot in a directory name does not count; only the file's own extension decides.
    EXPECT_EQ(front::GlyphFormatOf("a.b/font.bdf"), GlyphFormat::kBdf);
    EXPECT_EQ(front::GlyphFormatOf("font.asm"), GlyphFormat::kAsm);
    // No extension, an unknown one, one that belongs to a directory, and bare names such as a dot
    // or a dash all give no format.
    for (const char* path : {"font", "font.txt", "font.png/x", ".", "-"}) {
        EXPECT_EQ(front::GlyphFormatOf(path), std::nullopt) << path;
    }
}

}  // namespace
