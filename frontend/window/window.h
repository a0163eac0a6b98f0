// The SDL2 window front-end.
#pragma once

#include "frontend/common/options.h"
#include "platform/host/frame.h"
#include "platform/host/program.h"

namespace front {

// Runs the program `entry` in a window until the user closes it; returns the process exit code.
int RunWindow(const Options& options, pc::ProgramEntry entry, const pc::Frame& icon);

}  // namespace front
