// The character generator's 256 glyphs, as loaded now, written out for other programs: a PNG
// sheet to look at, a PSF2 console font, a BDF font, and assembler `db` lines for a DOS program.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/frame.h"

namespace pc {
class MachineHandle;
}

namespace front {

// 256 glyphs of `height` scan lines (1 to 32), 8 dots wide, one byte a line, bit 7 on the left.
struct GlyphSet {
    static constexpr int kMaxHeight = 32;
    int height = 16;
    std::array<uint8_t, 256 * kMaxHeight> bytes{};
    const uint8_t* glyph(int code) const {
        return bytes.data() + static_cast<size_t>(code & 0xFF) * kMaxHeight;
    }
};

// What a cell of the normal attribute (07h) shows for each code, at the mode's character height.
GlyphSet LoadedGlyphs(const pc::MachineHandle& machine);

enum class GlyphFormat { kPng, kPsf, kBdf, kAsm };
// The format a file name asks for by its extension (.png, .psf, .bdf, .asm, any case).
std::optional<GlyphFormat> GlyphFormatOf(std::string_view path);
constexpr std::string_view kGlyphExtensions = ".png, .psf, .bdf or .asm";

// The sheet: 16 x 16 cells, code 16 * row + column, each dot kSheetScale pixels square, cells
// kSheetGap pixels apart, the low hex digit of the codes above the columns and the high one left
// of the rows in a margin of kSheetMargin pixels.
constexpr int kSheetScale = 2;
constexpr int kSheetGap = 2;
constexpr int kSheetMargin = 16;
constexpr uint32_t kSheetInk = 0xFFFFFF;
// The top left pixel of the cell of `code` in a sheet of glyphs `height` lines high.
inline int SheetCellX(int code) {
    return kSheetMargin + (code & 15) * (8 * kSheetScale + kSheetGap);
}
inline int SheetCellY(int code, int height) {
    return kSheetMargin + ((code >> 4) & 15) * (height * kSheetScale + kSheetGap);
}
pc::Frame GlyphSheet(const GlyphSet& glyphs);

// PSF2 with a Unicode table (each code's code page 437 character).
std::string Psf2Font(const GlyphSet& glyphs);
// BDF 2.1, encoded in code page 437.
std::string BdfFont(const GlyphSet& glyphs);
// A label and one `db` line a glyph, for INT 10h AX=1100h with BH = the height.
std::string AsmGlyphs(const GlyphSet& glyphs);

// The file's bytes in `format`, the sheet made a PNG by `png`; nothing when that fails.
using SheetEncoder = std::function<std::optional<std::string>(const pc::Frame& sheet)>;
std::optional<std::string> EncodeGlyphs(const GlyphSet& glyphs, GlyphFormat format,
                                        const SheetEncoder& png);
// The same with the program's own PNG encoder (not in the browser's build).
std::optional<std::string> EncodeGlyphs(const GlyphSet& glyphs, GlyphFormat format);

// Writes `glyphs` into `folder` (empty: the working folder) in every format, as
// glyphdemo-YYYYMMDD-HHMMSS.glyphs.EXT files that replace nothing; a line for each for the user:
// "glyphdemo: glyphs PATH", or why it was not written.
std::vector<std::string> WriteStampedGlyphs(const std::string& folder, const GlyphSet& glyphs);

}  // namespace front
