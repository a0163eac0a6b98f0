// Headless scripts: one command a line, checked whole before anything runs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/host/machine_handle.h"

namespace front {

// When the runner executes a command.
enum class CommandClass {
    Input,      // takes effect at once; once the program has ended, ignored with a warning
    Wait,       // lets the program run until it waits for input
    Dump,       // writes what the screen shows to a file; acts on the final screen too
    Recording,  // record and stop; act on the final screen too
};

// What a command does; its name in scripts and its class stand in its row of the parser's table.
enum class CommandKind {
    Key,      // key: the BIOS key word
    Mouse,    // x, y: driver pixels
    Cell,     // row, col: 1-based text cell
    Press,    // button
    Release,  // button
    Wait,
    Screenshot,  // path, as for the other dumps
    Text,
    Attrs,
    State,
    Glyphs,   // path: the character generator's glyphs, in the format of its extension
    Inspect,  // row, col (1-based: a text cell, or a pixel's line and column), path: JSON
    // A GIF of the screen from here to the next stop: path. On the runner's frame clock what a
    // wait leaves on screen shows for kWaitFrames display frames, and nothing else takes time,
    // so the same script makes the same file.
    Record,
    Stop,  // the last kind: the table holds a row for each, in this order
};

constexpr int kWaitFrames = 10;

struct Command {
    CommandKind kind = CommandKind::Wait;
    int line = 0;  // 1-based line of the script
    uint16_t key = 0;
    int x = 0, y = 0;
    int row = 0, col = 0;
    pc::MouseButton button = pc::MouseButton::kLeft;
    std::string path;
};

struct ScriptError {
    int line = 0;
    std::string message;  // one line, without the line number
};

constexpr int kMaxMouseCoordinate = 32767;
// What one `type` may put into the keyboard buffer: all it holds.
constexpr size_t kMaxTypedKeys = pc::kKeyBufferKeys;

// Parses a script a line at a time, with the checks that span lines (a recording's stop).
class ScriptParser {
  public:
    // Appends the commands of the script's next line (without its '\n') to `out`; an error
    // names the line.
    std::optional<ScriptError> Parse(std::string_view line, std::vector<Command>& out);

  private:
    int line_number_ = 0;
    int recording_ = 0;  // the line of the record going on, or 0
};

std::variant<std::vector<Command>, ScriptError> ParseScript(std::string_view text);

CommandClass ClassOf(CommandKind kind);
bool IsInput(CommandKind kind);
bool IsDump(CommandKind kind);
bool IsRecording(CommandKind kind);
// The name of the command that makes `kind`, as written in scripts.
std::string_view CommandName(CommandKind kind);

}  // namespace front
