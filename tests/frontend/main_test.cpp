// What glyphdemo loads: a headless run, --help, --version and a command-line error start
// without the window's libraries or the terminal's; only a window or the terminal loads them.
#include <elf.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/runner_support.h"

namespace {

using test::RunGlyphdemo;
using test::ScratchDir;

// Sets (or, given nullptr, removes) an environment variable for one scope.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        if (old) saved_ = old;
        had_ = old != nullptr;
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (had_) {
            setenv(name_, saved_.c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    const char* name_;
    std::string saved_;
    bool had_ = false;
};

// The libraries that the dynamic loader reported loading (LD_DEBUG=libs), by file name.
std::vector<std::string> LoadedLibraries(const std::vector<std::string>& args, int& exit_code) {
    ScratchDir scratch;
    test::WriteFile(scratch / "walk.script", "wait\nkey Enter\nwait\n");
    const ScopedEnv debug("LD_DEBUG", "libs");
    const auto result = RunGlyphdemo(args, scratch);
    exit_code = result.exit_code;
    std::vector<std::string> loaded;
    std::istringstream lines(result.err);
    const std::string marker = "calling init: ";
    for (std::string line; std::getline(lines, line);) {
        const size_t at = line.find(marker);
        if (at == std::string::npos) continue;
        const std::string path = line.substr(at + marker.size());
        loaded.push_back(path.substr(path.rfind('/') + 1));
    }
    return loaded;
}

// Whether the program at `path` names a dynamic loader (an ELF PT_INTERP header): a program
// without one loads no library at all.
bool HasInterpreter(const char* path) {
    std::ifstream file(path, std::ios::binary);
    Elf64_Ehdr header{};
    file.read(reinterpret_cast<char*>(&header), sizeof header);
    EXPECT_TRUE(file && header.e_ident[EI_CLASS] == ELFCLASS64) << path;
    for (int i = 0; file && i < header.e_phnum; ++i) {
        Elf64_Phdr program{};
        file.seekg(static_cast<std::streamoff>(header.e_phoff + i * sizeof program));
        file.read(reinterpret_cast<char*>(&program), sizeof program);
        if (file && program.p_type == PT_INTERP) return true;
    }
    return false;
}

bool LoadsAny(const std::vector<std::string>& loaded, const std::vector<std::string>& prefixes) {
    for (const std::string& library : loaded) {
        for (const std::string& prefix : prefixes) {
            if (library.rfind(prefix, 0) == 0) return true;
        }
    }
    return false;
}

const std::vector<std::string> kFrontEndLibraries = {
    "libSDL2",  "libX11",      "libxcb",   "libwayland", "libdecor",   "libasound",
    "libpulse", "libpipewire", "libdbus",  "libsystemd", "libGL",      "libEGL",
    "libdrm",   "libgbm",      "libchafa", "libglib",    "libncurses", "libtinfo"};

TEST(Main, RunsWithoutTheFrontEndsLibraries) {
    struct Case {
        std::vector<std::string> args;
        int exit_code;
    };
    const Case cases[] = {
        {{"--headless", "--script", "walk.script"}, 3},
        {{"--headless", "--script", "walk.script", "--adapter", "ega", "--no-mouse"}, 3},
        {{"--help"}, 0},
        {{"--version"}, 0},
        {{"--scale", "0"}, 2},
        {{"--headless"}, 2},
        {{"--headless", "--script", "missing.script"}, 2},
    };
    for (const Case& c : cases) {
        int exit_code = -1;
        const std::vector<std::string> loaded = LoadedLibraries(c.args, exit_code);
        SCOPED_TRACE(c.args.front() + (c.args.size() > 1 ? " " + c.args[1] : ""));
        EXPECT_EQ(exit_code, c.exit_code);
        // The loader did report (the C library is always there), or there is no loader: the
        // program is linked whole.
        EXPECT_EQ(LoadsAny(loaded, {"libc.so"}), HasInterpreter(GLYPHDEMO_BINARY));
        for (const std::string& library : loaded) {
            EXPECT_FALSE(LoadsAny({library}, kFrontEndLibraries)) << library;
        }
    }
}

#if GLYPHDEMO_HAVE_WINDOW
// The window's libraries come with the window program, which glyphdemo starts in its place; with
// no display it still says so in one line and ends with code 1.
TEST(Main, AWindowLoadsThemThroughTheWindowProgram) {
    const ScopedEnv x11("DISPLAY", nullptr);
    const ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    const ScopedEnv driver("SDL_VIDEODRIVER", nullptr);
    int exit_code = -1;
    const std::vector<std::string> loaded = LoadedLibraries({"--no-mouse"}, exit_code);
    EXPECT_EQ(exit_code, 1);
    EXPECT_TRUE(LoadsAny(loaded, {"libSDL2"}));
}
#endif

// The terminal's libraries come with the terminal program; without a terminal it says so.
TEST(Main, TheTerminalLoadsThemThroughTheTerminalProgram) {
    int exit_code = -1;
    const std::vector<std::string> loaded = LoadedLibraries({"--terminal"}, exit_code);
    EXPECT_EQ(exit_code, 2);
    EXPECT_TRUE(LoadsAny(loaded, {"libncurses"}));
}

}  // namespace
