#include "platform/machine/scan_kernels.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
// The C library's header names C's _Bool, which only GCC's C++ takes as bool.
#if defined(__clang__)
#define _Bool bool
#include <sys/platform/x86.h>
#undef _Bool
#else
#include <sys/platform/x86.h>
#endif
#endif

namespace pc {
namespace {

// Four pixels from two pairs. As one 16-byte store where the compiler has vector types: the
// planar scanout is bound by its stores.
inline void StoreFour(uint32_t* dst, const PixelPair& first, const PixelPair& second) {
#if defined(__GNUC__)
    typedef uint64_t TwoPairs __attribute__((vector_size(16)));
    uint64_t a, b;
    std::memcpy(&a, &first, sizeof a);
    std::memcpy(&b, &second, sizeof b);
    const TwoPairs both = {a, b};
    std::memcpy(dst, &both, sizeof both);
#else
    std::memcpy(dst, &first, sizeof first);
    std::memcpy(dst + 2, &second, sizeof second);
#endif
}

// Four pixels as one vector: the dots of a glyph row are picked by comparing the row byte,
// spread to all four lanes, against each pixel's bit, with no table and no branch per pixel.
typedef uint32_t FourPixels __attribute__((vector_size(16)));
constexpr FourPixels kLeftBits = {0x80, 0x40, 0x20, 0x10};
constexpr FourPixels kRightBits = {0x08, 0x04, 0x02, 0x01};

// Cell by cell, and down each cell, so that its colours stay in registers.
template <int kCellWidth>
void DrawTextPortable(const TextCells& cells, int first, int end, int cell_height, uint32_t* out,
                      size_t pitch) {
    for (int column = first; column < end; ++column) {
        const uint8_t* glyph = cells.glyph[column];
        const uint32_t cell_bg = cells.bg[column], cell_diff = cells.diff[column];
        const uint32_t ninth = 0u - (cells.ninth[column] & 1u);
        const FourPixels bg = cell_bg - FourPixels{};
        const FourPixels diff = cell_diff - FourPixels{};
        uint32_t* dst = out + static_cast<size_t>(column) * kCellWidth;
        for (int line = 0; line < cell_height; ++line, dst += pitch) {
            const uint32_t bits = glyph[line];
            const FourPixels row = bits - FourPixels{};
            // A lane compares to all ones where its dot is set.
            const FourPixels left =
                bg ^ (diff & reinterpret_cast<FourPixels>((row & kLeftBits) == kLeftBits));
            const FourPixels right =
                bg ^ (diff & reinterpret_cast<FourPixels>((row & kRightBits) == kRightBits));
            std::memcpy(dst, &left, sizeof left);
            std::memcpy(dst + 4, &right, sizeof right);
            if constexpr (kCellWidth == 9) {
                dst[8] = cell_bg ^ (cell_diff & ninth & (0u - (bits & 1)));
            }
        }
    }
}

// A byte of plane p spread so that the bit of pixel i (bit 7 is pixel 0) lands in bit 4*i + p:
// the four planes ORed give eight colour indices as nibbles, pixel 0 in the lowest.
using SpreadTable = std::array<std::array<uint32_t, 256>, 4>;
constexpr SpreadTable MakeSpread() {
    SpreadTable table{};
    for (int plane = 0; plane < 4; ++plane) {
        for (int bits = 0; bits < 256; ++bits) {
            uint32_t spread = 0;
            for (int pixel = 0; pixel < 8; ++pixel) {
                spread |= static_cast<uint32_t>((bits >> (7 - pixel)) & 1) << (4 * pixel + plane);
            }
            table[plane][bits] = spread;
        }
    }
    return table;
}
constexpr SpreadTable kSpread = MakeSpread();

void DrawPlanarPortable(const uint8_t* const planes[4], int count, const Colours& colours,
                        uint32_t* out) {
    const auto& pairs = colours.pairs;
    for (int x = 0; x < count; ++x, out += 8) {
        const uint32_t indices = kSpread[0][planes[0][x]] | kSpread[1][planes[1][x]] |
                                 kSpread[2][planes[2][x]] | kSpread[3][planes[3][x]];
        StoreFour(out, pairs[indices & 0xFF], pairs[(indices >> 8) & 0xFF]);
        StoreFour(out + 4, pairs[(indices >> 16) & 0xFF], pairs[indices >> 24]);
    }
}

#if defined(__x86_64__)

[[gnu::target("avx2")]] inline __m256i Load(const void* data) {
    return _mm256_loadu_si256(static_cast<const __m256i*>(data));
}

// A glyph row as one 32-byte vector of eight pixels, and the ninth dot beside it. Line by line
// across the cells, so that the stores run forward through the frame.
template <int kCellWidth>
[[gnu::target("avx2")]] void DrawTextWide(const TextCells& cells, int first, int end,
                                          int cell_height, uint32_t* out, size_t pitch) {
    struct CellColours {
        uint32_t bg, fg;
        uint32_t ninth[2];  // by the row's last bit
    };
    std::array<CellColours, TextCells::kMax> colours;
    for (int column = first; column < end; ++column) {
        const uint32_t bg = cells.bg[column], fg = bg ^ cells.diff[column];
        colours[column] = {bg, fg, {bg, cells.ninth[column] ? fg : bg}};
    }
    const __m256i dot_bits = _mm256_setr_epi32(0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01);
    for (int line = 0; line < cell_height; ++line, out += pitch) {
        uint32_t* dst = out + static_cast<size_t>(first) * kCellWidth;
        for (int column = first; column < end; ++column, dst += kCellWidth) {
            const uint8_t bits = cells.glyph[column][line];
            const CellColours& c = colours[column];
            // The row byte in every byte, so each 32-bit lane holds it in its low byte.
            const __m256i row = _mm256_set1_epi8(static_cast<char>(bits));
            const __m256i dots = _mm256_cmpeq_epi32(_mm256_and_si256(row, dot_bits), dot_bits);
            const __m256i bg = _mm256_set1_epi32(static_cast<int>(c.bg));
            const __m256i fg = _mm256_set1_epi32(static_cast<int>(c.fg));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), _mm256_blendv_epi8(bg, fg, dots));
            if constexpr (kCellWidth == 9) dst[8] = c.ninth[bits & 1];
        }
    }
}

// Eight 9-dot cells are 72 pixels, nine whole vectors. For each lane of vector k: the cell (0-7)
// it shows, where the shuffle of the line's sixteen bytes (glyph rows 0-7, then the rows as the
// ninth dots show them 8-15) takes its byte from, and the shift that brings its dot's bit to the
// sign, which picks the colour.
struct NineDotLayout {
    uint32_t cell[9][8];
    uint8_t byte[9][32];
    uint32_t shift[9][8];
};
constexpr NineDotLayout MakeNineDotLayout() {
    NineDotLayout layout{};
    for (int k = 0; k < 9; ++k) {
        for (int lane = 0; lane < 8; ++lane) {
            const int pixel = 8 * k + lane, cell = pixel / 9, dot = pixel % 9;
            layout.cell[k][lane] = static_cast<uint32_t>(cell);
            for (int b = 0; b < 3; ++b) layout.byte[k][4 * lane + b] = 0x80;  // zero
            layout.byte[k][4 * lane + 3] = static_cast<uint8_t>(dot < 8 ? cell : 8 + cell);
            layout.shift[k][lane] = static_cast<uint32_t>(dot < 8 ? dot : 7);
        }
    }
    return layout;
}
constexpr NineDotLayout kNineDots = MakeNineDotLayout();

// Sixteen glyph rows of eight cells from `first_line` on, as one word a line (cell c in byte c):
// an 8 by 16 byte transpose by unpacking.
[[gnu::target("avx2")]] void TransposeRows(const uint8_t* const glyphs[8], int first_line,
                                           uint64_t rows[16]) {
    __m128i g[8], p[8], q[8];
#pragma GCC unroll 8
    for (int c = 0; c < 8; ++c) {
        g[c] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(glyphs[c] + first_line));
    }
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i) {  // byte pairs of cells 2i, 2i+1: lines 0-7, then 8-15
        p[i] = _mm_unpacklo_epi8(g[2 * i], g[2 * i + 1]);
        p[4 + i] = _mm_unpackhi_epi8(g[2 * i], g[2 * i + 1]);
    }
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i) {  // four cells: lines 0-3, 4-7 (cells 0-3, then 4-7), 8-11, 12-15
        q[2 * i] = _mm_unpacklo_epi16(p[2 * i], p[2 * i + 1]);
        q[2 * i + 1] = _mm_unpackhi_epi16(p[2 * i], p[2 * i + 1]);
    }
    // Eight cells, two lines a vector: cells 0-3 of the lines from q[i], 4-7 from q[i + 2].
    __m128i* two_lines = reinterpret_cast<__m128i*>(rows);
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i) {
        const int left = i < 2 ? i : i + 2;
        _mm_storeu_si128(two_lines + 2 * i, _mm_unpacklo_epi32(q[left], q[left + 2]));
        _mm_storeu_si128(two_lines + 2 * i + 1, _mm_unpackhi_epi32(q[left], q[left + 2]));
    }
}

// `kLines` lines of a group of eight cells from their glyph rows (cell c in byte c), nine vectors
// a line; each vector's layout, colours and shifts are loaded once for all the lines.
template <int kLines>
[[gnu::target("avx2")]] inline void DrawNineDotLines(const uint64_t* rows, __m256i ninth_keep,
                                                     __m256i bg, __m256i fg, uint32_t* out,
                                                     size_t pitch) {
    __m256i sources[kLines];
#pragma GCC unroll 4
    for (int j = 0; j < kLines; ++j) {
        sources[j] =
            _mm256_and_si256(_mm256_set1_epi64x(static_cast<long long>(rows[j])), ninth_keep);
    }
#pragma GCC unroll 9
    for (int k = 0; k < 9; ++k) {
        const __m256i cell = Load(kNineDots.cell[k]);
        const __m256i byte = Load(kNineDots.byte[k]);
        const __m256i shift = Load(kNineDots.shift[k]);
        const __m256 bg_k = _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(bg, cell));
        const __m256 fg_k = _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(fg, cell));
#pragma GCC unroll 4
        for (int j = 0; j < kLines; ++j) {
            const __m256i dots = _mm256_sllv_epi32(_mm256_shuffle_epi8(sources[j], byte), shift);
            _mm256_storeu_ps(reinterpret_cast<float*>(out + j * pitch + 8 * k),
                             _mm256_blendv_ps(bg_k, fg_k, _mm256_castsi256_ps(dots)));
        }
    }
}

[[gnu::target("avx2")]] void DrawNineDotGroup(const TextCells& cells, int first, int cell_height,
                                              uint32_t* out, size_t pitch) {
    const __m256i bg = Load(&cells.bg[first]);
    const __m256i fg = _mm256_xor_si256(bg, Load(&cells.diff[first]));
    uint64_t ninth_rows;  // FFh in the bytes of the cells whose ninth dot copies the eighth
    std::memcpy(&ninth_rows, &cells.ninth[first], sizeof ninth_rows);
    const __m256i ninth_keep = _mm256_set_epi64x(static_cast<long long>(ninth_rows), -1,
                                                 static_cast<long long>(ninth_rows), -1);
    for (int top = 0; top < cell_height; top += 16) {
        uint64_t rows[16];
        TransposeRows(&cells.glyph[first], top, rows);
        const int lines = std::min(16, cell_height - top);
        int line = 0;
        for (; line + 4 <= lines; line += 4, out += 4 * pitch) {
            DrawNineDotLines<4>(rows + line, ninth_keep, bg, fg, out, pitch);
        }
        for (; line < lines; ++line, out += pitch) {
            DrawNineDotLines<1>(rows + line, ninth_keep, bg, fg, out, pitch);
        }
    }
}

// The colour indices of 32 pixels sit in a vector in the order that the unpacks of their colour
// bytes (which work within each 16-byte half) turn into pixels 8k to 8k+7 in output vector k.
struct IndexLayout {
    uint8_t plane_byte[32];  // which of the four plane bytes holds the pixel at this place
    uint8_t bit[32];         // and its bit there
};
constexpr IndexLayout MakeIndexLayout() {
    IndexLayout layout{};
    for (int place = 0; place < 32; ++place) {
        const int half = place / 16, quarter = place % 16 / 4, within = place % 4;
        const int pixel = 8 * quarter + 4 * half + within;
        layout.plane_byte[place] = static_cast<uint8_t>(pixel / 8);
        layout.bit[place] = static_cast<uint8_t>(0x80 >> (pixel % 8));
    }
    return layout;
}
constexpr IndexLayout kIndexLayout = MakeIndexLayout();

// The sixteen colours' bytes, in both halves for the in-half byte shuffles.
[[gnu::target("avx2")]] inline void LoadChannels(const Colours& colours, __m256i channel[4]) {
    for (int c = 0; c < 4; ++c) {
        channel[c] = _mm256_broadcastsi128_si256(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(colours.channels[c].data())));
    }
}

// 32 pixels from their colour indices in the index layout: each colour byte looked up by a byte
// shuffle of the sixteen, then the bytes interleaved into pixels.
[[gnu::target("avx2")]] inline void StoreColours(__m256i indices, const __m256i channel[4],
                                                 uint32_t* out) {
    const __m256i red = _mm256_shuffle_epi8(channel[0], indices);
    const __m256i green = _mm256_shuffle_epi8(channel[1], indices);
    const __m256i blue = _mm256_shuffle_epi8(channel[2], indices);
    const __m256i alpha = _mm256_shuffle_epi8(channel[3], indices);
    const __m256i rg_low = _mm256_unpacklo_epi8(red, green);
    const __m256i rg_high = _mm256_unpackhi_epi8(red, green);
    const __m256i ba_low = _mm256_unpacklo_epi8(blue, alpha);
    const __m256i ba_high = _mm256_unpackhi_epi8(blue, alpha);
    __m256i* pixels = reinterpret_cast<__m256i*>(out);
    _mm256_storeu_si256(pixels, _mm256_unpacklo_epi16(rg_low, ba_low));
    _mm256_storeu_si256(pixels + 1, _mm256_unpackhi_epi16(rg_low, ba_low));
    _mm256_storeu_si256(pixels + 2, _mm256_unpacklo_epi16(rg_high, ba_high));
    _mm256_storeu_si256(pixels + 3, _mm256_unpackhi_epi16(rg_high, ba_high));
}

// 32 pixels at a time: four bytes of each plane spread to one index byte per pixel by testing
// each pixel's bit.
[[gnu::target("avx2")]] void DrawPlanarWide(const uint8_t* const planes[4], int count,
                                            const Colours& colours, uint32_t* out) {
    const __m256i plane_byte = Load(kIndexLayout.plane_byte);
    const __m256i bit = Load(kIndexLayout.bit);
    __m256i channel[4];
    LoadChannels(colours, channel);
    int x = 0;
    for (; x + 4 <= count; x += 4, out += 32) {
        __m256i indices = _mm256_setzero_si256();
#pragma GCC unroll 4
        for (int plane = 0; plane < 4; ++plane) {
            uint32_t four;
            std::memcpy(&four, planes[plane] + x, sizeof four);
            const __m256i bytes =
                _mm256_shuffle_epi8(_mm256_set1_epi32(static_cast<int>(four)), plane_byte);
            const __m256i set = _mm256_cmpeq_epi8(_mm256_and_si256(bytes, bit), bit);
            indices = _mm256_or_si256(
                indices, _mm256_and_si256(set, _mm256_set1_epi8(static_cast<char>(1 << plane))));
        }
        StoreColours(indices, channel, out);
    }
    const uint8_t* rest[4] = {planes[0] + x, planes[1] + x, planes[2] + x, planes[3] + x};
    DrawPlanarPortable(rest, count - x, colours, out);
}

// For the bit-matrix transform: plane byte x of planes 3, 2, 1, 0 in bytes 4-7 of qword x (bytes
// 0-3 zero), from the sixteen bytes of four plane bytes a plane.
constexpr std::array<uint8_t, 32> MakePlaneMatrices() {
    std::array<uint8_t, 32> shuffle{};
    for (int place = 0; place < 32; ++place) {
        const int x = place / 8, byte = place % 8;
        // The shuffle works within each half: its own copy of the sixteen bytes.
        shuffle[place] = static_cast<uint8_t>(byte < 4 ? 0x80 : 4 * (7 - byte) + x);
    }
    return shuffle;
}
constexpr std::array<uint8_t, 32> kPlaneMatrices = MakePlaneMatrices();

// 32 pixels at a time by the bit-matrix transform: byte j of the result has as bit k the parity
// of matrix byte 7 - k (plane k's byte) ANDed with byte j of the selector; with selector byte
// j = 80h >> j, that is pixel j's bit in plane k, so the byte is pixel j's colour index. The
// dwords are then put in the index layout.
[[gnu::target("avx2,gfni")]] void DrawPlanarBitMatrix(const uint8_t* const planes[4], int count,
                                                      const Colours& colours, uint32_t* out) {
    const __m256i matrices = Load(kPlaneMatrices.data());
    const __m256i selector = _mm256_set1_epi64x(0x0102040810204080);
    const __m256i layout = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
    __m256i channel[4];
    LoadChannels(colours, channel);
    // 64 pixels at a time: eight bytes of each plane, unpacked into two runs of four bytes a
    // plane (planes 0-3) for 32 pixels each.
    auto eight = [](const uint8_t* bytes) {
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes));
    };
    int x = 0;
    for (; x + 8 <= count; x += 8, out += 64) {
        const __m128i planes01 = _mm_unpacklo_epi32(eight(planes[0] + x), eight(planes[1] + x));
        const __m128i planes23 = _mm_unpacklo_epi32(eight(planes[2] + x), eight(planes[3] + x));
        const __m128i runs[2] = {_mm_unpacklo_epi64(planes01, planes23),
                                 _mm_unpackhi_epi64(planes01, planes23)};
        for (int half = 0; half < 2; ++half) {
            const __m256i matrix =
                _mm256_shuffle_epi8(_mm256_broadcastsi128_si256(runs[half]), matrices);
            const __m256i indices = _mm256_permutevar8x32_epi32(
                _mm256_gf2p8affine_epi64_epi8(selector, matrix, 0), layout);
            StoreColours(indices, channel, out + 32 * half);
        }
    }
    const uint8_t* rest[4] = {planes[0] + x, planes[1] + x, planes[2] + x, planes[3] + x};
    DrawPlanarPortable(rest, count - x, colours, out);
}

#endif

}  // namespace

ScanKernel BestScanKernel() {
#if defined(__x86_64__)
    // The C library has probed the processor before main; asking the compiler's runtime instead
    // would link a second probe that runs at every start.
    static const ScanKernel best = !CPU_FEATURE_ACTIVE(AVX2)  ? ScanKernel::kPortable
                                   : CPU_FEATURE_ACTIVE(GFNI) ? ScanKernel::kWideBitMatrix
                                                              : ScanKernel::kWide;
    return best;
#else
    return ScanKernel::kPortable;
#endif
}

void DrawTextCells([[maybe_unused]] ScanKernel kernel, int cell_width, const TextCells& cells,
                   int count, int cell_height, uint32_t* out, size_t pitch) {
#if defined(__x86_64__)
    if (kernel != ScanKernel::kPortable) {
        if (cell_width == 9) {
            int done = 0;
            for (; done + 8 <= count; done += 8) {
                DrawNineDotGroup(cells, done, cell_height, out + 9 * done, pitch);
            }
            DrawTextWide<9>(cells, done, count, cell_height, out, pitch);
        } else {
            DrawTextWide<8>(cells, 0, count, cell_height, out, pitch);
        }
        return;
    }
#endif
    if (cell_width == 9) {
        DrawTextPortable<9>(cells, 0, count, cell_height, out, pitch);
    } else {
        DrawTextPortable<8>(cells, 0, count, cell_height, out, pitch);
    }
}

void CompleteColours(Colours& colours) {
    for (int i = 0; i < 256; ++i) {
        colours.pairs[i] = {colours.palette[i & 15], colours.palette[i >> 4]};
    }
    for (int i = 0; i < 16; ++i) {
        uint8_t bytes[4];
        std::memcpy(bytes, &colours.palette[i], sizeof bytes);
        for (int c = 0; c < 4; ++c) colours.channels[c][i] = bytes[c];
    }
}

void DrawPlanarBytes([[maybe_unused]] ScanKernel kernel, const uint8_t* const planes[4], int count,
                     const Colours& colours, uint32_t* out) {
#if defined(__x86_64__)
    // Less than a vector (a changed cell or two) costs less than setting up the wide kernels.
    if (count < 4) kernel = ScanKernel::kPortable;
    if (kernel == ScanKernel::kWideBitMatrix) {
        DrawPlanarBitMatrix(planes, count, colours, out);
        return;
    }
    if (kernel == ScanKernel::kWide) {
        DrawPlanarWide(planes, count, colours, out);
        return;
    }
#endif
    DrawPlanarPortable(planes, count, colours, out);
}

}  // namespace pc
