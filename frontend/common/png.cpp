#include "frontend/common/png.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include "frontend/common/options.h"

namespace front {
namespace {

void WriteToSink(png_structp png, png_bytep data, png_size_t size) {
    const auto* sink = static_cast<const ByteSink*>(png_get_io_ptr(png));
    (*sink)(data, size);
}

void Flush(png_structp) {}

// libpng reports errors by longjmp: this function keeps only plain data on its stack.
bool Encode(png_structp png, png_infop info, const PngPicture& image,
            const std::vector<png_color>& palette, png_bytep* rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
                 static_cast<png_uint_32>(image.height), 8,
                 image.indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (image.indexed) {
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
        // Filters rarely help an indexed picture; leaving them out is faster, too.
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    }
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

bool EncodePng(const pc::Frame& frame, const ByteSink& sink) {
    PngPicture image;
    if (!PngPictureOf(frame, image)) return false;
    std::vector<png_color> palette(image.palette.size() / 3);
    for (size_t i = 0; i < palette.size(); ++i) {
        palette[i] = {image.palette[3 * i], image.palette[3 * i + 1], image.palette[3 * i + 2]};
    }
    std::vector<png_bytep> rows(static_cast<size_t>(image.height));
    for (size_t y = 0; y < rows.size(); ++y) {
        rows[y] = const_cast<png_bytep>(image.data.data() + y * image.stride());
    }

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    png_set_write_fn(png, const_cast<ByteSink*>(&sink), WriteToSink, Flush);
    const bool ok = Encode(png, info, image, palette, rows.data());
    png_destroy_write_struct(&png, &info);
    return ok;
}

bool WritePngFile(const pc::Frame& frame, const std::string& path, std::string* error,
                  const OutputOptions& options) {
    OutputFile file;
    if (!file.Open(path, options)) {
        if (error)
            *error = "cannot create " + Printable(path, kMaxQuotedPath) + ": " + file.reason();
        return false;
    }
    const bool encoded =
        EncodePng(frame, [&file](const uint8_t* data, size_t size) { file.Write(data, size); });
    if (!encoded) {
        if (error) *error = "cannot encode the picture for " + Printable(path, kMaxQuotedPath);
        return false;
    }
    if (file.Commit()) return true;
    if (error) *error = file.error();
    return false;
}

}  // namespace front
