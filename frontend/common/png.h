// PNG encoding of a scanout frame: into any byte sink (memory, a file), exact colours.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "frontend/common/output_file.h"
#include "platform/host/frame.h"

namespace front {

using ByteSink = std::function<void(const uint8_t* data, size_t size)>;

// The picture as PNG rows: one index byte a pixel with its palette (colours in the order they
// first appear), or three RGB bytes a pixel when there are more than 256 colours.
struct PngPicture {
    int width = 0;
    int height = 0;
    bool indexed = false;
    std::vector<uint8_t> palette;  // R, G, B of each entry
    std::vector<uint8_t> data;
    size_t stride() const { return static_cast<size_t>(width) * (indexed ? 1 : 3); }
};

// False for an empty or inconsistent frame.
bool PngPictureOf(const pc::Frame& frame, PngPicture& picture);

// Encodes `frame` as an 8-bit PNG: indexed when it has at most 256 colours, else RGB. Alpha is
// dropped (the scanout's pixels are opaque). False for an empty or inconsistent frame, or when
// the encoder fails.
bool EncodePng(const pc::Frame& frame, const ByteSink& sink);

// Writes `frame` to `path` through an OutputFile; on failure, false with a one-line reason in
// `*error` (if given).
bool WritePngFile(const pc::Frame& frame, const std::string& path, std::string* error,
                  const OutputOptions& options = {});

}  // namespace front
