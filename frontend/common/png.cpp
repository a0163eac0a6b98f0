/*
 * Encodes a picture with libpng in two passes over its bands. Lay first shows every pixel to a
 * PngLayout, which settles on a palette or RGB; Encode then asks for the bands again and writes
 * their rows, so a band source must give the same pixels both times. The bytes go to a sink as
 * libpng produces them. WritePngFile makes that sink an OutputFile and commits it only after the
 * encoding has succeeded.
 */
#include "frontend/common/png.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include "frontend/common/options.h"

namespace front {
namespace {

// A sink returns nothing, so libpng does not learn here that a write failed; WritePngFile finds
// out at Commit.
void WriteToSink(png_structp png, png_bytep data, png_size_t size) {
    const auto* sink = static_cast<const ByteSink*>(png_get_io_ptr(png));
    (*sink)(data, size);
}

// Has to exist although it does nothing: given a null flush function, libpng falls back on its
// own, which takes the io pointer for a FILE.
void Flush(png_structp) {}

// The pixels of the lines from `first_line` on, `lines` of them; null for a band that does not
// fit the picture.
const uint32_t* BandAt(const PngBands& picture, int first_line, int& lines) {
    lines = 0;
    const uint32_t* pixels = picture.band(first_line, lines);
    return pixels != nullptr && lines > 0 && lines <= picture.height - first_line ? pixels
                                                                                  : nullptr;
}

// What the encoding needs, made before it starts.
struct Plan {
    // The pointers are borrowed from EncodePng, whose locals outlive the call to Encode.
    const PngBands* picture;
    const PngLayout* layout;
    const png_color* palette;
    int colours;
    uint8_t* row;  // layout->stride(width) bytes
};

void WriteHeader(png_structp png, png_infop info, const Plan& plan) {
    const bool indexed = plan.layout->indexed();
    png_set_IHDR(png, info, static_cast<png_uint_32>(plan.picture->width),
                 static_cast<png_uint_32>(plan.picture->height), plan.layout->depth(),
                 indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (indexed) {
        png_set_PLTE(png, info, plan.palette, plan.colours);
        // Filters rarely help an indexed picture; leaving them out is faster, too.
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    }
    // Either value at 0 leaves the chunk out.
    if (plan.picture->shape.across != 0 && plan.picture->shape.down != 0) {
        png_set_pHYs(png, info, plan.picture->shape.across, plan.picture->shape.down,
                     PNG_RESOLUTION_UNKNOWN);
    }
    // Writes the chunks set above, so it comes after all of them and before the first row.
    png_write_info(png, info);
}

// libpng reports errors by longjmp: this function keeps only plain data on its stack, and the
// bands it asks for have returned before libpng is called again.
bool Encode(png_structp png, png_infop info, const Plan& plan) {
    // Returns 0 when first called; an error in libpng later comes back here with another value,
    // and EncodePng then frees the structures.
    if (setjmp(png_jmpbuf(png))) return false;
    WriteHeader(png, info, plan);
    const int width = plan.picture->width;
    int lines = 0;
    for (int first = 0; first < plan.picture->height; first += lines) {
        const uint32_t* pixels = BandAt(*plan.picture, first, lines);
        if (pixels == nullptr) return false;
        for (int y = 0; y < lines; ++y) {
            // Row packs the indices itself, which is the form libpng expects when no packing is
            // asked for. One buffer serves every row.
            plan.layout->Row(pixels + static_cast<size_t>(y) * width, width, plan.row);
            png_write_row(png, plan.row);
        }
    }
    png_write_end(png, nullptr);
    return true;
}

// Every colour of the picture, band by band, in picture order.
bool Lay(const PngBands& picture, PngLayout& layout) {
    int lines = 0;
    for (int first = 0; first < picture.height; first += lines) {
        const uint32_t* pixels = BandAt(picture, first, lines);
        // Since this pass runs before any output, a bad band found here fails before the sink has
        // received a byte.
        if (pixels == nullptr) return false;
        layout.Add(pixels, static_cast<size_t>(lines) * picture.width);
    }
    return true;
}

}  // namespace

bool EncodePng(const PngBands& picture, const ByteSink& sink) {
    PngLayout layout;
    // Lay comes last, as it needs a callable band and a positive size.
    if (picture.width <= 0 || picture.height <= 0 || !picture.band || !Lay(picture, layout)) {
        return false;
    }
    const std::vector<uint8_t>& rgb = layout.palette();
    // Empty for an RGB picture, where WriteHeader does not use it.
    std::vector<png_color> palette(rgb.size() / 3);
    for (size_t i = 0; i < palette.size(); ++i) {
        palette[i] = {rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]};
    }
    std::vector<uint8_t> row(layout.stride(picture.width));
    const Plan plan{&picture, &layout, palette.data(), static_cast<int>(palette.size()),
                    row.data()};

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    png_set_write_fn(png, const_cast<ByteSink*>(&sink), WriteToSink, Flush);
    png_set_compression_level(png, kPngLevel);
    png_set_compression_window_bits(png, kPngWindowBits);
    png_set_compression_mem_level(png, kPngMemLevel);
    const bool ok = Encode(png, info, plan);
    png_destroy_write_struct(&png, &info);
    return ok;
}

bool EncodePng(const pc::Frame& frame, const ByteSink& sink) {
    return EncodePng(PngBandsOf(frame), sink);
}

bool WritePngFile(const PngBands& picture, const std::string& path, std::string* error,
                  const OutputOptions& options) {
    OutputFile file;
    if (!file.Open(path, options)) {
        if (error)
            *error = "cannot create " + Printable(path, kMaxQuotedPath) + ": " + file.reason();
        return false;
    }
    // The result of Write can be dropped: after a failure later writes do nothing, and Commit
    // returns false.
    const bool encoded =
        EncodePng(picture, [&file](const uint8_t* data, size_t size) { file.Write(data, size); });
    if (!encoded) {
        if (error) *error = "cannot encode the picture for " + Printable(path, kMaxQuotedPath);
        // Returning without Commit lets the destructor of `file` remove the temporary, so an old
        // file at the path stays.
        return false;
    }
    if (file.Commit()) return true;
    if (error) *error = file.error();
    return false;
}

bool WritePngFile(const pc::Frame& frame, const std::string& path, std::string* error,
                  const OutputOptions& options) {
    return WritePngFile(PngBandsOf(frame), path, error, options);
}

}  // namespace front
