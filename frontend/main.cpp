// glyphdemo: the demonstration in a window, in the terminal, headless under a script, or in a
// browser page. This is the one place where the program and a front-end meet: main hands the
// program's entry point to the front-end.
//
// Built three times. `glyphdemo` links neither the window's libraries nor the terminal's, so a
// headless run, --help, --version and every command-line error start without loading them; for a
// window or the terminal it replaces itself with the front-end's own program, which is this file
// built with that front-end linked in (GLYPHDEMO_HAVE_WINDOW, GLYPHDEMO_HAVE_TERMINAL). Being the
// same process, the front-end keeps the caller's signals, terminal and standard streams, and
// hands back its exit code unchanged. The browser page (GLYPHDEMO_PAGE) is a fourth build.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "driver/driver.h"
#if GLYPHDEMO_PAGE
#include "frontend/web/page.h"

// The page's build: the query string stands for the command line.
int main(int argc, char** argv) {
    return front::RunPage({argv + 1, argv + argc}, demo::ProgramStart);
}
#else
#include "frontend/common/options.h"
#include "frontend/common/output_file.h"
#include "frontend/common/terminal_locale.h"
#include "frontend/headless/runner.h"
#if GLYPHDEMO_HAVE_WINDOW
#include "frontend/icon/program_icon.h"
#include "frontend/window/window.h"
#endif
#if GLYPHDEMO_HAVE_TERMINAL
#include "frontend/terminal/terminal.h"
#endif
#if defined(GLYPHDEMO_FRONTEND_DIR)
#include <unistd.h>

#include <filesystem>
#endif

namespace {

#if defined(GLYPHDEMO_FRONTEND_DIR)
// Starts the front-end program `name` in place of this process, found relative to this
// executable: where `cmake --install` puts it (GLYPHDEMO_FRONTEND_DIR, relative to the folder of
// the program), else beside this executable, as in the build tree. Returns only when neither can
// be started; then `remedy` ends the message.
int ExecFrontEnd(const char* name, const char* remedy, char** argv) {
    std::error_code error;
    const std::filesystem::path folder =
        std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
    if (error) {
        std::fprintf(stderr, "glyphdemo: cannot find the program %s: /proc/self/exe: %s\n", name,
                     error.message().c_str());
        return 1;
    }
    const std::filesystem::path installed = folder / GLYPHDEMO_FRONTEND_DIR / name;
    execv(installed.c_str(), argv);
    const int installed_error = errno;
    execv((folder / name).c_str(), argv);
    std::fprintf(stderr, "glyphdemo: cannot start the program %s: %s; %s\n",
                 installed.lexically_normal().c_str(), std::strerror(installed_error), remedy);
    return 1;
}
#endif

int OpenWindow([[maybe_unused]] const front::Options& options, [[maybe_unused]] char** argv) {
#if GLYPHDEMO_HAVE_WINDOW
    // The icon the packages install, at the size docks and task bars show.
    return front::RunWindow(options, demo::ProgramStart, front::ProgramIcon(64));
#elif defined(GLYPHDEMO_FRONTEND_DIR) && GLYPHDEMO_WINDOW
    // The Debian packages ship the window on its own, with its libraries.
    return ExecFrontEnd("glyphdemo-window",
                        "install the package " GLYPHDEMO_WINDOW_PACKAGE
                        " for the window, or run it with --headless --script FILE",
                        argv);
#else
    std::fputs("glyphdemo: built without the window; run it with --headless --script FILE\n",
               stderr);
    return 1;
#endif
}

int OpenTerminal([[maybe_unused]] const front::Options& options, [[maybe_unused]] char** argv) {
    // Checked before the terminal program is started: an error loads none of its libraries.
    if (const std::string problem = front::TerminalLocaleProblem(); !problem.empty()) {
        std::fprintf(stderr, "glyphdemo: %s\n", problem.c_str());
        return front::kExitUsage;
    }
#if GLYPHDEMO_HAVE_TERMINAL
    return front::RunTerminal(options, demo::ProgramStart);
#elif defined(GLYPHDEMO_FRONTEND_DIR)
    return ExecFrontEnd("glyphdemo-terminal", "run it with --headless --script FILE", argv);
#else
    std::fputs("glyphdemo: built without the terminal; run it with --headless --script FILE\n",
               stderr);
    return 1;
#endif
}

}  // namespace

int main(int argc, char** argv) {
    front::OpenClosedStandardStreams();
    front::KeepWriteErrorsAsErrors();
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    auto parsed = front::ParseOptions(args);
    if (const auto* error = std::get_if<front::OptionError>(&parsed)) {
        std::fprintf(stderr, "glyphdemo: %s (see --help)\n", error->message.c_str());
        return front::kExitUsage;
    }
    const front::Options& options = std::get<front::Options>(parsed);
    if (!options.warning.empty()) std::fprintf(stderr, "glyphdemo: %s\n", options.warning.c_str());
    // Also with --help or --version: a script that cannot run is an error first.
    if ((options.help || options.version) && options.headless &&
        !front::LoadScript(options, std::cerr)) {
        return front::kExitUsage;
    }
    if (options.help) {
        std::fputs(front::HelpText().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::puts(front::VersionText().c_str());
        return 0;
    }
    if (options.headless) return front::RunHeadless(options, demo::ProgramStart, std::cerr);
    if (options.terminal) return OpenTerminal(options, argv);
    return OpenWindow(options, argv);
}
#endif
