// The demo in a browser page (built with emscripten).
#pragma once

#include <string_view>
#include <vector>

#include "platform/host/program.h"

namespace front {

// Returned when the page's query asks for what the page cannot do (shown in the page).
constexpr int kPageUsage = 2;

// Runs `entry` in the page with the options of `args` (the query string as command-line
// arguments), again each time the user asks after it ends; returns only on bad options.
int RunPage(const std::vector<std::string_view>& args, pc::ProgramEntry entry);

}  // namespace front
