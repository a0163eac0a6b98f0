#include "frontend/web/page_png.h"

#include <emscripten.h>

#include <array>
#include <cstring>
#include <string_view>

#include "frontend/common/png.h"

namespace front {
namespace {

// zlib at the native encoder's settings (the pictures' rows are all more than the 8 KiB below
// which libpng narrows a 16 KiB window), default strategy for unfiltered rows.
EM_JS(int, JsDeflate, (const uint8_t* data, int size, int level, int window_bits, int mem_level), {
    Module.page.deflated =
        pako.deflate(HEAPU8.subarray(data, data + size),
                     {level : level, windowBits : window_bits, memLevel : mem_level, strategy : 0});
    return Module.page.deflated.length;
});
EM_JS(void, JsTakeDeflated, (uint8_t * to), {
    HEAPU8.set(Module.page.deflated, to);
    Module.page.deflated = null;
});

// libpng writes the zlib stream in IDAT chunks of its 8 KiB buffer.
constexpr size_t kIdatBytes = 8192;

uint32_t Crc(const uint8_t* data, size_t size, uint32_t crc) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

void PutWord(std::vector<uint8_t>& out, uint32_t value) {
    const uint8_t bytes[] = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                             static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    out.insert(out.end(), bytes, bytes + sizeof bytes);
}

void PutChunk(std::vector<uint8_t>& out, std::string_view type, const uint8_t* data, size_t size) {
    PutWord(out, static_cast<uint32_t>(size));
    const size_t start = out.size();
    out.insert(out.end(), type.begin(), type.end());
    if (size > 0) out.insert(out.end(), data, data + size);
    const uint32_t crc = Crc(out.data() + start, out.size() - start, 0xFFFFFFFFu);
    PutWord(out, crc ^ 0xFFFFFFFFu);
}

}  // namespace

std::vector<uint8_t> PagePng(const pc::Frame& frame) {
    PngPicture picture;
    if (!PngPictureOf(frame, picture) || !picture.indexed) return {};

    // Each row behind its filter byte, 0: no filter, as libpng is told for indexed pictures.
    const size_t stride = picture.stride;
    std::vector<uint8_t> rows;
    rows.reserve((stride + 1) * static_cast<size_t>(picture.height));
    for (int y = 0; y < picture.height; ++y) {
        rows.push_back(0);
        const uint8_t* row = picture.data.data() + static_cast<size_t>(y) * stride;
        rows.insert(rows.end(), row, row + stride);
    }
    std::vector<uint8_t> stream(static_cast<size_t>(JsDeflate(
        rows.data(), static_cast<int>(rows.size()), kPngLevel, kPngWindowBits, kPngMemLevel)));
    JsTakeDeflated(stream.data());

    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    PutWord(header, static_cast<uint32_t>(picture.width));
    PutWord(header, static_cast<uint32_t>(picture.height));
    // Bits a pixel, palette, deflate, adaptive filters, no interlace.
    header.insert(header.end(), {static_cast<uint8_t>(picture.depth), 3, 0, 0, 0});
    PutChunk(out, "IHDR", header.data(), header.size());
    PutChunk(out, "PLTE", picture.palette.data(), picture.palette.size());
    // The screen's 4:3 shape, where libpng puts it: after the palette, no unit.
    const PngShape shape = ScreenShape(picture.width, picture.height);
    std::vector<uint8_t> physical;
    PutWord(physical, shape.across);
    PutWord(physical, shape.down);
    physical.push_back(0);
    PutChunk(out, "pHYs", physical.data(), physical.size());
    for (size_t at = 0; at < stream.size(); at += kIdatBytes) {
        PutChunk(out, "IDAT", stream.data() + at, std::min(kIdatBytes, stream.size() - at));
    }
    PutChunk(out, "IEND", nullptr, 0);
    return out;
}

}  // namespace front
