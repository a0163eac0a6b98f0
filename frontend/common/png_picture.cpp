// The picture a PNG holds, free of any encoder, so that every build lays it out the same.
#include <cstring>
#include <unordered_map>

#include "frontend/common/png.h"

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

}  // namespace

bool PngPictureOf(const pc::Frame& frame, PngPicture& picture) {
    if (frame.width <= 0 || frame.height <= 0 ||
        frame.pixels.size() != static_cast<size_t>(frame.width) * frame.height) {
        return false;
    }
    picture = PngPicture{};
    picture.width = frame.width;
    picture.height = frame.height;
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
                if (index_of.size() == 256) {
                    indexed = false;
                    break;
                }
                found = index_of.emplace(key, static_cast<uint8_t>(index_of.size())).first;
                picture.palette.insert(picture.palette.end(), {rgb.r, rgb.g, rgb.b});
            }
            last_key = key;
            last_index = found->second;
        }
        indices[i] = last_index;
    }

    if (indexed) {
        picture.indexed = true;
        picture.data = std::move(indices);
        return true;
    }
    picture.palette.clear();
    picture.data.resize(count * 3);
    for (size_t i = 0; i < count; ++i) {
        const Rgb rgb = PixelRgb(frame.pixels[i]);
        picture.data[3 * i] = rgb.r;
        picture.data[3 * i + 1] = rgb.g;
        picture.data[3 * i + 2] = rgb.b;
    }
    return true;
}

}  // namespace front
