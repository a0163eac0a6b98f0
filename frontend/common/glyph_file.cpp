// The glyph exports with the program's PNG encoder and its files: apart from the formats
// themselves, since neither is in the browser's build.
#include "frontend/common/glyph_export.h"
#include "frontend/common/output_file.h"
#include "frontend/common/png.h"

namespace front {

std::optional<std::string> EncodeGlyphs(const GlyphSet& glyphs, GlyphFormat format) {
    return EncodeGlyphs(glyphs, format, [](const pc::Frame& sheet) -> std::optional<std::string> {
        std::string png;
        if (!EncodePng(sheet, [&png](const uint8_t* data, size_t size) {
                png.append(reinterpret_cast<const char*>(data), size);
            })) {
            return std::nullopt;
        }
        return png;
    });
}

std::vector<std::string> WriteStampedGlyphs(const std::string& folder, const GlyphSet& glyphs) {
    constexpr std::pair<const char*, GlyphFormat> kFiles[] = {{"glyphs.png", GlyphFormat::kPng},
                                                              {"glyphs.psf", GlyphFormat::kPsf},
                                                              {"glyphs.bdf", GlyphFormat::kBdf},
                                                              {"glyphs.asm", GlyphFormat::kAsm}};
    std::vector<std::string> messages;
    for (const auto& [extension, format] : kFiles) {
        const std::optional<std::string> bytes = EncodeGlyphs(glyphs, format);
        OutputFile file;
        std::string error = "the sheet cannot be encoded";
        if (bytes && OpenStampedFile(folder, extension, file, &error) && file.Write(*bytes) &&
            file.Commit()) {
            messages.push_back("glyphdemo: glyphs " + file.path());
        } else {
            if (bytes && file.opened()) error = file.error();
            messages.push_back("glyphdemo: glyphs not written: " + error);
        }
    }
    return messages;
}

}  // namespace front
