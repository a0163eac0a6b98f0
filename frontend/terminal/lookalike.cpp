#include "frontend/terminal/lookalike.h"

#include <algorithm>
#include <utility>

namespace front::term {
namespace {

// The shapes that the mouse section loads over codes 224-253, known by a hash of their 16 scan
// lines: the terminal front-end sees the character generator, not the program's tables.
struct KnownShape {
    uint32_t hash;
    const char* text;
    const char* cp437;  // a stand-in that a code page 437 console font has
};

// clang-format off
constexpr KnownShape kKnownShapes[] = {
    {0xa36c954b, "↖", "\\"}, {0x5c0dce5f, "↙", "/"}, {0xc40ab049, "↗", "/"},     // arrows
    {0x9df9a947, "↘", "\\"},
    {0x96c799dd, "⧖", "X"}, {0xaf828c08, "⧗", "X"},                              // hourglasses
    {0x61088d8b, "O", "O"}, {0x64dba2d3, "H", "H"},                              // ON, HI
    {0x8150556d, "ℍ", "H"}, {0x763d68e4, "ℋ", "H"},                              // HELP stacked
    {0xd11e29d9, "Z", "Z"}, {0x7d0ffd67, "ß", "ß"},                              // monograms
    {0xed196145, "▥", "≡"}, {0xffcc304f, "↕", "↕"}, {0xaa844ab0, "⌥", "A"},      // stripes, ALT
    {0x13a4f132, "①", "1"}, {0x928c9eff, "②", "2"}, {0x718a285d, "③", "3"},      // F1-F10
    {0x19c86aa9, "④", "4"}, {0x10bb8ff1, "⑤", "5"}, {0x01477e5d, "⑥", "6"},
    {0x68d5c5e3, "⑦", "7"}, {0x98187f5f, "⑧", "8"}, {0x9becf735, "⑨", "9"},
    {0xd2706b2d, "⑩", "0"},
    {0x26b4c535, "⎋", "E"},                                                      // ESC
    {0xee7717e8, "↑", "↑"}, {0x3d944732, "↓", "↓"},                              // up, down
    {0x4b6391f3, "◤", "▀"}, {0xd644ea75, "◙", "◙"},                              // cut-outs
};
// clang-format on

constexpr int kHashedRows = 16;

uint32_t ShapeHash(const uint8_t* rows, int count) {
    uint32_t hash = 0x811c9dc5u;  // FNV-1a
    for (int i = 0; i < count; ++i) hash = (hash ^ rows[i]) * 0x01000193u;
    return hash;
}

void AppendUtf8(uint32_t code, std::string& out) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The character for six cells of ink, two across and three down; bit 0 is the top left, bit 1
// the top right, and so on down.
uint32_t SextantCharacter(int pattern) {
    switch (pattern) {
        case 0:
            return 0x20;
        case 21:
            return 0x258C;  // left half block
        case 42:
            return 0x2590;  // right half block
        case 63:
            return 0x2588;  // full block
        default:
            return 0x1FB00u + static_cast<uint32_t>(pattern - 1 - (pattern > 21) - (pattern > 42));
    }
}

// The quadrant characters by their ink: bit 0 top left, 1 top right, 2 bottom left, 3 bottom
// right.
constexpr uint32_t kQuadrants[16] = {0x20,   0x2598, 0x259D, 0x2580, 0x2596, 0x258C,
                                     0x259E, 0x259B, 0x2597, 0x259A, 0x2590, 0x259C,
                                     0x2584, 0x2599, 0x259F, 0x2588};

// Of a code page 437 font: the four halves, blank, full; the diagonals as a mid shade. A tie
// goes to the first: a lone quadrant shows as its lower or left half.
uint32_t Cp437Block(int quadrants) {
    constexpr std::pair<int, uint32_t> kBlocks[] = {{12, 0x2584}, {3, 0x2580}, {5, 0x258C},
                                                    {10, 0x2590}, {0, 0x20},   {15, 0x2588},
                                                    {6, 0x2592},  {9, 0x2592}};
    uint32_t best = 0x20;
    int fewest = 5;
    for (const auto& [pattern, code] : kBlocks) {
        const int wrong = __builtin_popcount(static_cast<unsigned>(pattern ^ quadrants));
        if (wrong < fewest) {
            fewest = wrong;
            best = code;
        }
    }
    return best;
}

// The cell's ink in `bands` bands down, two halves across: bit 2 * band + half, where at least
// half the dots are.
int InkPattern(const uint8_t* rows, int height, int bands) {
    int pattern = 0;
    for (int band = 0; band < bands; ++band) {
        const int top = band * height / bands;
        const int bottom = std::max(top + 1, (band + 1) * height / bands);
        for (int half = 0; half < 2; ++half) {
            int ink = 0;
            for (int line = top; line < bottom && line < height; ++line) {
                const int bits = half == 0 ? rows[line] >> 4 : rows[line] & 0x0F;
                ink += __builtin_popcount(static_cast<unsigned>(bits));
            }
            if (2 * ink >= 4 * (bottom - top)) pattern |= 1 << (band * 2 + half);
        }
    }
    return pattern;
}

}  // namespace

std::string GlyphLookalike(const uint8_t* rows, int height, Lookalikes set) {
    const uint32_t hash = ShapeHash(rows, kHashedRows);
    for (const KnownShape& shape : kKnownShapes) {
        if (shape.hash == hash) return set == Lookalikes::Cp437 ? shape.cp437 : shape.text;
    }
    std::string out;
    switch (set) {
        case Lookalikes::Sextants:
            AppendUtf8(SextantCharacter(InkPattern(rows, height, 3)), out);
            break;
        case Lookalikes::Quadrants:
            AppendUtf8(kQuadrants[InkPattern(rows, height, 2)], out);
            break;
        case Lookalikes::Cp437:
            AppendUtf8(Cp437Block(InkPattern(rows, height, 2)), out);
            break;
    }
    return out;
}

}  // namespace front::term
