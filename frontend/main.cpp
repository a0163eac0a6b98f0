// glyphdemo: the demonstration in a window, or headless under a script. This is the one place
// where the program and a front-end meet: main hands the program's entry point to the front-end.
#include <cstdio>
#include <iostream>
#include <string_view>
#include <variant>
#include <vector>

#include "driver/driver.h"
#include "frontend/common/options.h"
#include "frontend/headless/runner.h"
#if GLYPHDEMO_HAVE_WINDOW
#include "frontend/window/window.h"
#endif

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    auto parsed = front::ParseOptions(args);
    if (const auto* error = std::get_if<front::OptionError>(&parsed)) {
        std::fprintf(stderr, "glyphdemo: %s (see --help)\n", error->message.c_str());
        return front::kExitUsage;
    }
    const front::Options& options = std::get<front::Options>(parsed);
    if (options.help) {
        std::fputs(front::HelpText().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::puts(front::VersionText().c_str());
        return 0;
    }
    if (options.headless) return front::RunHeadless(options, demo::ProgramStart, std::cerr);
#if GLYPHDEMO_HAVE_WINDOW
    return front::RunWindow(options, demo::ProgramStart);
#else
    std::fputs("glyphdemo: built without the window; run it with --headless --script FILE\n",
               stderr);
    return 1;
#endif
}
