#include "frontend/common/png.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "frontend/common/options.h"

namespace front {
namespace {

struct Rgb {
    uint8_t r, g, b;
};

Rgb PixelRgb(uint32_t pixel) {
    uint8_t bytes[4];
    std::memcpy(bytes, &pixel, sizeof bytes);  // R, G, B, A in memory order
    return {bytes[0], bytes[1], bytes[2]};
}

// The picture as PNG rows: one index byte a pixel with its palette, or three RGB bytes.
struct Image {
    int width = 0;
    int height = 0;
    bool indexed = false;
    std::vector<png_color> palette;
    std::vector<uint8_t> data;
    size_t stride() const { return static_cast<size_t>(width) * (indexed ? 1 : 3); }
};

Image Prepare(const pc::Frame& frame) {
    Image image;
    image.width = frame.width;
    image.height = frame.height;
    const size_t count = frame.pixels.size();

    // Colours keyed by their RGB (alpha ignored); indexed while there are no more than 256.
    std::unordered_map<uint32_t, uint8_t> index_of;
    std::vector<uint8_t> indices(count);
    bool indexed = true;
    uint32_t last_key = 0xFFFFFFFFu;  // not an RGB key: the first pixel always looks up
    uint8_t last_index = 0;
    for (size_t i = 0; i < count && indexed; ++i) {
        const Rgb rgb = PixelRgb(frame.pixels[i]);
        const uint32_t key = static_cast<uint32_t>(rgb.r) << 16 | rgb.g << 8 | rgb.b;
        if (key != last_key) {
            auto found = index_of.find(key);
            if (found == index_of.end()) {
                if (image.palette.size() == 256) {
                    indexed = false;
                    break;
                }
                found = index_of.emplace(key, static_cast<uint8_t>(image.palette.size())).first;
                image.palette.push_back({rgb.r, rgb.g, rgb.b});
            }
            last_key = key;
            last_index = found->second;
        }
        indices[i] = last_index;
    }

    if (indexed) {
        image.indexed = true;
        image.data = std::move(indices);
        return image;
    }
    image.palette.clear();
    image.data.resize(count * 3);
    for (size_t i = 0; i < count; ++i) {
        const Rgb rgb = PixelRgb(frame.pixels[i]);
        image.data[3 * i] = rgb.r;
        image.data[3 * i + 1] = rgb.g;
        image.data[3 * i + 2] = rgb.b;
    }
    return image;
}

void WriteToSink(png_structp png, png_bytep data, png_size_t size) {
    const auto* sink = static_cast<const ByteSink*>(png_get_io_ptr(png));
    (*sink)(data, size);
}

void Flush(png_structp) {}

// libpng reports errors by longjmp: this function keeps only plain data on its stack.
bool Encode(png_structp png, png_infop info, const Image& image, png_bytep* rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
                 static_cast<png_uint_32>(image.height), 8,
                 image.indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (image.indexed) {
        png_set_PLTE(png, info, image.palette.data(), static_cast<int>(image.palette.size()));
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
    if (frame.width <= 0 || frame.height <= 0 ||
        frame.pixels.size() != static_cast<size_t>(frame.width) * frame.height) {
        return false;
    }
    const Image image = Prepare(frame);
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
    const bool ok = Encode(png, info, image, rows.data());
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
