/*
 * Turns 256 glyph bitmaps into a picture, a console font, a BDF font or assembler text.
 * LoadedGlyphs copies the shapes out of the machine into a GlyphSet; the writers read only that
 * copy and keep no state between calls. GlyphFormatOf gets a format from a file name and
 * EncodeGlyphs picks the writer for it. Fill and Digit draw the sheet, AppendByte and AppendWord
 * build the binary PSF2 data.
 */
#include "frontend/common/glyph_export.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "frontend/common/dumps.h"
#include "frontend/common/format.h"
#include "platform/host/machine_handle.h"

namespace front {
namespace {

// The hex digits of the sheet's margin, 3 x 5 dots: five lines of three bits, the top line in
// the high bits.
// clang-format off
constexpr uint16_t kHexDigits[16] = {
    0b111'101'101'101'111, 0b010'110'010'010'111, 0b111'001'111'100'111, 0b111'001'111'001'111,
    0b101'101'111'001'001, 0b111'100'111'001'111, 0b111'100'111'101'111, 0b111'001'001'001'001,
    0b111'101'111'101'111, 0b111'101'111'001'111, 0b010'101'111'101'101, 0b110'101'110'101'110,
    0b011'100'100'100'011, 0b110'101'101'101'110, 0b111'100'110'100'111, 0b111'100'110'100'100,
};
// clang-format on
constexpr int kDigitScale = 2;

// Nothing is clipped: the rectangle has to lie inside the frame, since a pixel past the right edge
// would land in the next row.
void Fill(pc::Frame& frame, int x, int y, int width, int height, uint32_t pixel) {
    for (int row = y; row < y + height; ++row) {
        std::fill_n(frame.pixels.begin() + static_cast<long>(row) * frame.width + x, width, pixel);
    }
}

void Digit(pc::Frame& frame, int x, int y, int digit, uint32_t pixel) {
    for (int line = 0; line < 5; ++line) {
        for (int dot = 0; dot < 3; ++dot) {
            if (kHexDigits[digit] >> ((4 - line) * 3 + (2 - dot)) & 1) {
                Fill(frame, x + dot * kDigitScale, y + line * kDigitScale, kDigitScale, kDigitScale,
                     pixel);
            }
        }
    }
}

void AppendByte(std::string& out, unsigned value) {
    out += static_cast<char>(value & 0xFF);
}

void AppendWord(std::string& out, uint32_t value) {
    // Low byte first on any host, as PSF2 wants it: the magic 864AB572h goes out as 72 B5 4A 86.
    for (int i = 0; i < 4; ++i) AppendByte(out, value >> (8 * i));
}

// Lines under the baseline: a quarter of the cell, as the PC fonts draw their descenders.
int Descent(int height) {
    // Rounded down: 16 lines give 4, 14 give 3, fewer than 4 give none.
    return height / 4;
}

}  // namespace

GlyphSet LoadedGlyphs(const pc::MachineHandle& machine) {
    GlyphSet glyphs;
    // The clamp keeps each shape within its slot and the height above zero, since BdfFont divides
    // by it.
    glyphs.height = std::clamp(machine.mode().cell_height, 1, GlyphSet::kMaxHeight);
    for (int code = 0; code < 256; ++code) {
        const uint8_t* shape = machine.Glyph(static_cast<uint8_t>(code), 0x07);
        // Slots are kMaxHeight bytes apart whatever the height, as glyph() expects; the lines past
        // the height stay zero.
        std::copy_n(shape, glyphs.height,
                    glyphs.bytes.begin() + static_cast<long>(code) * GlyphSet::kMaxHeight);
    }
    return glyphs;
}

std::optional<GlyphFormat> GlyphFormatOf(std::string_view path) {
    const size_t dot = path.rfind('.');
    // A slash after the last dot means that the dot belongs to a folder: "fonts.d/table" has no
    // extension.
    if (dot == std::string_view::npos || path.find('/', dot) != std::string_view::npos) {
        return std::nullopt;
    }
    std::string extension(path.substr(dot + 1));
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension == "png") return GlyphFormat::kPng;
    if (extension == "psf") return GlyphFormat::kPsf;
    if (extension == "bdf") return GlyphFormat::kBdf;
    if (extension == "asm") return GlyphFormat::kAsm;
    return std::nullopt;
}

pc::Frame GlyphSheet(const GlyphSet& glyphs) {
    const uint32_t margin = pc::RgbPixel(0x40, 0x40, 0x40);
    const uint32_t label = pc::RgbPixel(0xFF, 0xFF, 0x55);
    const uint32_t paper = pc::RgbPixel(0, 0, 0);
    const uint32_t ink = pc::RgbPixel(kSheetInk >> 16, kSheetInk >> 8 & 0xFF, kSheetInk & 0xFF);
    const int cell_width = 8 * kSheetScale;
    const int cell_height = glyphs.height * kSheetScale;
    pc::Frame frame;
    // Column 15 and row F0h hold the last cells, so their far edges plus a gap bound the picture:
    // 16-line glyphs give 286 + 16 + 2 = 304 by 526 + 32 + 2 = 560 pixels.
    frame.width = SheetCellX(15) + cell_width + kSheetGap;
    frame.height = SheetCellY(0xF0, glyphs.height) + cell_height + kSheetGap;
    frame.pixels.assign(static_cast<size_t>(frame.width) * frame.height, margin);
    const int digit_offset = (kSheetMargin - 5 * kDigitScale) / 2;
    for (int i = 0; i < 16; ++i) {
        Digit(frame, SheetCellX(i) + (cell_width - 3 * kDigitScale) / 2, digit_offset, i, label);
        Digit(frame, digit_offset,
              SheetCellY(i * 16, glyphs.height) + (cell_height - 5 * kDigitScale) / 2, i, label);
    }
    for (int code = 0; code < 256; ++code) {
        const int x = SheetCellX(code);
        const int y = SheetCellY(code, glyphs.height);
        // The cell goes black first, so that only the set dots need drawing; the gaps between
        // cells keep the margin's grey.
        Fill(frame, x, y, cell_width, cell_height, paper);
        const uint8_t* shape = glyphs.glyph(code);
        for (int line = 0; line < glyphs.height; ++line) {
            for (int dot = 0; dot < 8; ++dot) {
                if (shape[line] >> (7 - dot) & 1) {
                    Fill(frame, x + dot * kSheetScale, y + line * kSheetScale, kSheetScale,
                         kSheetScale, ink);
                }
            }
        }
    }
    return frame;
}

std::string Psf2Font(const GlyphSet& glyphs) {
    constexpr uint32_t kMagic = 0x864AB572;
    constexpr uint32_t kHeaderSize = 32;
    constexpr uint32_t kHasUnicodeTable = 0x01;
    constexpr uint8_t kSeparator = 0xFF;
    std::string out;
    // In order: magic, version, header size, flags, glyph count, bytes a glyph, height, width. The
    // height serves twice because 8 dots fill exactly one byte a line.
    for (const uint32_t word :
         {kMagic, 0u, kHeaderSize, kHasUnicodeTable, 256u, static_cast<uint32_t>(glyphs.height),
          static_cast<uint32_t>(glyphs.height), 8u}) {
        AppendWord(out, word);
    }
    for (int code = 0; code < 256; ++code) {
        out.append(reinterpret_cast<const char*>(glyphs.glyph(code)),
                   static_cast<size_t>(glyphs.height));
    }
    // Code 0 shows nothing: it stands for no character (the blank is code 32's).
    for (int code = 0; code < 256; ++code) {
        if (code != 0) out += Cp437ToUtf8(static_cast<uint8_t>(code));
        // Written for code 0 too: the entries carry no code, so a reader matches them to glyphs by
        // counting separators. FFh cannot occur inside UTF-8 text.
        AppendByte(out, kSeparator);
    }
    return out;
}

std::string BdfFont(const GlyphSet& glyphs) {
    const int height = glyphs.height;
    const int descent = Descent(height);
    std::string out = "STARTFONT 2.1\n";
    out += Format("FONT -glyphdemo-loaded-medium-r-normal--%d-%d-75-75-c-80-ibm-cp437\n", height,
                  height * 10);
    out += Format("SIZE %d 75 75\n", height);
    out += Format("FONTBOUNDINGBOX 8 %d 0 %d\n", height, -descent);
    out += "STARTPROPERTIES 6\n";
    out += "FAMILY_NAME \"glyphdemo loaded\"\n";
    out += Format("PIXEL_SIZE %d\n", height);
    out += Format("FONT_ASCENT %d\n", height - descent);
    out += Format("FONT_DESCENT %d\n", descent);
    out += "CHARSET_REGISTRY \"IBM\"\n";
    out += "CHARSET_ENCODING \"CP437\"\n";
    out += "ENDPROPERTIES\n";
    out += "CHARS 256\n";
    for (int code = 0; code < 256; ++code) {
        out += Format("STARTCHAR C%02X\nENCODING %d\n", code, code);
        // SWIDTH is in thousandths of the font's size, rounded down: 500 at 16 lines, 571 at 14.
        // DWIDTH is in dots.
        out += Format("SWIDTH %d 0\nDWIDTH 8 0\n", 8 * 1000 / height);
        // The box starts below the baseline by the descent: at 16 lines the offset is -4, which
        // leaves 12 lines above.
        out += Format("BBX 8 %d 0 %d\nBITMAP\n", height, -descent);
        const uint8_t* shape = glyphs.glyph(code);
        for (int line = 0; line < height; ++line) out += Format("%02X\n", shape[line]);
        out += "ENDCHAR\n";
    }
    out += "ENDFONT\n";
    return out;
}

std::optional<std::string> EncodeGlyphs(const GlyphSet& glyphs, GlyphFormat format,
                                        const SheetEncoder& png) {
    switch (format) {
        case GlyphFormat::kPng:
            // Only this format can fail, and only here is `png` called, so the others work with an
            // empty function.
            return png(GlyphSheet(glyphs));
        case GlyphFormat::kPsf:
            return Psf2Font(glyphs);
        case GlyphFormat::kBdf:
            return BdfFont(glyphs);
        case GlyphFormat::kAsm:
            return AsmGlyphs(glyphs);
    }
    return std::nullopt;
}

std::string AsmGlyphs(const GlyphSet& glyphs) {
    std::string out = Format(
        "; The 256 glyphs of the character generator, %d bytes each, code 00h first.\n"
        "; Load with INT 10h AX=1100h: ES:BP = glyphs, CX = 256, DX = 0, BH = %d, BL = 0.\n"
        "glyphs:\n",
        glyphs.height, glyphs.height);
    for (int code = 0; code < 256; ++code) {
        out += "    db ";
        const uint8_t* shape = glyphs.glyph(code);
        for (int line = 0; line < glyphs.height; ++line) {
            // Three digits give a leading 0, since an assembler reads a number that starts with a
            // letter as a name: FFh has to be 0FFh.
            out += Format(line == 0 ? "%03Xh" : ", %03Xh", shape[line]);
        }
        out += Format("  ; %02Xh\n", code);
    }
    return out;
}

}  // namespace front
