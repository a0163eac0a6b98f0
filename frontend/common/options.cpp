/*
 * Turns the command line into a checked Options value, or into one line saying what is wrong with
 * it, and lays out the --help and --version texts. A single table of options drives both jobs: the
 * parser looks each argument up there and calls the row's function, which checks the value and
 * stores it in the Options being built, while the help prints the same rows. Rules between options
 * wait until the arguments have all been read, so the order they are given in does not matter. The
 * first mistake found ends the parse.
 */
#include "frontend/common/options.h"

#include <cctype>
#include <charconv>
#include <optional>
#include <set>

#include "frontend/common/screens.h"

namespace front {
namespace {

// Sets what one option asks for in `options`; returns the error for a malformed value, or "".
using Apply = std::string (*)(Options& options, std::string_view value);

// One row of the option table. An empty `value` is what marks an option as a plain switch:
// ParseOptions then refuses "=..." after it and hands `apply` an empty text. `spelling` comes last
// and has a default, so that rows without a second spelling can leave it out.
struct OptionInfo {
    std::string_view name;
    std::string_view short_name;  // "" for none
    std::string_view value;       // the value in the help ("FILE"); "" when it takes none
    std::string_view needs;       // what a missing value is called in the message
    // Such an option is refused together with --terminal or --headless.
    bool window_only;
    std::string_view help;  // its line in --help
    // Called once at most for an option in a parse, since a repeat is refused before it. An option
    // that takes a value gets a non-empty one here.
    Apply apply;
    std::string_view spelling = "";  // another spelling of the name, taken as the same option
};

// The text must be a number from its first character to its last: from_chars skips no blanks and
// takes no plus sign.
std::optional<int> ParseScale(std::string_view text) {
    int value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // "2x" and "2.5" stop before the end and are refused by `ptr != end`, a number too large for
    // int sets `ec`, and "0", "-1" and "17" parse but fall outside the range.
    if (ec != std::errc() || ptr != end || value < 1 || value > kMaxScale) return std::nullopt;
    return value;
}

// The lookup gets a lower-case copy, so "VGA" and "vga" give the same result; the message quotes
// the value as the user typed it.
std::string ApplyAdapter(Options& options, std::string_view value) {
    std::string lower(value);
    // std::tolower is undefined for negative values other than EOF, and a plain char above 127 can
    // be negative; hence the cast to unsigned char first.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::optional<pc::AdapterProfile> profile = pc::ParseAdapterProfile(lower);
    if (!profile) {
        return "unknown adapter '" + Printable(value) + "' (choose from " +
               std::string(pc::AdapterProfileNames()) + ")";
    }
    options.adapter = *profile;
    return "";
}

// Compares in lower case, so "Amber" is taken. The names in the message are written out separately
// from kColours, and a new colour has to go into both.
std::string ApplyMonoColour(Options& options, std::string_view value) {
    constexpr std::pair<std::string_view, pc::Phosphor> kColours[] = {
        {"white", pc::Phosphor::kWhite},
        {"green", pc::Phosphor::kGreen},
        {"amber", pc::Phosphor::kAmber},
    };
    std::string lower(value);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const auto& [name, colour] : kColours) {
        if (lower == name) {
            options.mono_colour = colour;
            return "";
        }
    }
    return "unknown colour '" + Printable(value) + "' (choose from white, green, amber)";
}

// Unlike the adapter and the colour, the kind is compared exactly: "sixel" is taken and "Sixel" is
// refused. The list in the message has to follow kKinds by hand.
std::string ApplyTerminalGraphics(Options& options, std::string_view value) {
    constexpr std::pair<std::string_view, TerminalGraphics> kKinds[] = {
        {"auto", TerminalGraphics::Auto},         {"sixel", TerminalGraphics::Sixel},
        {"kitty", TerminalGraphics::Kitty},       {"quadrants", TerminalGraphics::Quadrants},
        {"sextants", TerminalGraphics::Sextants},
    };
    for (const auto& [name, kind] : kKinds) {
        if (value == name) {
            options.terminal_graphics = kind;
            return "";
        }
    }
    return "unknown terminal graphics '" + Printable(value) +
           "' (choose from auto, sixel, kitty, quadrants, sextants)";
}

// The message takes its upper limit from kMaxScale, but the help line in kOptions spells out 16,
// so a new limit must be changed there too.
std::string ApplyScale(Options& options, std::string_view value) {
    const std::optional<int> scale = ParseScale(value);
    if (!scale) {
        return "--scale wants a whole number from 1 to " + std::to_string(kMaxScale) + ", not '" +
               Printable(value) + "'";
    }
    options.scale = *scale;
    return "";
}

// Checks only that the screen exists. Whether the adapter and the mouse setting allow it is
// decided at the end of ParseOptions, since those options may still follow.
std::string ApplyStartAt(Options& options, std::string_view value) {
    if (!FindScreen(value)) {
        return "unknown screen '" + Printable(value) + "' (choose from " + ScreenNames() + ")";
    }
    options.start_at = std::string(value);
    return "";
}

// In the order --help lists them.
constexpr OptionInfo kOptions[] = {
    {"--adapter", "", "NAME", "an adapter name", false,
     "the display adapter the PC has (default vga):", ApplyAdapter},
    {"--mono-colour", "", "HUE", "a colour", false,
     "the glow of ega-mono, mda, hercules: white (default), green or amber", ApplyMonoColour,
     "--mono-color"},
    {"--no-mouse", "", "", "", false, "no mouse driver installed",
     [](Options& o, std::string_view) { return o.mouse = false, std::string(); }},
    {"--start-at", "", "SCREEN", "a screen name", false,
     "run the program to this screen by its own input first (page: #SCREEN):", ApplyStartAt},
    {"--scale", "", "N", "a number", true,
     "window pixels per screen pixel, 1 to 16, in full screen too", ApplyScale},
    {"--fullscreen", "", "", "", true, "fill the whole screen",
     [](Options& o, std::string_view) { return o.fullscreen = true, std::string(); }},
    {"--square-pixels", "", "", "", true,
     "show screen pixels square instead of at the monitor's 4:3",
     [](Options& o, std::string_view) { return o.square_pixels = true, std::string(); }},
    {"--crt", "", "", "", true, "a CRT's look: scanlines (from 2.5x up), phosphor mask and glow",
     [](Options& o, std::string_view) { return o.crt = true, std::string(); }},
    {"--integer-scaling", "", "", "", true,
     "whole factors only: of the height at 4:3, both ways with --square-pixels",
     [](Options& o, std::string_view) { return o.integer_scaling = true, std::string(); }},
    {"--capture-dir", "", "DIR", "a folder", true,
     "where screenshots and recordings go, made if missing (default: here, or from a desktop "
     "menu the pictures folder)",
     [](Options& o, std::string_view value) {
         // The comma operator assigns first and then yields the empty string that means success.
         // The value is copied because it is only a view of the caller's argument.
         return o.capture_dir = std::string(value), std::string();
     }},
    {"--terminal", "", "", "", false, "run in this terminal instead of a window",
     [](Options& o, std::string_view) { return o.terminal = true, std::string(); }},
    {"--terminal-graphics", "", "KIND", "a kind", false,
     "the font pages in the terminal: auto (default), sixel, kitty, quadrants or sextants",
     ApplyTerminalGraphics},
    {"--headless", "", "", "", false, "run without a window, under a script",
     [](Options& o, std::string_view) { return o.headless = true, std::string(); }},
    {"--script", "", "FILE", "a file name", false,
     "the script to run headless, - for standard input (see README.md)",
     [](Options& o, std::string_view value) {
         return o.script = std::string(value), std::string();
     }},
    {"--help", "-h", "", "", false, "show this text",
     [](Options& o, std::string_view) { return o.help = true, std::string(); }},
    {"--version", "", "", "", false, "show the version",
     [](Options& o, std::string_view) { return o.version = true, std::string(); }},
};

// What the window does with keys of its own, for --help.
constexpr std::string_view kWindowKeys[][2] = {
    {"Ctrl+F9", "quit at once (exit code 0)"},
    {"Alt+Enter", "full screen on and off"},
    {"Ctrl+F5",
     "a screenshot of the screen's pixels into the capture folder (the title and stderr "
     "name it)"},
    {"Shift+F5", "a screenshot of the picture as the window shows it (scaled, 4:3)"},
    {"Ctrl+F7", "start or stop recording a GIF into the capture folder"},
    {"Ctrl+Shift+F5", "the same"},
    {"Ctrl+Alt+F5", "the same, where the desktop does not keep it for switching consoles"},
    {"Alt+Pause", "pause the program (the title says so), and resume it"},
    {"Ctrl+F12", "the inspector on and off: what makes the cell or pixel under the pointer"},
    {"Ctrl+Shift+F12", "the glyphs loaded now into the capture folder: .png, .psf, .bdf, .asm"},
    {"Ctrl+F11", "start or stop recording the session as a script into the capture folder"},
    {"", "(beside the GIF being recorded; also in the terminal, the page downloads it)"},
    {"Ctrl+Shift+F11", "switch to the next adapter live, at the same screen (also in the"},
    {"", "terminal and the page): vga, ega, vga-mono, ega-mono, mcga"},
    {"any key", "after the program has ended: close the window"},
};

// Text for --help only: the exit codes are not taken from this table, so a change to them must be
// repeated here.
constexpr std::string_view kExitCodes[][2] = {
    {"0", "the program ended, or the window was closed or quit with Ctrl+F9"},
    {"1", "no window could be opened (no display)"},
    {"2", "a bad command line or script, or a file that could not be read or written"},
    {"3", "headless: the script ran out while the program still ran"},
    {"4", "headless: a wait was not reached within 10 seconds"},
    {"130, 143, 129",
     "ended by Ctrl+C (SIGINT), SIGTERM or SIGHUP (the terminal also when closed)"},
    {"131", "the terminal or a headless run ended by SIGQUIT"},
    {"128+N", "a headless run ended by signal N (also SIGUSR1, SIGUSR2, SIGALRM)"},
};

// Matches whole names only, so an abbreviation such as "--scal" is unknown. The pointer leads into
// the constant table and stays valid; it is null when no row matches.
const OptionInfo* FindOption(std::string_view name) {
    for (const OptionInfo& option : kOptions) {
        // The tests for empty keep an empty name from matching a row that merely has no short name
        // or second spelling.
        if (option.name == name || (!option.short_name.empty() && option.short_name == name) ||
            (!option.spelling.empty() && option.spelling == name)) {
            return &option;
        }
    }
    return nullptr;
}

// Gives the message its own type, so that a return from ParseOptions selects the error side of the
// variant.
OptionError Error(std::string message) {
    return OptionError{std::move(message)};
}

// "  NAME  padded to the column where the text begins", as --help lays its lists out.
std::string HelpLine(std::string_view name, std::string_view text) {
    std::string line = "  " + std::string(name);
    // The text begins at column 21, counted from 0: "--no-mouse" makes 12 characters with its
    // indent and gets 9 blanks. A longer name such as "--terminal-graphics KIND", 26 with the
    // indent, gets 2 blanks and pushes its text right. An empty name gives 21 blanks, which makes
    // a continuation line.
    line += std::string(line.size() < 21 ? 21 - line.size() : 2, ' ');
    return line + std::string(text) + "\n";
}

}  // namespace

// Nothing is rounded: 10000 gives "10 s", 1500 gives "1500 ms" and 0 gives "0 s".
std::string DurationText(std::chrono::milliseconds time) {
    const auto ms = time.count();
    return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

// Works in two passes: the loop checks and applies each argument by itself, then the tests after
// it compare options with one another. The result holds its own copies of the texts, so it does
// not depend on `args` afterwards.
std::variant<Options, OptionError> ParseOptions(const std::vector<std::string_view>& args) {
    Options options;
    // Holds the names from the table, not the text as typed, so "-h" with "--help", or
    // "--mono-color" with "--mono-colour", counts as given twice. The later tests for
    // "--mono-colour" cover both spellings for the same reason.
    std::set<std::string_view> seen;
    // Remembered for the message only: --terminal or --headless may come later, so the conflict
    // cannot be judged inside the loop.
    std::string_view first_window_option;
    bool options_ended = false;

    for (size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // "--" ends the options, and glyphdemo takes no other arguments.
        if (arg == "--" && !options_ended) {
            options_ended = true;
            continue;
        }
        // After "--" whatever follows is refused, even a second "--". A lone "-" is refused here
        // as well; it is accepted only as the value of an option before it.
        if (options_ended || arg.size() < 2 || arg[0] != '-') {
            return Error("unexpected argument '" + Printable(arg) + "'");
        }
        std::string_view name = arg;
        std::optional<std::string_view> value;
        // Splits at the first '=', so "--script=a=b" gives the value "a=b". Short options are not
        // split: "-h=x" is looked up whole and is unknown.
        if (const size_t eq = arg.find('=');
            eq != std::string_view::npos && arg.starts_with("--")) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
        }
        const OptionInfo* option = FindOption(name);
        if (option == nullptr) return Error("unknown option '" + Printable(name) + "'");
        if (!seen.insert(option->name).second) {
            return Error(std::string(option->name) + " given twice");
        }
        const bool takes_value = !option->value.empty();
        // `value` is set even when nothing follows the '=', so "--crt=" is refused too.
        if (!takes_value && value) return Error(std::string(option->name) + " takes no value");
        // Only an argument starting with "--" is kept from being the value: "--script -" reads
        // standard input, and "--script -h" names a file "-h". The ++i makes the loop skip the
        // argument taken.
        if (takes_value && !value) {
            // A following option is not taken as the value: "--script --no-mouse" lacks a file.
            if (i + 1 < args.size() && !args[i + 1].starts_with("--")) value = args[++i];
        }
        // An empty value, as in "--script=", counts as missing. The checks below rely on this when
        // they read an empty script as "not given".
        if (takes_value && (!value || value->empty())) {
            return Error(std::string(option->name) + " needs " + std::string(option->needs));
        }
        if (option->window_only && first_window_option.empty()) first_window_option = option->name;
        if (std::string message = option->apply(options, value.value_or("")); !message.empty()) {
            return Error(std::move(message));
        }
    }

    // FindScreen gives an index into DemoScreens(), used below to ask what the screen needs.
    if (const std::optional<size_t> screen = FindScreen(options.start_at)) {
        if (!ShowsDemo(options.adapter)) {
            return Error("--start-at needs an adapter the demo runs on (" + DemoAdapterNames() +
                         "), not " + std::string(pc::AdapterProfileName(options.adapter)));
        }
        if (DemoScreens()[*screen].needs_mouse && !options.mouse) {
            return Error("--start-at " + options.start_at + " needs the mouse, not --no-mouse");
        }
    }
    // --help and --version too: a command line with a mistake gets the error, not the help.
    if (options.terminal && options.headless) {
        return Error("--terminal and --headless exclude each other");
    }
    // Asks `seen` because the value cannot tell: Auto is the default as well as something the user
    // can choose.
    if (!options.terminal && seen.count("--terminal-graphics") != 0) {
        return Error("--terminal-graphics is only used with --terminal");
    }
    if (options.terminal && !first_window_option.empty()) {
        return Error(std::string(first_window_option) + " is for the window, not --terminal");
    }
    if (options.headless) {
        if (options.script.empty()) return Error("--headless needs --script FILE");
        if (!first_window_option.empty()) {
            return Error(std::string(first_window_option) + " is for the window, not --headless");
        }
    } else if (!options.script.empty()) {
        return Error("--script is only used with --headless");
    }
    // Scripts written before the option knew its adapters still run; the user is told.
    if (seen.contains("--mono-colour") && !pc::GlowsInAPhosphor(options.adapter)) {
        // Only a note: the parse still succeeds, and the colour stays in the options.
        options.warning = "--mono-colour is for a monochrome text display (" +
                          std::string(pc::PhosphorAdapterNames()) + "); --adapter " +
                          std::string(pc::AdapterProfileName(options.adapter)) +
                          " has none, so it changes nothing";
    }
    return options;
}

// The usage lines are written by hand, while the lists below come from the tables. A new option
// appears in its list by itself but has to be added to the usage here.
std::string HelpText() {
    std::string text =
        "usage: glyphdemo [--adapter NAME] [--mono-colour HUE] [--no-mouse] [--start-at SCREEN] "
        "[--scale N] [--fullscreen] [--square-pixels] [--crt] [--integer-scaling] "
        "[--capture-dir DIR]\n"
        "       glyphdemo --terminal [--terminal-graphics KIND] [--adapter NAME] "
        "[--mono-colour HUE] [--no-mouse] [--start-at SCREEN]\n"
        "       glyphdemo --headless --script FILE [--adapter NAME] [--mono-colour HUE] "
        "[--no-mouse] [--start-at SCREEN]\n"
        "\n"
        "Runs the glyphdemo demonstration on an emulated PC, in a window, in this terminal or\n"
        "from a script.\n"
        "\n";
    for (const OptionInfo& option : kOptions) {
        // Builds the left column, such as "-h, --help" or "--scale N". The second spelling of an
        // option is not shown.
        std::string name = option.short_name.empty() ? "" : std::string(option.short_name) + ", ";
        name += std::string(option.name);
        if (!option.value.empty()) name += " " + std::string(option.value);
        text += HelpLine(name, option.help);
        if (option.name == "--adapter") text += HelpLine("", pc::AdapterProfileNames());
        if (option.name == "--start-at") {
            // The screens stand below their option, two columns further in, as "    NAME".
            for (const DemoScreen& screen : DemoScreens()) {
                text += HelpLine("  " + std::string(screen.name), screen.what);
            }
        }
    }
    text += "\nIn the window the keyboard and the mouse are the PC's; besides:\n";
    // Rows with an empty key continue the text of the row above.
    for (const auto& [key, meaning] : kWindowKeys) text += HelpLine(key, meaning);
    text += "\nExit codes:\n";
    for (const auto& [code, meaning] : kExitCodes) text += HelpLine(code, meaning);
    return text;
}

std::string VersionText() {
    return std::string("glyphdemo ") + GLYPHDEMO_VERSION;
}

}  // namespace front
