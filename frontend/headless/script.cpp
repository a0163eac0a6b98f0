#include "frontend/headless/script.h"

#include <charconv>
#include <optional>

#include "frontend/common/keys.h"
#include "frontend/common/options.h"

namespace front {
namespace {

struct CommandInfo {
    std::string_view name;
    CommandKind kind;
};

constexpr CommandInfo kCommands[] = {
    {"key", CommandKind::Key},
    {"mouse", CommandKind::Mouse},
    {"cell", CommandKind::Cell},
    {"press", CommandKind::Press},
    {"release", CommandKind::Release},
    {"wait", CommandKind::Wait},
    {"screenshot", CommandKind::Screenshot},
    {"text", CommandKind::Text},
    {"attrs", CommandKind::Attrs},
    {"state", CommandKind::State},
};

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsBlank(line[i])) ++i;
        const size_t start = i;
        while (i < line.size() && !IsBlank(line[i])) ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// A plain decimal number from `low` to `high`; no sign, no blanks.
std::optional<int> Number(std::string_view text, int low, int high) {
    if (text.empty() || text.size() > 9) return std::nullopt;
    int value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || text[0] == '-' || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

std::optional<pc::MouseDriver::Button> ButtonNamed(std::string_view name) {
    if (name == "left") return pc::MouseDriver::kLeft;
    if (name == "right") return pc::MouseDriver::kRight;
    if (name == "middle") return pc::MouseDriver::kMiddle;
    return std::nullopt;
}

// Parses one non-blank, non-comment line; returns the error message when it is not a command.
std::variant<Command, std::string> ParseLine(const std::vector<std::string_view>& words) {
    const CommandInfo* info = nullptr;
    for (const CommandInfo& candidate : kCommands) {
        if (candidate.name == words[0]) info = &candidate;
    }
    if (info == nullptr) return "unknown command '" + Printable(words[0]) + "'";

    Command command;
    command.kind = info->kind;
    const std::string name(info->name);
    const size_t args = words.size() - 1;
    switch (info->kind) {
        case CommandKind::Key: {
            if (args != 1) return "key takes one key: a printable character or a key name";
            const std::optional<uint16_t> key = ScriptKey(words[1]);
            if (!key) {
                return "unknown key '" + Printable(words[1]) +
                       "' (a printable character or one of " + std::string(KeyNames()) + ")";
            }
            command.key = *key;
            break;
        }
        case CommandKind::Mouse: {
            const std::string usage =
                "mouse takes X Y, whole numbers from 0 to " + std::to_string(kMaxMouseCoordinate);
            if (args != 2) return usage;
            const std::optional<int> x = Number(words[1], 0, kMaxMouseCoordinate);
            const std::optional<int> y = Number(words[2], 0, kMaxMouseCoordinate);
            if (!x || !y) return usage;
            command.x = *x;
            command.y = *y;
            break;
        }
        case CommandKind::Cell: {
            const std::string usage =
                "cell takes ROW COL, a row from 1 to 25 and a column from 1 to 80";
            if (args != 2) return usage;
            const std::optional<int> row = Number(words[1], 1, 25);
            const std::optional<int> col = Number(words[2], 1, 80);
            if (!row || !col) return usage;
            command.row = *row;
            command.col = *col;
            break;
        }
        case CommandKind::Press:
        case CommandKind::Release: {
            const std::string usage = name + " takes one button: left, right or middle";
            if (args != 1) return usage;
            const std::optional<pc::MouseDriver::Button> button = ButtonNamed(words[1]);
            if (!button) return usage;
            command.button = *button;
            break;
        }
        case CommandKind::Wait:
            if (args != 0) return std::string("wait takes nothing");
            break;
        case CommandKind::Screenshot:
        case CommandKind::Text:
        case CommandKind::Attrs:
        case CommandKind::State:
            if (args != 1) return name + " takes one file name (without blanks)";
            command.path = std::string(words[1]);
            break;
    }
    return command;
}

}  // namespace

std::variant<std::vector<Command>, ScriptError> ParseScript(std::string_view text) {
    std::vector<Command> commands;
    int line_number = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++line_number;

        if (line.find('\0') != std::string_view::npos) {
            return ScriptError{line_number, "a NUL byte in the line"};
        }
        const std::vector<std::string_view> words = Words(line);
        if (words.empty() || words[0].front() == '#') continue;
        auto parsed = ParseLine(words);
        if (auto* message = std::get_if<std::string>(&parsed)) {
            return ScriptError{line_number, std::move(*message)};
        }
        Command command = std::get<Command>(std::move(parsed));
        command.line = line_number;
        commands.push_back(std::move(command));
    }
    return commands;
}

bool IsInput(CommandKind kind) {
    return kind == CommandKind::Key || kind == CommandKind::Mouse || kind == CommandKind::Cell ||
           kind == CommandKind::Press || kind == CommandKind::Release;
}

bool IsDump(CommandKind kind) {
    return kind == CommandKind::Screenshot || kind == CommandKind::Text ||
           kind == CommandKind::Attrs || kind == CommandKind::State;
}

std::string_view CommandName(CommandKind kind) {
    for (const CommandInfo& info : kCommands) {
        if (info.kind == kind) return info.name;
    }
    return "?";
}

}  // namespace front
