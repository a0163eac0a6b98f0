/*
 * Turns script text into Commands, one line at a time. ScriptParser::Parse splits a line into
 * words, ParseLine finds the first word in kCommands and calls that row's parser, and the parser
 * checks the arguments and appends one or more commands. Parse then stamps them with the line
 * number and checks that record and stop alternate, which is why it carries the line count and the
 * open recording from line to line. ParseScript runs one parser over a whole text and gives up at
 * the first error. ClassOf and CommandName look kinds up in the same table.
 */
#include "frontend/headless/script.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <iterator>
#include <optional>

#include "frontend/common/glyph_export.h"
#include "frontend/common/keys.h"
#include "frontend/common/options.h"

namespace front {
namespace {

// One line of a script: its words, and the text after the command word (for `type`). Held in
// place, for a script of many thousand lines: no command reads more than its first kKept words,
// and a line of more is an error told from the count.
struct Line {
    // The longest command, inspect ROW COL FILE, has four words. A fifth raises `count` but is not
    // stored, so a parser has to check args() before it reads the words after the first.
    static constexpr size_t kKept = 4;
    std::array<std::string_view, kKept> words;
    size_t count = 0;
    std::string_view rest;
    // Needs a count of at least 1, since 0 - 1 would wrap round; Parse returns on a line without
    // words before it calls a parser.
    size_t args() const { return count - 1; }
};

// Appends what one command line asks for to `out`; returns the error message, or "".
using Parser = std::string (*)(const Line& line, CommandKind kind, std::vector<Command>& out);

struct CommandInfo {
    std::string_view name;       // as written in scripts
    CommandKind kind;            // what the line becomes (type and click become several)
    CommandClass command_class;  // of `kind`
    Parser parse;
};

// '\n' is absent because ParseScript cuts the lines there; '\r' counts as a blank, so lines ending
// in CR LF parse like the others.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// A plain decimal number from `low` to `high`; no sign, no blanks.
std::optional<int> Number(std::string_view text, int low, int high) {
    // Nine digits make at most 999999999, which fits an int.
    if (text.empty() || text.size() > 9) return std::nullopt;
    int value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character that is no digit, so "12a" leaves ptr short of end.
    // It does take a minus sign, and "-0" would pass as 0 without the test for it.
    if (ec != std::errc() || ptr != end || text[0] == '-' || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

std::optional<pc::MouseButton> ButtonNamed(std::string_view name) {
    if (name == "left") return pc::MouseButton::kLeft;
    if (name == "right") return pc::MouseButton::kRight;
    if (name == "middle") return pc::MouseButton::kMiddle;
    return std::nullopt;
}

Command Make(CommandKind kind) {
    Command command;
    command.kind = kind;
    return command;
}

std::string ParseKey(const Line& line, CommandKind kind, std::vector<Command>& out) {
    if (line.args() != 1) return "key takes one key: a printable character or a key name";
    const std::string_view text = line.words[1];
    Command command = Make(kind);
    if (const std::optional<uint16_t> key = ScriptKey(text)) {
        command.key = *key;
        out.push_back(command);
        return "";
    }
    if (ParseKeyPress(text)) {
        return "the keyboard BIOS has no code for '" + Printable(text) + "' on a US keyboard";
    }
    return "unknown key '" + Printable(text) + "' (a printable character or one of " +
           std::string(KeyNames()) + ", after Shift+, Ctrl+ or Alt+ if held)";
}

std::string ParseType(const Line& line, CommandKind kind, std::vector<Command>& out) {
    auto usage = [] {
        return "type takes printable ASCII characters, at most " + std::to_string(kMaxTypedKeys) +
               " (the keyboard buffer's size)";
    };
    // Works on the rest of the line, not its words, so that blanks between characters are typed:
    // "type a b" gives three keys. Blanks at the end, a CR among them, are dropped.
    std::string_view text = line.rest;
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    if (text.empty() || text.size() > kMaxTypedKeys) return usage();
    for (size_t at = 0; at < text.size(); ++at) {
        const std::optional<uint16_t> key = KeyForChar(text[at]);
        if (!key) {
            // The whole character, not its first byte (a byte that is no character alone).
            const size_t length = std::max<size_t>(Utf8Length(text.substr(at)), 1);
            return usage() + ", not '" + Printable(text.substr(at, length)) + "'";
        }
        Command command = Make(kind);
        command.key = *key;
        out.push_back(command);
    }
    return "";
}

// mouse X Y, in driver pixels, and cell ROW COL, 1-based.
std::string ParsePosition(const Line& line, CommandKind kind, std::vector<Command>& out) {
    // A cell's numbers stay 1-based here; the runner takes 1 off each when it turns them into a
    // mouse position, so "cell 1 1" becomes 0, 0.
    const bool cell = kind == CommandKind::Cell;
    auto usage = [cell]() -> std::string {
        if (cell) return "cell takes ROW COL, a row from 1 to 25 and a column from 1 to 80";
        return "mouse takes X Y, whole numbers from 0 to " + std::to_string(kMaxMouseCoordinate);
    };
    if (line.args() != 2) return usage();
    const std::optional<int> first =
        Number(line.words[1], cell ? 1 : 0, cell ? 25 : kMaxMouseCoordinate);
    const std::optional<int> second =
        Number(line.words[2], cell ? 1 : 0, cell ? 80 : kMaxMouseCoordinate);
    if (!first || !second) return usage();
    Command command = Make(kind);
    (cell ? command.row : command.x) = *first;
    (cell ? command.col : command.y) = *second;
    out.push_back(command);
    return "";
}

std::string ParseButton(const Line& line, CommandKind kind, std::vector<Command>& out) {
    auto usage = [&line] {
        return std::string(line.words[0]) + " takes one button: left, right or middle";
    };
    if (line.args() != 1) return usage();
    const std::optional<pc::MouseButton> button = ButtonNamed(line.words[1]);
    if (!button) return usage();
    Command command = Make(kind);
    command.button = *button;
    out.push_back(command);
    return "";
}

// click BUTTON: press, wait, release, wait.
std::string ParseClick(const Line& line, CommandKind, std::vector<Command>& out) {
    // A list of its own keeps `out` untouched on an error; after a success it holds exactly one
    // command.
    std::vector<Command> press;
    if (std::string error = ParseButton(line, CommandKind::Press, press); !error.empty()) {
        return error;
    }
    Command release = press[0];
    release.kind = CommandKind::Release;
    // The runner lets the program run only at waits. Without the first one, press and release
    // would both happen before the program ran again; the second lets it react to the release
    // before the next command.
    out.insert(out.end(), {press[0], Make(CommandKind::Wait), release, Make(CommandKind::Wait)});
    return "";
}

std::string ParseWait(const Line& line, CommandKind kind, std::vector<Command>& out) {
    if (line.args() != 0) return std::string(line.words[0]) + " takes nothing";
    out.push_back(Make(kind));
    return "";
}

std::string ParseDump(const Line& line, CommandKind kind, std::vector<Command>& out) {
    if (line.args() != 1)
        return std::string(line.words[0]) + " takes one file name (without blanks)";
    Command command = Make(kind);
    command.path = std::string(line.words[1]);
    out.push_back(command);
    return "";
}

std::string ParseGlyphs(const Line& line, CommandKind kind, std::vector<Command>& out) {
    // The format has to be known here: Runner::WriteGlyphs dereferences GlyphFormatOf for the same
    // path without testing it.
    if (line.args() != 1 || !GlyphFormatOf(line.words[1])) {
        std::string usage = "glyphs takes one file name ending in ";
        return usage.append(kGlyphExtensions);
    }
    return ParseDump(line, kind, out);
}

// inspect ROW COL FILE; whether the spot lies on the screen is known only when it runs.
std::string ParseInspect(const Line& line, CommandKind kind, std::vector<Command>& out) {
    constexpr const char* usage =
        "inspect takes ROW COL FILE: a text cell, or in the graphics mode a pixel's line and "
        "column, counted from 1, and a file name";
    if (line.args() != 3) return usage;
    const std::optional<int> row = Number(line.words[1], 1, kMaxMouseCoordinate);
    const std::optional<int> col = Number(line.words[2], 1, kMaxMouseCoordinate);
    if (!row || !col) return usage;
    Command command = Make(kind);
    command.row = *row;
    command.col = *col;
    command.path = std::string(line.words[3]);
    out.push_back(command);
    return "";
}

// One row a command. First a row for each kind, in the order of CommandKind: the command that
// makes that kind alone, and whose name stands for it in messages; then the commands whose line
// makes several.
// clang-format off
constexpr CommandInfo kCommands[] = {
    // name        kind                     class                    parser
    {"key",        CommandKind::Key,        CommandClass::Input,     ParseKey},
    {"mouse",      CommandKind::Mouse,      CommandClass::Input,     ParsePosition},
    {"cell",       CommandKind::Cell,       CommandClass::Input,     ParsePosition},
    {"press",      CommandKind::Press,      CommandClass::Input,     ParseButton},
    {"release",    CommandKind::Release,    CommandClass::Input,     ParseButton},
    {"wait",       CommandKind::Wait,       CommandClass::Wait,      ParseWait},
    {"screenshot", CommandKind::Screenshot, CommandClass::Dump,      ParseDump},
    {"text",       CommandKind::Text,       CommandClass::Dump,      ParseDump},
    {"attrs",      CommandKind::Attrs,      CommandClass::Dump,      ParseDump},
    {"state",      CommandKind::State,      CommandClass::Dump,      ParseDump},
    {"glyphs",     CommandKind::Glyphs,     CommandClass::Dump,      ParseGlyphs},
    {"inspect",    CommandKind::Inspect,    CommandClass::Dump,      ParseInspect},
    {"record",     CommandKind::Record,     CommandClass::Recording, ParseDump},
    {"stop",       CommandKind::Stop,       CommandClass::Recording, ParseWait},
    // A key for each character; press, wait, release, wait.
    {"type",       CommandKind::Key,        CommandClass::Input,     ParseType},
    {"click",      CommandKind::Press,      CommandClass::Input,     ParseClick},
};
// clang-format on

constexpr size_t kKinds = static_cast<size_t>(CommandKind::Stop) + 1;

constexpr const CommandInfo& RowOf(CommandKind kind) {
    return kCommands[static_cast<size_t>(kind)];
}

constexpr bool OneRowForEachKindInOrder() {
    for (size_t i = 0; i < std::size(kCommands); ++i) {
        const CommandInfo& row = kCommands[i];
        // Each of the first kKinds rows must sit at its kind's index, because RowOf indexes by the
        // kind's value. A later row, such as type at index 14, must have the class of its kind's
        // own row, here the Input of key. kKinds counts up to Stop, so Stop has to remain the last
        // kind for the check to cover them all.
        if (i < kKinds ? static_cast<size_t>(row.kind) != i
                       : RowOf(row.kind).command_class != row.command_class) {
            return false;
        }
    }
    return true;
}
static_assert(OneRowForEachKindInOrder(), "a row for each kind, in order; the others of its class");

// The words are views into `text`, so the Line must not outlive it. "cell 3 10" gives the words
// cell, 3 and 10, a count of 3 and a rest of "3 10".
Line Split(std::string_view text) {
    Line line;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsBlank(text[i])) ++i;
        const size_t start = i;
        while (i < text.size() && !IsBlank(text[i])) ++i;
        if (i == start) break;
        if (line.count < Line::kKept) line.words[line.count] = text.substr(start, i - start);
        // Counted even when not stored. After the first word, `rest` runs from the next non-blank
        // to the end of the line, trailing blanks included; it is empty when nothing follows.
        if (++line.count == 1) {
            size_t after = i;
            while (after < text.size() && IsBlank(text[after])) ++after;
            line.rest = text.substr(after);
        }
    }
    return line;
}

// Appends the commands of one non-blank, non-comment line; returns the error message, or "".
std::string ParseLine(const Line& line, std::vector<Command>& out) {
    for (const CommandInfo& info : kCommands) {
        if (info.name == line.words[0]) return info.parse(line, info.kind, out);
    }
    return "unknown command '" + Printable(line.words[0]) + "'";
}

// A recording is stopped only while one goes on, and only one goes on at a time.
std::string CheckRecording(const Command& command, int& recording) {
    if (command.kind == CommandKind::Record) {
        if (recording != 0) {
            return "record while the recording of line " + std::to_string(recording) + " goes on";
        }
        recording = command.line;
    } else if (command.kind == CommandKind::Stop) {
        if (recording == 0) return "stop without a recording";
        recording = 0;
    }
    return "";
}

}  // namespace

std::optional<ScriptError> ScriptParser::Parse(std::string_view line, std::vector<Command>& out) {
    // Counted before any return, so that blank lines and comments keep the numbers in step with
    // the text.
    ++line_number_;
    if (line.find('\0') != std::string_view::npos) {
        return ScriptError{line_number_, "a NUL byte in the line"};
    }
    const Line words = Split(line);
    // A # starts a comment only as the first non-blank character: in "key #" it is the key.
    if (words.count == 0 || words.words[0].front() == '#') return std::nullopt;
    const size_t first = out.size();
    if (std::string message = ParseLine(words, out); !message.empty()) {
        return ScriptError{line_number_, std::move(message)};
    }
    for (size_t i = first; i < out.size(); ++i) out[i].line = line_number_;
    // Comes after the stamping, since the line of a record command is remembered here. A parser
    // that reports no error has appended at least one command, so back() is valid; record and stop
    // append just one, so looking at the last is enough.
    if (std::string message = CheckRecording(out.back(), recording_); !message.empty()) {
        return ScriptError{line_number_, std::move(message)};
    }
    return std::nullopt;
}

std::variant<std::vector<Command>, ScriptError> ParseScript(std::string_view text) {
    std::vector<Command> commands;
    ScriptParser parser;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        if (auto error = parser.Parse(text.substr(start, end - start), commands)) return *error;
        // After a final newline, start equals the size and no empty line follows. A last line
        // without a newline is still parsed, and end + 1 then ends the loop.
        start = end + 1;
    }
    return commands;
}

CommandClass ClassOf(CommandKind kind) {
    return RowOf(kind).command_class;
}

bool IsInput(CommandKind kind) {
    return ClassOf(kind) == CommandClass::Input;
}

bool IsDump(CommandKind kind) {
    return ClassOf(kind) == CommandClass::Dump;
}

bool IsRecording(CommandKind kind) {
    return ClassOf(kind) == CommandClass::Recording;
}

// The name of the kind, not of the line as written: a command made by `type` is called key, and
// those made by `click` press, wait or release.
std::string_view CommandName(CommandKind kind) {
    return RowOf(kind).name;
}

}  // namespace front
