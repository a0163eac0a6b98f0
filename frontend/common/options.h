// The command line of glyphdemo: what the user asked for, checked before anything runs.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "frontend/common/printable.h"
#include "platform/host/machine_settings.h"

namespace front {

// How the terminal draws the font pages (the graphics screen).
enum class TerminalGraphics {
    Auto,  // sixel or the kitty protocol where the terminal is known for it, else quadrants
    Sixel,
    Kitty,
    Quadrants,  // the quadrant blocks U+2596-259F, which common fonts have
    Sextants,   // U+1FB00-1FB3B, which few fonts have
};

struct Options {
    // Headless: run a script against the program instead of opening a window.
    bool headless = false;
    std::string script;  // the script file (headless only)

    // Terminal: run in the terminal the program was started from.
    bool terminal = false;
    TerminalGraphics terminal_graphics = TerminalGraphics::Auto;

    pc::AdapterProfile adapter = pc::AdapterProfile::Vga;
    bool mouse = true;  // false: no mouse driver
    // The glow of a monochrome text display (ega-mono, mda, hercules).
    pc::Phosphor mono_colour = pc::Phosphor::kWhite;

    // The demo's screen to run the program to first, by its own input ("" for none).
    std::string start_at;

    // Window only.
    int scale = 0;  // window pixels per screen pixel; 0 lets the window choose
    bool fullscreen = false;
    bool square_pixels = false;    // show each screen pixel square instead of at 4:3
    bool crt = false;              // scanlines, phosphor mask and glow (the page's too)
    bool integer_scaling = false;  // whole factors only
    std::string capture_dir;       // where screenshots and recordings go; "" for the default

    bool help = false;
    bool version = false;

    // A one-line note on an option that was taken but changes nothing (empty: none).
    std::string warning;
};

constexpr int kMaxScale = 16;

// The machine the options ask for: adapter, mouse driver, monochrome colour.
inline pc::MachineSettings MachineOptions(const Options& options) {
    return pc::MachineSettings{options.adapter, options.mouse, options.mono_colour};
}

// A one-line description of what is wrong with the command line (no program name, no newline).
struct OptionError {
    std::string message;
};

// "10 s", or "250 ms" for a time that is not whole seconds.
std::string DurationText(std::chrono::milliseconds time);

// Parses the arguments after the program name. Does not look at the file system.
std::variant<Options, OptionError> ParseOptions(const std::vector<std::string_view>& args);

// The --help text (several lines, ends in a newline) and the --version line (no newline).
std::string HelpText();
std::string VersionText();

}  // namespace front
