// A glyph export's bytes: apart from the formats themselves, since the PNG encoder is not in the
// browser's build.
#include "frontend/common/glyph_export.h"
#include "frontend/common/png.h"

namespace front {

std::optional<std::string> EncodeGlyphs(const GlyphSet& glyphs, GlyphFormat format) {
    switch (format) {
        case GlyphFormat::kPng: {
            std::string png;
            if (!EncodePng(GlyphSheet(glyphs), [&png](const uint8_t* data, size_t size) {
                    png.append(reinterpret_cast<const char*>(data), size);
                })) {
                return std::nullopt;
            }
            return png;
        }
        case GlyphFormat::kPsf:
            return Psf2Font(glyphs);
        case GlyphFormat::kBdf:
            return BdfFont(glyphs);
        case GlyphFormat::kAsm:
            return AsmGlyphs(glyphs);
    }
    return std::nullopt;
}

}  // namespace front
