// PNG pictures read back with libpng's own reader, as RGBA pixels in the scanout's layout.
#pragma once

#include <png.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/host/frame.h"

namespace test {

struct DecodedPng {
    // Stays false when the data is empty or libpng rejects it, so check it before the other
    // fields.
    bool ok = false;
    int width = 0, height = 0;
    bool indexed = false;
    pc::Pixels pixels;  // RGBA as in a Frame
};

inline DecodedPng DecodePng(const std::vector<uint8_t>& png) {
    DecodedPng out;
    png_image image;
    // libpng's simplified reader needs a zeroed struct with its version set before the first call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (png.empty() || !png_image_begin_read_from_memory(&image, png.data(), png.size())) {
        return out;
    }
    // Read before the next line overwrites the file's own format with the requested one;
    // afterwards a palette image would no longer show.
    out.indexed = (image.format & PNG_FORMAT_FLAG_COLORMAP) != 0;
    image.format = PNG_FORMAT_RGBA;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.pixels.resize(static_cast<size_t>(out.width) * out.height);
    // A stride of 0 means tightly packed rows, which matches the width times height buffer.
    out.ok = png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr) != 0;
    return out;
}

// A file that cannot be opened yields no bytes, hence ok == false.
inline DecodedPng ReadPngFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return DecodePng(std::vector<uint8_t>(std::istreambuf_iterator<char>(file),
                                          std::istreambuf_iterator<char>()));
}

}  // namespace test
