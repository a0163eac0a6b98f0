// Writes the program's icon as PNG files for the packages.
//   make_icons OUTDIR SIZE...    writes OUTDIR/glyphdemo-SIZE.png; each SIZE a multiple of 16
#include <cstdio>
#include <cstdlib>
#include <string>

#include "frontend/common/png.h"
#include "frontend/icon/program_icon.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: make_icons OUTDIR SIZE...\n", stderr);
        return 2;
    }
    for (int arg = 2; arg < argc; ++arg) {
        const int size = std::atoi(argv[arg]);
        if (size < front::kIconBase || size > 4096 || size % front::kIconBase != 0) {
            std::fprintf(stderr, "make_icons: a size is a multiple of %d up to 4096, not '%s'\n",
                         front::kIconBase, argv[arg]);
            return 2;
        }
        const std::string path = std::string(argv[1]) + "/glyphdemo-" + argv[arg] + ".png";
        const pc::Frame icon = front::ProgramIcon(size);
        front::PngBands bands = front::PngBandsOf(icon);
        bands.shape = {};  // square pixels, not a screen's
        std::string error;
        if (!front::WritePngFile(bands, path, &error)) {
            std::fprintf(stderr, "make_icons: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
