#include "platform/machine/scan_kernels.h"

#include <algorithm>
#include <cstring>

#include "platform/host/scanout.h"
#include "platform/machine/video_adapter.h"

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

void DecodeTextPortable(const TextStyle& shown_as, const uint16_t* words, int first, int count,
                        TextCells& cells) {
    const TextStyle style = shown_as;  // a copy the stores into `cells` cannot alias
    for (int index = first; index < count; ++index) {
        const auto code = static_cast<uint8_t>(words[index]);
        const auto attribute = static_cast<uint8_t>(words[index] >> 8);
        const AttributeColours colours = DecodeAttribute(attribute, style.monochrome);
        const uint32_t fg = (*style.palette)[colours.fg];
        const uint32_t bg = (*style.palette)[colours.bg];
        const bool shown = style.blink_visible || !(attribute & 0x80);
        // A block's glyphs lie one after the other.
        cells.glyph[index] = style.blocks[attribute >> 3 & 1] + code * VideoAdapter::kGlyphBytes;
        cells.bg[index] = bg;
        cells.diff[index] = shown ? fg ^ bg : 0u;
        cells.ninth[index] = code >= 0xC0 && code <= 0xDF ? 0xFF : 0;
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

void DrawPlanarPortable(const PlaneLines& lines, const Colours& colours, uint32_t* out,
                        size_t pitch) {
    const auto& pairs = colours.pairs;
    const uint8_t *plane0 = lines.planes[0], *plane1 = lines.planes[1], *plane2 = lines.planes[2],
                  *plane3 = lines.planes[3];
    for (int line = 0; line < lines.lines; ++line, out += pitch) {
        for (int x = 0; x < lines.count; ++x) {
            const uint32_t indices = kSpread[0][plane0[x]] | kSpread[1][plane1[x]] |
                                     kSpread[2][plane2[x]] | kSpread[3][plane3[x]];
            StoreFour(out + 8 * x, pairs[indices & 0xFF], pairs[(indices >> 8) & 0xFF]);
            StoreFour(out + 8 * x + 4, pairs[(indices >> 16) & 0xFF], pairs[indices >> 24]);
        }
        plane0 += lines.plane_pitch;
        plane1 += lines.plane_pitch;
        plane2 += lines.plane_pitch;
        plane3 += lines.plane_pitch;
    }
}

#if defined(__x86_64__)

// Plane bytes [first, count) of the line of `row`: what is left past the last whole vector.
void DrawPlanarRest(const uint8_t* const row[4], int first, int count, const Colours& colours,
                    uint32_t* out) {
    if (first == count) return;
    const PlaneLines rest = {
        {row[0] + first, row[1] + first, row[2] + first, row[3] + first}, 0, count - first, 1};
    DrawPlanarPortable(rest, colours, out + 8 * first, 0);
}

[[gnu::target("avx2")]] inline __m256i Load(const void* data) {
    return _mm256_loadu_si256(static_cast<const __m256i*>(data));
}

// Eight colour cells at a time: the palette looked up by permutes of its halves, the glyphs'
// places from the attribute's block bit and the code.
[[gnu::target("avx2")]] void DecodeColourTextWide(const TextStyle& style, const uint16_t* words,
                                                  int count, TextCells& cells) {
    const __m256i low_colours = Load(style.palette->data());
    const __m256i high_colours = Load(style.palette->data() + 8);
    const __m256i block0 =
        _mm256_set1_epi64x(static_cast<long long>(reinterpret_cast<intptr_t>(style.blocks[0])));
    const __m256i block1 =
        _mm256_set1_epi64x(static_cast<long long>(reinterpret_cast<intptr_t>(style.blocks[1])));
    const __m256i all = _mm256_set1_epi32(-1);
    int x = 0;
    for (; x + 8 <= count; x += 8) {
        const __m256i word =
            _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(words + x)));
        const __m256i code = _mm256_and_si256(word, _mm256_set1_epi32(0xFF));
        const __m256i attribute = _mm256_srli_epi32(word, 8);
        // The permutes take the low three bits: bits 0-2 the foreground (bit 3 picks the half),
        // bits 4-6 the background.
        const __m256 fg = _mm256_blendv_ps(
            _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(low_colours, attribute)),
            _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(high_colours, attribute)),
            _mm256_castsi256_ps(_mm256_slli_epi32(attribute, 28)));
        const __m256i bg =
            _mm256_permutevar8x32_epi32(low_colours, _mm256_srli_epi32(attribute, 4));
        // Bit 7 blinks: off while the blink shows nothing.
        const __m256i shown =
            style.blink_visible
                ? all
                : _mm256_xor_si256(_mm256_srai_epi32(_mm256_slli_epi32(attribute, 24), 31), all);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(&cells.bg[x]), bg);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(&cells.diff[x]),
                            _mm256_and_si256(_mm256_xor_si256(_mm256_castps_si256(fg), bg), shown));
        // Codes C0h-DFh copy the eighth dot to the ninth.
        const __m256i ninth = _mm256_cmpeq_epi32(_mm256_and_si256(code, _mm256_set1_epi32(0xE0)),
                                                 _mm256_set1_epi32(0xC0));
        const __m128i ninth_words =
            _mm_packs_epi32(_mm256_castsi256_si128(ninth), _mm256_extracti128_si256(ninth, 1));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(&cells.ninth[x]),
                         _mm_packs_epi16(ninth_words, ninth_words));
        static_assert(VideoAdapter::kGlyphBytes == 1 << 5);
        const __m256i offset = _mm256_slli_epi32(code, 5);
        const __m256i block = _mm256_slli_epi32(attribute, 28);  // bit 3 to the sign
        for (int half = 0; half < 2; ++half) {
            const __m128i offsets =
                half ? _mm256_extracti128_si256(offset, 1) : _mm256_castsi256_si128(offset);
            const __m128i blocks =
                half ? _mm256_extracti128_si256(block, 1) : _mm256_castsi256_si128(block);
            const __m256i base = _mm256_castpd_si256(
                _mm256_blendv_pd(_mm256_castsi256_pd(block0), _mm256_castsi256_pd(block1),
                                 _mm256_castsi256_pd(_mm256_cvtepi32_epi64(blocks))));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(&cells.glyph[x + 4 * half]),
                                _mm256_add_epi64(base, _mm256_cvtepu32_epi64(offsets)));
        }
    }
    if (x < count) DecodeTextPortable(style, words, x, count, cells);
}

// A glyph row as one 32-byte vector of eight pixels: 8-dot cells, line by line across the
// cells, so that the stores run forward through the frame.
[[gnu::target("avx2")]] void DrawEightDotWide(const TextCells& cells, int count, int cell_height,
                                              uint32_t* out, size_t pitch) {
    const __m256i dot_bits = _mm256_setr_epi32(0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01);
    for (int line = 0; line < cell_height; ++line, out += pitch) {
        uint32_t* dst = out;
        for (int column = 0; column < count; ++column, dst += 8) {
            const uint8_t bits = cells.glyph[column][line];
            // The row byte in every byte, so each 32-bit lane holds it in its low byte.
            const __m256i row = _mm256_set1_epi8(static_cast<char>(bits));
            const __m256i dots = _mm256_cmpeq_epi32(_mm256_and_si256(row, dot_bits), dot_bits);
            const __m256i bg = _mm256_set1_epi32(static_cast<int>(cells.bg[column]));
            const __m256i fg =
                _mm256_set1_epi32(static_cast<int>(cells.bg[column] ^ cells.diff[column]));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), _mm256_blendv_epi8(bg, fg, dots));
        }
    }
}

// A run of 9-dot cells is drawn as one stream of pixels, in vectors of eight that the frame
// holds on whole 32-byte boundaries wherever it can: a store across two cache lines costs as
// much as two. A vector of eight pixels shows at most two cells, and which dots of them depends
// only on the dot its first pixel shows. For each such dot: the shift that brings the bit of
// each lane's dot to the sign, from the 32 bits of the two cells' words (see NineDotWords), and
// the lanes that show the second cell.
struct NineDotPattern {
    uint32_t shift[8];
    uint32_t second[8];
};
constexpr std::array<NineDotPattern, 9> MakeNineDotPatterns() {
    std::array<NineDotPattern, 9> patterns{};
    for (int first_dot = 0; first_dot < 9; ++first_dot) {
        for (int lane = 0; lane < 8; ++lane) {
            const int dot = first_dot + lane;
            // Dot d of the first cell is bit 15 - d of the two words, of the second bit 31 - d.
            patterns[first_dot].shift[lane] = static_cast<uint32_t>(dot < 9 ? 16 + dot : dot - 9);
            patterns[first_dot].second[lane] = dot < 9 ? 0 : ~0u;
        }
    }
    return patterns;
}
constexpr std::array<NineDotPattern, 9> kNineDotPatterns = MakeNineDotPatterns();

// The lines of a tile of text drawn at once, and the words of a tile's line: every cell, the
// last group of sixteen filled out, and one more for the load of the last cell's pair.
constexpr int kTileLines = 16;
constexpr int kTileStride = (TextCells::kMax + 1 + 15) / 16 * 16;

// Sixteen lines from `first_line` on of sixteen cells as 16-bit words: the glyph row in the high
// byte, the ninth dot in bit 7. The glyph rows are transposed by unpacking, cells 0-7 in the low
// half of each vector and 8-15 in the high half, so that a line's words are one store.
[[gnu::target("avx2")]] void NineDotWords(const uint8_t* const glyphs[16], uint64_t ninth_low,
                                          uint64_t ninth_high, int first_line, uint16_t* words) {
    const __m256i ninth_bit = _mm256_and_si256(
        _mm256_setr_epi64x(static_cast<long long>(ninth_low), static_cast<long long>(ninth_low),
                           static_cast<long long>(ninth_high), static_cast<long long>(ninth_high)),
        _mm256_set1_epi8(-128));
    __m256i g[8], p[8], q[8];
#pragma GCC unroll 8
    for (int c = 0; c < 8; ++c) {
        g[c] = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(glyphs[c + 8] + first_line),
                                   reinterpret_cast<const __m128i*>(glyphs[c] + first_line));
    }
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i) {  // byte pairs of cells 2i, 2i+1: lines 0-7, then 8-15
        p[i] = _mm256_unpacklo_epi8(g[2 * i], g[2 * i + 1]);
        p[4 + i] = _mm256_unpackhi_epi8(g[2 * i], g[2 * i + 1]);
    }
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i) {  // four cells: lines 0-3, 4-7 (cells 0-3, then 4-7), 8-11, 12-15
        q[2 * i] = _mm256_unpacklo_epi16(p[2 * i], p[2 * i + 1]);
        q[2 * i + 1] = _mm256_unpackhi_epi16(p[2 * i], p[2 * i + 1]);
    }
    // Eight cells, two lines a vector: cells 0-3 of the lines from q[i], 4-7 from q[i + 2].
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i) {
        const int left = i < 2 ? i : i + 2;
        const __m256i two_lines[2] = {_mm256_unpacklo_epi32(q[left], q[left + 2]),
                                      _mm256_unpackhi_epi32(q[left], q[left + 2])};
        for (int half = 0; half < 2; ++half) {
            // Bit 0 of each row byte to bit 7, kept where the ninth dot copies the eighth.
            const __m256i ninth =
                _mm256_and_si256(_mm256_slli_epi16(two_lines[half], 7), ninth_bit);
            const int line = 4 * i + 2 * half;
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(words + line * kTileStride),
                                _mm256_unpacklo_epi8(ninth, two_lines[half]));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(words + (line + 1) * kTileStride),
                                _mm256_unpackhi_epi8(ninth, two_lines[half]));
        }
    }
}

// One colour of two cells, the second's in the lanes of `second`.
[[gnu::target("avx2")]] inline __m256 TwoCells(const std::array<uint32_t, TextCells::kMax>& of,
                                               int cell, int next, __m256 second) {
    return _mm256_blendv_ps(_mm256_castsi256_ps(_mm256_set1_epi32(static_cast<int>(of[cell]))),
                            _mm256_castsi256_ps(_mm256_set1_epi32(static_cast<int>(of[next]))),
                            second);
}

// The eight pixels from pixel `first` of the run on `lines` lines of a tile.
template <int kLines>
[[gnu::target("avx2")]] inline void DrawNineDotVector(const TextCells& cells, int count,
                                                      const uint16_t* words, int first, int lines,
                                                      uint32_t* out, size_t pitch) {
    const int cell = first / 9;
    const int next = std::min(cell + 1, count - 1);  // where no lane shows a second cell
    const NineDotPattern& pattern = kNineDotPatterns[first % 9];
    const __m256 second = _mm256_castsi256_ps(Load(pattern.second));
    const __m256i shift = Load(pattern.shift);
    const __m256 bg = TwoCells(cells.bg, cell, next, second);
    const __m256 fg = _mm256_xor_ps(bg, TwoCells(cells.diff, cell, next, second));
    words += cell;
    out += first;
#pragma GCC unroll 16
    for (int line = 0; line < (kLines ? kLines : lines);
         ++line, words += kTileStride, out += pitch) {
        int32_t two_cells;
        std::memcpy(&two_cells, words, sizeof two_cells);
        const __m256i dots = _mm256_sllv_epi32(_mm256_set1_epi32(two_cells), shift);
        _mm256_storeu_ps(reinterpret_cast<float*>(out),
                         _mm256_blendv_ps(bg, fg, _mm256_castsi256_ps(dots)));
    }
}

// A tile's vectors: the aligned ones from pixel `aligned`, and where the run does not start or
// end on a boundary, one at its start and one at its end (overlapping their neighbours).
template <int kLines>
[[gnu::target("avx2")]] void DrawNineDotVectors(const TextCells& cells, int count,
                                                const uint16_t* words, int aligned, int lines,
                                                uint32_t* out, size_t pitch) {
    const int width = 9 * count;
    if (aligned > 0) DrawNineDotVector<kLines>(cells, count, words, 0, lines, out, pitch);
    int first = aligned;
    for (; first + 8 <= width; first += 8) {
        DrawNineDotVector<kLines>(cells, count, words, first, lines, out, pitch);
    }
    if (first < width) DrawNineDotVector<kLines>(cells, count, words, width - 8, lines, out, pitch);
}

// Cells [0, count) of 9 dots, tile by tile: their words, then the tile's vectors.
[[gnu::target("avx2")]] void DrawNineDotRun(const TextCells& cells, int count, int cell_height,
                                            uint32_t* out, size_t pitch) {
    const auto misaligned = static_cast<int>(reinterpret_cast<uintptr_t>(out) / 4 % 8);
    const int aligned = (8 - misaligned) % 8;  // the first pixel on a 32-byte boundary
    alignas(32) uint16_t words[kTileLines * kTileStride];
    for (int top = 0; top < cell_height; top += kTileLines, out += kTileLines * pitch) {
        for (int group = 0; group < count; group += 16) {
            const uint8_t* const* glyphs = &cells.glyph[group];
            const uint8_t* ninth = &cells.ninth[group];
            // A short last group repeats its last cell: past the run, no pixel shows them.
            const uint8_t* last_glyphs[16];
            uint8_t last_ninth[16];
            if (group + 16 > count) {
                for (int c = 0; c < 16; ++c) {
                    const int shown = std::min(group + c, count - 1);
                    last_glyphs[c] = cells.glyph[shown];
                    last_ninth[c] = cells.ninth[shown];
                }
                glyphs = last_glyphs;
                ninth = last_ninth;
            }
            uint64_t ninth_low, ninth_high;
            std::memcpy(&ninth_low, ninth, sizeof ninth_low);
            std::memcpy(&ninth_high, ninth + 8, sizeof ninth_high);
            NineDotWords(glyphs, ninth_low, ninth_high, top, words + group);
        }
        // The word past the last cell, which the last cell's pair loads but no lane shows.
        for (int line = 0; line < kTileLines; ++line) words[line * kTileStride + count] = 0;
        const int lines = std::min(kTileLines, cell_height - top);
        if (lines == kTileLines) {
            DrawNineDotVectors<kTileLines>(cells, count, words, aligned, lines, out, pitch);
        } else {
            DrawNineDotVectors<0>(cells, count, words, aligned, lines, out, pitch);
        }
    }
}

// The colour indices of 32 pixels sit in a vector in the order that the unpacks of their colour
// bytes (which work within each 16-byte half) turn into pixels 8k to 8k+7 in output vector k:
// place q holds pixel 8 * (q % 16 / 4) + 4 * (q / 16) + q % 4.
constexpr int IndexLayoutPixel(int place) {
    return 8 * (place % 16 / 4) + 4 * (place / 16) + place % 4;
}

// The sixteen colours' bytes, in both halves for the in-half byte shuffles.
[[gnu::target("avx2")]] inline void LoadChannels(const Colours& colours, __m256i channel[4]) {
    for (int c = 0; c < 4; ++c) {
        channel[c] = _mm256_broadcastsi128_si256(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(colours.channels[c].data())));
    }
}

// 32 pixels from their colour indices in the index layout: each colour byte looked up by a byte
// shuffle of the sixteen, then the bytes interleaved into pixels. Where every colour is opaque
// the alpha bytes need no lookup.
template <bool kOpaque>
[[gnu::target("avx2")]] inline void StoreColours(__m256i indices, const __m256i channel[4],
                                                 uint32_t* out) {
    const __m256i red = _mm256_shuffle_epi8(channel[0], indices);
    const __m256i green = _mm256_shuffle_epi8(channel[1], indices);
    const __m256i blue = _mm256_shuffle_epi8(channel[2], indices);
    const __m256i alpha = kOpaque ? _mm256_set1_epi8(-1) : _mm256_shuffle_epi8(channel[3], indices);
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

// A plane's four bytes repeated across the vector put plane byte j % 4 in byte j; byte j tests
// pixel bit 7 - j / 4 there, so it holds pixel 8 * (j % 4) + j / 4. One shuffle then takes the
// combined indices to the index layout: a transpose of 4 by 4 bytes in each half.
constexpr int BroadcastByte(int pixel) {
    return 4 * (pixel % 8) + pixel / 8;
}
struct BroadcastLayout {
    uint8_t bit[32];    // the bit byte j tests
    uint8_t place[32];  // the byte that the index layout's place q takes
};
constexpr BroadcastLayout MakeBroadcastLayout() {
    BroadcastLayout layout{};
    for (int j = 0; j < 32; ++j) layout.bit[j] = static_cast<uint8_t>(0x80 >> (j / 4));
    for (int q = 0; q < 32; ++q) {
        // The shuffle works within each half, which each place's pixel stays in (below).
        layout.place[q] = static_cast<uint8_t>(BroadcastByte(IndexLayoutPixel(q)) % 16);
    }
    return layout;
}
constexpr BroadcastLayout kBroadcastLayout = MakeBroadcastLayout();
static_assert([] {
    for (int q = 0; q < 32; ++q) {
        if (BroadcastByte(IndexLayoutPixel(q)) / 16 != q / 16) return false;
    }
    return true;
}());

// 32 pixels at a time: four bytes of each plane tested bit by bit in place, the indices of the
// four planes combined, then put in the index layout. All the lines in one call: the constants
// are set up once, and the plane pointers stay in registers.
template <bool kOpaque>
[[gnu::target("avx2")]] void DrawPlanarWide(const PlaneLines& lines, const Colours& colours,
                                            uint32_t* out, size_t pitch) {
    const __m256i bit = Load(kBroadcastLayout.bit);
    const __m256i place = Load(kBroadcastLayout.place);
    __m256i channel[4];
    LoadChannels(colours, channel);
    const uint8_t* row[4] = {lines.planes[0], lines.planes[1], lines.planes[2], lines.planes[3]};
    const int whole = lines.count / 4 * 4;
    for (int line = 0; line < lines.lines; ++line, out += pitch) {
        for (int x = 0; x < whole; x += 4) {
            __m256i indices = _mm256_setzero_si256();
#pragma GCC unroll 4
            for (int plane = 0; plane < 4; ++plane) {
                uint32_t four;
                std::memcpy(&four, row[plane] + x, sizeof four);
                const __m256i bytes = _mm256_set1_epi32(static_cast<int>(four));
                const __m256i set = _mm256_cmpeq_epi8(_mm256_and_si256(bytes, bit), bit);
                indices = _mm256_or_si256(
                    indices,
                    _mm256_and_si256(set, _mm256_set1_epi8(static_cast<char>(1 << plane))));
            }
            StoreColours<kOpaque>(_mm256_shuffle_epi8(indices, place), channel, out + 8 * x);
        }
        DrawPlanarRest(row, whole, lines.count, colours, out);
        for (const uint8_t*& plane : row) plane += lines.plane_pitch;
    }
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
template <bool kOpaque>
[[gnu::target("avx2,gfni")]] void DrawPlanarBitMatrix(const PlaneLines& lines,
                                                      const Colours& colours, uint32_t* out,
                                                      size_t pitch) {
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
    const uint8_t* row[4] = {lines.planes[0], lines.planes[1], lines.planes[2], lines.planes[3]};
    const int whole = lines.count / 8 * 8;
    for (int line = 0; line < lines.lines; ++line, out += pitch) {
        for (int x = 0; x < whole; x += 8) {
            const __m128i planes01 = _mm_unpacklo_epi32(eight(row[0] + x), eight(row[1] + x));
            const __m128i planes23 = _mm_unpacklo_epi32(eight(row[2] + x), eight(row[3] + x));
            const __m128i runs[2] = {_mm_unpacklo_epi64(planes01, planes23),
                                     _mm_unpackhi_epi64(planes01, planes23)};
            for (int half = 0; half < 2; ++half) {
                const __m256i matrix =
                    _mm256_shuffle_epi8(_mm256_broadcastsi128_si256(runs[half]), matrices);
                const __m256i indices = _mm256_permutevar8x32_epi32(
                    _mm256_gf2p8affine_epi64_epi8(selector, matrix, 0), layout);
                StoreColours<kOpaque>(indices, channel, out + 8 * x + 32 * half);
            }
        }
        DrawPlanarRest(row, whole, lines.count, colours, out);
        for (const uint8_t*& plane : row) plane += lines.plane_pitch;
    }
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

void DecodeTextCells([[maybe_unused]] ScanKernel kernel, const TextStyle& style,
                     const uint16_t* words, int count, TextCells& cells) {
#if defined(__x86_64__)
    // The monochrome attributes decode by cases; fewer cells than a vector cost less alone.
    if (kernel != ScanKernel::kPortable && !style.monochrome && count >= 8) {
        DecodeColourTextWide(style, words, count, cells);
        return;
    }
#endif
    DecodeTextPortable(style, words, 0, count, cells);
}

void DrawTextCells([[maybe_unused]] ScanKernel kernel, int cell_width, const TextCells& cells,
                   int count, int cell_height, uint32_t* out, size_t pitch) {
#if defined(__x86_64__)
    if (kernel != ScanKernel::kPortable) {
        if (cell_width == 9) {
            // Fewer cells than a group (a changed cell or two) cost less than the run's setup.
            if (count < 8) {
                DrawTextPortable<9>(cells, 0, count, cell_height, out, pitch);
                return;
            }
            DrawNineDotRun(cells, count, cell_height, out, pitch);
        } else {
            DrawEightDotWide(cells, count, cell_height, out, pitch);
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
    colours.opaque = std::all_of(colours.channels[3].begin(), colours.channels[3].end(),
                                 [](uint8_t alpha) { return alpha == 0xFF; });
}

void DrawPlanarBytes([[maybe_unused]] ScanKernel kernel, const PlaneLines& lines,
                     const Colours& colours, uint32_t* out, size_t pitch) {
#if defined(__x86_64__)
    // Less than a vector (a changed cell or two) costs less than setting up the wide kernels.
    if (lines.count < 4) kernel = ScanKernel::kPortable;
    if (kernel == ScanKernel::kWideBitMatrix) {
        (colours.opaque ? DrawPlanarBitMatrix<true> : DrawPlanarBitMatrix<false>)(lines, colours,
                                                                                  out, pitch);
        return;
    }
    if (kernel == ScanKernel::kWide) {
        (colours.opaque ? DrawPlanarWide<true> : DrawPlanarWide<false>)(lines, colours, out, pitch);
        return;
    }
#endif
    DrawPlanarPortable(lines, colours, out, pitch);
}

}  // namespace pc
