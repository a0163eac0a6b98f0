// The page's PNG: byte for byte what libpng writes for the headless screenshot, with the zlib
// stream made by Debian's node-pako, a faithful port of zlib's deflate.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/host/frame.h"

namespace front {

// Empty for an empty frame, and for one of more than 256 colours (the scanout makes at most
// 256: libpng's filter choice for RGB pictures is not reproduced).
std::vector<uint8_t> PagePng(const pc::Frame& frame);

}  // namespace front
