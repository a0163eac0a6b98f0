#include "frontend/window/window.h"

#include <cstdio>

namespace front {

int RunWindow(const Options&) {
    std::fputs("glyphdemo: window front-end not built yet; use --headless --script FILE\n", stderr);
    return 1;
}

}  // namespace front
