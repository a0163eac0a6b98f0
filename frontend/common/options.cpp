#include "frontend/common/options.h"

#include <charconv>
#include <optional>
#include <set>

namespace front {
namespace {

enum class Takes { Nothing, Value };

struct OptionInfo {
    std::string_view name;
    Takes takes;
    bool window_only;
};

constexpr OptionInfo kOptions[] = {
    {"--headless", Takes::Nothing, false},     {"--script", Takes::Value, false},
    {"--adapter", Takes::Value, false},        {"--no-mouse", Takes::Nothing, false},
    {"--scale", Takes::Value, true},           {"--fullscreen", Takes::Nothing, true},
    {"--square-pixels", Takes::Nothing, true}, {"--help", Takes::Nothing, false},
    {"--version", Takes::Nothing, false},
};

const OptionInfo* FindOption(std::string_view name) {
    for (const OptionInfo& option : kOptions) {
        if (option.name == name) return &option;
    }
    return nullptr;
}

std::optional<int> ParseScale(std::string_view text) {
    int value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || value < 1 || value > kMaxScale) return std::nullopt;
    return value;
}

OptionError Error(std::string message) {
    return OptionError{std::move(message)};
}

}  // namespace

std::string Printable(std::string_view text, size_t max_chars) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string shown;
    size_t chars = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Counted by the bytes that start a UTF-8 character, so a cut never splits one.
        if ((byte & 0xC0) != 0x80 && ++chars > max_chars) {
            shown += "\u2026";
            break;
        }
        if (byte < 0x20 || byte == 0x7F) {
            shown += "\\x";
            shown += kHex[byte >> 4];
            shown += kHex[byte & 15];
        } else {
            shown += c;
        }
    }
    return shown;
}

std::string DurationText(std::chrono::milliseconds time) {
    const auto ms = time.count();
    return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

std::variant<Options, OptionError> ParseOptions(const std::vector<std::string_view>& args) {
    Options options;
    std::set<std::string_view> seen;
    std::string_view first_window_option;

    for (size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg.size() < 2 || arg[0] != '-') {
            return Error("unexpected argument '" + Printable(arg) + "'");
        }
        std::string_view name = arg;
        std::optional<std::string_view> value;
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
        if (option->takes == Takes::Nothing && value) {
            return Error(std::string(option->name) + " takes no value");
        }
        if (option->takes == Takes::Value && !value) {
            // A following option is not taken as the value: "--script --no-mouse" lacks a file.
            if (i + 1 < args.size() && !args[i + 1].starts_with("--")) value = args[++i];
        }
        if (option->takes == Takes::Value && (!value || value->empty())) {
            const char* what = option->name == "--script"    ? "a file name"
                               : option->name == "--adapter" ? "an adapter name"
                                                             : "a number";
            return Error(std::string(option->name) + " needs " + what);
        }
        if (option->window_only && first_window_option.empty()) first_window_option = option->name;

        if (option->name == "--headless") {
            options.headless = true;
        } else if (option->name == "--script") {
            options.script = std::string(*value);
        } else if (option->name == "--adapter") {
            const std::optional<pc::AdapterProfile> profile = pc::ParseAdapterProfile(*value);
            if (!profile) {
                return Error("unknown adapter '" + Printable(*value) + "' (choose from " +
                             std::string(pc::AdapterProfileNames()) + ")");
            }
            options.adapter = *profile;
        } else if (option->name == "--no-mouse") {
            options.mouse = false;
        } else if (option->name == "--scale") {
            const std::optional<int> scale = ParseScale(*value);
            if (!scale) {
                return Error("--scale wants a whole number from 1 to " + std::to_string(kMaxScale) +
                             ", not '" + Printable(*value) + "'");
            }
            options.scale = *scale;
        } else if (option->name == "--fullscreen") {
            options.fullscreen = true;
        } else if (option->name == "--square-pixels") {
            options.square_pixels = true;
        } else if (option->name == "--help") {
            options.help = true;
        } else if (option->name == "--version") {
            options.version = true;
        }
    }

    if (options.help || options.version) return options;
    if (options.headless) {
        if (options.script.empty()) return Error("--headless needs --script FILE");
        if (!first_window_option.empty()) {
            return Error(std::string(first_window_option) + " is for the window, not --headless");
        }
    } else if (!options.script.empty()) {
        return Error("--script is only used with --headless");
    }
    return options;
}

std::string HelpText() {
    return "usage: glyphdemo [--adapter NAME] [--no-mouse] [--scale N] [--fullscreen] "
           "[--square-pixels]\n"
           "       glyphdemo --headless --script FILE [--adapter NAME] [--no-mouse]\n"
           "\n"
           "Runs the glyphdemo demonstration on an emulated PC, in a window or from a script.\n"
           "\n"
           "  --adapter NAME     the display adapter the PC has (default vga):\n"
           "                     " +
           std::string(pc::AdapterProfileNames()) +
           "\n"
           "  --no-mouse         no mouse driver installed\n"
           "  --scale N          window pixels per screen pixel, 1 to " +
           std::to_string(kMaxScale) +
           "\n"
           "  --fullscreen       fill the whole screen\n"
           "  --square-pixels    show screen pixels square instead of at the monitor's 4:3\n"
           "  --headless         run without a window, under a script\n"
           "  --script FILE      the script to run headless (see README.md)\n"
           "  --help             show this text\n"
           "  --version          show the version\n";
}

std::string VersionText() {
    return std::string("glyphdemo ") + GLYPHDEMO_VERSION;
}

}  // namespace front
