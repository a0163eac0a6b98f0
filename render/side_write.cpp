/*
 * Draws text from a bitmap font in upright, sideways, slanted and enlarged styles. Styles whose
 * glyph rows stay horizontal, unslanted and of normal width go out a byte at a time; SideWrite
 * passes the others to SideWritePixels, which plots each set bit. Both get their glyphs from
 * ForEachGlyph and clip before calling the EGA functions. Character positions count from 1, and -1
 * means "no character" from CharCodeAt but "bit set" from TestBit.
 */
#include "render/side_write.h"

#include <limits>

#include "render/ega.h"

namespace demo {

namespace {

// Strings longer than a 16-bit position can name count as that long.
int16_t Length(const String& text) {
    constexpr size_t kMax = std::numeric_limits<int16_t>::max();
    return static_cast<int16_t>(text.size() < kMax ? text.size() : kMax);
}

bool OnScreen(int x, int y) {
    return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight;
}

// The character loop of both paths: cuts each character's rows out of the font into GlyphRows
// and hands them to `draw` with the character's offset C; characters without a glyph are
// skipped and keep their advance.
template <typename DrawGlyph>
void ForEachGlyph(const String& text, int16_t height, const String& glyph_bytes, int16_t first_code,
                  int16_t glyph_count, DrawGlyph draw) {
    String glyph_rows = RepeatChar(height, 0);
    const int16_t L = Length(glyph_bytes);
    const int16_t n = Length(text);
    // The glyph test is in signed 16-bit arithmetic throughout.
    const int16_t last_code = static_cast<int16_t>(first_code + glyph_count);
    // An int counter can pass n = 32767 and end the loop; a 16-bit one could not.
    for (int i = 1; i <= n; ++i) {
        // The first character already has C = 8, so text starts 8 pixels from the given origin
        // along its direction.
        const int C = 8 * i;
        const int16_t code = CharCodeAt(text, static_cast<int16_t>(i));
        // Position of the glyph's first row, counted from 1: code 65 in a font of height 14
        // starting at 33 gives 32 * 14 + 1 = 449. A large product can wrap negative, which the
        // test p > 0 rejects.
        const int16_t p = static_cast<int16_t>((code - first_code) * height + 1);
        if (p > 0 && p < L && code >= first_code && code <= last_code) {
            CopyPadded(MidPart(glyph_bytes, p, height), glyph_rows);
            draw(C, glyph_rows);
        }
    }
}

// A whole glyph row as one masked video byte; the byte starts at the multiple of 8 at or
// below PX.
void PutRow(int px, int py, int16_t row, int16_t color) {
    // Testing one pixel is enough for the whole byte: the screen is 80 full bytes wide, so a byte
    // that holds a visible pixel lies wholly on its line.
    if (!OnScreen(px, py)) return;
    int16_t mask = 0;
    const uint16_t address = PixelAddress(static_cast<int16_t>(px), static_cast<int16_t>(py), mask);
    // The row's own bits serve as the mask, so its clear bits leave the background as it was; the
    // pixel mask from PixelAddress is not needed.
    PutMaskedByte(address, row, color);
}

void Plot(int px, int py, int16_t color) {
    // Clipping comes before the casts, so a coordinate beyond 16 bits cannot wrap back onto the
    // screen.
    if (!OnScreen(px, py)) return;
    PlotPixel(static_cast<int16_t>(px), static_cast<int16_t>(py), color);
}

// A style not listed here stays in SideWrite, whose switch draws nothing for a value it does not
// know.
bool IsPixelStyle(int16_t style) {
    switch (style) {
        case kSideUp:
        case kItalicSideUp:
        case kSideDown:
        case kItalicSideDown:
        case kBigSideUp:
        case kBigItalicSideUp:
        case kBigVertical:
        case kNormalItalic:
        case kBigItalic:
            return true;
        default:
            return false;
    }
}

}  // namespace

void SideWrite(const String& Text, const int16_t& X, const int16_t& Y, const int16_t& Color,
               const int16_t& Style, const int16_t& Height, const String& GlyphBytes,
               const int16_t& FirstCode, const int16_t& GlyphCount) {
    if (IsPixelStyle(Style)) {
        SideWritePixels(Text, X, Y, Color, Style, Height, GlyphBytes, FirstCode, GlyphCount);
        return;
    }
    // Coordinates are summed as int, since C alone can exceed 16 bits in a long text.
    const int x = X, y = Y, style = Style;
    const int16_t height = Height, color = Color;
    ForEachGlyph(Text, height, GlyphBytes, FirstCode, GlyphCount,
                 [&](int C, const String& glyph_rows) {
                     for (int r = 1; r <= height; ++r) {
                         const int16_t row = CharCodeAt(glyph_rows, static_cast<int16_t>(r));
                         switch (style) {
                             case kVertical:
                                 PutRow(x, y + C + r, row, color);
                                 break;
                             case kNormal:
                                 PutRow(x + C, y + r, row, color);
                                 break;
                             case kBig:
                                 // Double height: row 1 fills lines y + 2 and y + 3, row 2 fills y
                                 // + 4 and y + 5, without gaps.
                                 PutRow(x + C, y + 2 * r, row, color);
                                 PutRow(x + C, y + 2 * r + 1, row, color);
                                 break;
                             default:
                                 break;
                         }
                     }
                 });
}

// Called directly with a style that SideWrite draws by bytes, such as kNormal, this plots nothing.
void SideWritePixels(const String& Text, const int16_t& X, const int16_t& Y, const int16_t& Color,
                     const int16_t& Style, const int16_t& Height, const String& GlyphBytes,
                     const int16_t& FirstCode, const int16_t& GlyphCount) {
    const int x = X, y = Y, style = Style;
    const int16_t height = Height, color = Color;
    ForEachGlyph(Text, height, GlyphBytes, FirstCode, GlyphCount,
                 [&](int C, const String& glyph_rows) {
                     for (int r = 1; r <= height; ++r) {
                         const String row = MidPart(glyph_rows, static_cast<int16_t>(r), 1);
                         for (int b = 1; b <= 8; ++b) {
                             // b = 1 is the leftmost pixel, bit 7 of the row. Clear bits are
                             // skipped, so the background shows through.
                             if (TestBit(row, static_cast<int16_t>(b - 1)) != -1) continue;
                             switch (style) {
                                 case kSideUp:
                                     // Quarter turn to the left: rows run rightward and the text
                                     // climbs. In the first character (C = 8) b = 1 lands on y - 1
                                     // and b = 8 on y - 8.
                                     Plot(x + r, y + 8 - b - C, color);
                                     break;
                                 case kItalicSideUp:
                                     // The added r shifts each further row one pixel down, back
                                     // toward the start of the text, which gives the slant.
                                     Plot(x + r, y + 8 - b - C + r, color);
                                     break;
                                 case kSideDown:
                                     // Quarter turn to the right: the text runs down and rows go
                                     // leftward, row 1 at x + 7 and row 14 at x - 6.
                                     Plot(x + 8 - r, y + C + b, color);
                                     break;
                                 case kItalicSideDown:
                                     Plot(x + 8 - r, y + C - r + b, color);
                                     break;
                                 case kBigSideUp:
                                     // Two columns per row double the glyph's height, which lies
                                     // along x here; its width and the advance stay.
                                     Plot(x + 2 * r, y + 8 - b - C, color);
                                     Plot(x + 2 * r + 1, y + 8 - b - C, color);
                                     break;
                                 case kBigItalicSideUp:
                                     Plot(x + 2 * r, y + 8 - b - C + r, color);
                                     Plot(x + 2 * r + 1, y + 8 - b - C + r, color);
                                     break;
                                 case kBigVertical:
                                     // Here the width doubles instead: b = 1 covers x + 2 and x +
                                     // 3, b = 8 covers x + 16 and x + 17.
                                     Plot(x + 2 * b, y + C + r, color);
                                     Plot(x + 2 * b + 1, y + C + r, color);
                                     break;
                                 case kNormalItalic:
                                     // Row 1 starts at x + C and row 14 thirteen pixels further
                                     // left, so the glyph leans right.
                                     Plot(x + b - r + C, y + r, color);
                                     break;
                                 case kBigItalic:
                                     // The slant follows the font row r, so both copies of a row
                                     // line up.
                                     Plot(x + b - r + C, y + 2 * r, color);
                                     Plot(x + b - r + C, y + 2 * r + 1, color);
                                     break;
                                 default:
                                     break;
                             }
                         }
                     }
                 });
}

int16_t CharCodeAt(const String& Text, const int16_t& N) {
    const int16_t n = N;
    if (Text.empty() || n <= 0 || static_cast<size_t>(n) > Text.size()) return -1;
    // Going through uint8_t keeps codes above 127 positive where char is signed, so they cannot be
    // mistaken for -1.
    return static_cast<uint8_t>(Text[static_cast<size_t>(n) - 1]);
}

// An empty string gives -1, which differs from a first character of code 0.
int16_t FirstCharCode(const String& Text) {
    return Text.empty() ? int16_t{-1} : int16_t{static_cast<uint8_t>(Text.front())};
}

int16_t LastCharCode(const String& Text) {
    return Text.empty() ? int16_t{-1} : int16_t{static_cast<uint8_t>(Text.back())};
}

// Bit 0 is the top bit of the first byte: index 10 tests byte 1 with mask 0x20. A negative index
// becomes 32768 or more and reads as clear in strings of up to 4096 bytes.
int16_t TestBit(const String& Text, const int16_t& Index) {
    const uint16_t index = static_cast<uint16_t>(Index);
    const size_t byte = index / 8u;
    if (byte >= Text.size()) return 0;
    const unsigned mask = 0x80u >> (index % 8u);
    return (static_cast<uint8_t>(Text[byte]) & mask) != 0 ? int16_t{-1} : int16_t{0};
}

}  // namespace demo
