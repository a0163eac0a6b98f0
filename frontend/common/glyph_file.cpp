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
    constexpr std::pair<const char*, GlyphFormat> kFiles[] = {{"png", GlyphFormat::kPng},
                                                              {"psf", GlyphFormat::kPsf},
                                                              {"bdf", GlyphFormat::kBdf},
                                                              {"asm", GlyphFormat::kAsm}};
    // One name for the four, from the first that opens: a second may turn between two opens.
    std::string stem;  // ".../glyphdemo-STAMP[-N].glyphs."
    std::vector<std::string> messages;
    for (const auto& [extension, format] : kFiles) {
        const std::optional<std::string> bytes = EncodeGlyphs(glyphs, format);
        OutputFile file;
        std::string error = "the sheet cannot be encoded";
        bool opened = false;
        if (bytes && stem.empty()) {
            opened = OpenStampedFile(folder, std::string("glyphs.") + extension, file, &error);
            if (opened) stem = file.path().substr(0, file.path().size() - 3);
        } else if (bytes) {
            OutputOptions options;
            options.exclusive = true;
            opened = file.Open(stem + extension, options);
            if (!opened) error = file.error();
        }
        if (opened && file.Write(*bytes) && file.Commit()) {
            messages.push_back("glyphdemo: glyphs " + file.path());
        } else {
            if (opened) error = file.error();
            messages.push_back("glyphdemo: glyphs not written: " + error);
        }
    }
    return messages;
}

}  // namespace front
