// Draws the program's icon from its own cursor glyphs: the arrow pointer and the hourglass side
// by side, in the yellow on blue of the mouse grid's cursor, as one 16x16 picture scaled up by
// whole pixels.
//   make_icons OUTDIR SIZE...    writes OUTDIR/glyphdemo-SIZE.png; each SIZE a multiple of 16
#include <cstdio>
#include <cstdlib>
#include <string>

#include "frontend/common/png.h"
#include "mouse/cursor_glyphs.h"
#include "platform/host/frame.h"

namespace {

constexpr int kCells[] = {224, 228};  // arrow pointer, hourglass with sand
constexpr int kForeground = 14;       // yellow
constexpr int kBackground = 1;        // blue
constexpr int kBase = 16;             // two 8-pixel cells, 16 scan lines

bool Lit(int x, int y) {
    const int code = kCells[x / 8];
    const uint8_t row =
        demo::CursorGlyphs[(code - demo::kFirstCursorCode) * demo::kCursorGlyphBytes + y];
    return (row & (0x80 >> (x % 8))) != 0;
}

pc::Frame Icon(int size) {
    pc::Frame frame;
    frame.width = size;
    frame.height = size;
    frame.pixels.resize(static_cast<size_t>(size) * static_cast<size_t>(size));
    const int scale = size / kBase;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const bool lit = Lit(x / scale, y / scale);
            frame.pixels[static_cast<size_t>(y * size + x)] =
                pc::PaletteColour(lit ? kForeground : kBackground);
        }
    }
    return frame;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: make_icons OUTDIR SIZE...\n", stderr);
        return 2;
    }
    for (int arg = 2; arg < argc; ++arg) {
        const int size = std::atoi(argv[arg]);
        if (size < kBase || size > 4096 || size % kBase != 0) {
            std::fprintf(stderr, "make_icons: a size is a multiple of %d up to 4096, not '%s'\n",
                         kBase, argv[arg]);
            return 2;
        }
        const std::string path = std::string(argv[1]) + "/glyphdemo-" + argv[arg] + ".png";
        std::string error;
        if (!front::WritePngFile(Icon(size), path, &error)) {
            std::fprintf(stderr, "make_icons: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
