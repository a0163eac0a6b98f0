#include "frontend/terminal/lookalike.h"

#include <algorithm>

namespace front::term {
namespace {

// The shapes that the mouse section loads over codes 224-253, known by a hash of their 16 scan
// lines: the terminal front-end sees the character generator, not the program's tables.
struct KnownShape {
    uint32_t hash;
    const char* text;
};

// clang-format off
constexpr KnownShape kKnownShapes[] = {
    {0xa36c954b, "↖"}, {0x5c0dce5f, "↙"}, {0xc40ab049, "↗"}, {0x9df9a947, "↘"},  // arrows
    {0x96c799dd, "⧖"}, {0xaf828c08, "⧗"},                                        // hourglasses
    {0x61088d8b, "O"}, {0x64dba2d3, "H"}, {0x8150556d, "?"}, {0x763d68e4, "?"},  // ON, HI, HELP
    {0xd11e29d9, "Z"}, {0x7d0ffd67, "B"},                                        // monograms
    {0xed196145, "▥"}, {0xffcc304f, "↕"}, {0xaa844ab0, "⌥"},                     // stripes, ALT
    {0x13a4f132, "①"}, {0x928c9eff, "②"}, {0x718a285d, "③"}, {0x19c86aa9, "④"},  // F1-F10
    {0x10bb8ff1, "⑤"}, {0x01477e5d, "⑥"}, {0x68d5c5e3, "⑦"}, {0x98187f5f, "⑧"},
    {0x9becf735, "⑨"}, {0xd2706b2d, "⑩"},
    {0x26b4c535, "⎋"},                                                           // ESC
    {0xee7717e8, "↑"}, {0x3d944732, "↓"},                                        // up, down
    {0x4b6391f3, "◤"}, {0xd644ea75, "◙"},                                        // cut-outs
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

}  // namespace

std::string GlyphLookalike(const uint8_t* rows, int height) {
    const uint32_t hash = ShapeHash(rows, kHashedRows);
    for (const KnownShape& shape : kKnownShapes) {
        if (shape.hash == hash) return shape.text;
    }
    // Each sixth of the cell is ink when at least half its dots are.
    int pattern = 0;
    for (int band = 0; band < 3; ++band) {
        const int top = band * height / 3;
        const int bottom = std::max(top + 1, (band + 1) * height / 3);
        for (int half = 0; half < 2; ++half) {
            int ink = 0;
            for (int line = top; line < bottom && line < height; ++line) {
                const int bits = half == 0 ? rows[line] >> 4 : rows[line] & 0x0F;
                ink += __builtin_popcount(static_cast<unsigned>(bits));
            }
            if (2 * ink >= 4 * (bottom - top)) pattern |= 1 << (band * 2 + half);
        }
    }
    std::string out;
    AppendUtf8(SextantCharacter(pattern), out);
    return out;
}

}  // namespace front::term
