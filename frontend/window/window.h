// The SDL2 window front-end.
#pragma once

#include "frontend/headless/options.h"

namespace front {

// Runs the program in a window until the user closes it; returns the process exit code.
int RunWindow(const Options& options);

}  // namespace front
