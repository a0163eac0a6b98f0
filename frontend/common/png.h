// PNG encoding of a scanout frame: into any byte sink (memory, a file), exact colours.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "frontend/common/output_file.h"
#include "platform/host/frame.h"

namespace front {

using ByteSink = std::function<void(const uint8_t* data, size_t size)>;

// Encodes `frame` as an 8-bit PNG: indexed when it has at most 256 colours, else RGB. Alpha is
// dropped (the scanout's pixels are opaque). False for an empty or inconsistent frame, or when
// the encoder fails.
bool EncodePng(const pc::Frame& frame, const ByteSink& sink);

// Writes `frame` to `path` through an OutputFile; on failure, false with a one-line reason in
// `*error` (if given).
bool WritePngFile(const pc::Frame& frame, const std::string& path, std::string* error,
                  const OutputOptions& options = {});

}  // namespace front
