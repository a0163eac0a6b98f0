// Writing a glyph export to a file: apart from the formats themselves, since the PNG encoder is
// not in the browser's build.
#include "frontend/common/glyph_export.h"
#include "frontend/common/png.h"

namespace front {

bool WriteGlyphFile(const GlyphSet& glyphs, GlyphFormat format, const std::string& path,
                    const OutputOptions& options, std::string* error) {
    switch (format) {
        case GlyphFormat::kPng:
            return WritePngFile(GlyphSheet(glyphs), path, error, options);
        case GlyphFormat::kPsf:
            return WriteOutputFile(path, Psf2Font(glyphs), options, error);
        case GlyphFormat::kBdf:
            return WriteOutputFile(path, BdfFont(glyphs), options, error);
        case GlyphFormat::kAsm:
            return WriteOutputFile(path, AsmGlyphs(glyphs), options, error);
    }
    return false;
}

}  // namespace front
