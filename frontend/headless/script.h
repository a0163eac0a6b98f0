// Headless scripts: one command a line, checked whole before anything runs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/host/machine_handle.h"

namespace front {

enum class CommandKind {
    // Input: takes effect at once.
    Key,      // key: the BIOS key word
    Mouse,    // x, y: driver pixels
    Cell,     // row, col: 1-based text cell
    Press,    // button
    Release,  // button
    // Lets the program run until it waits for input.
    Wait,
    // Dumps of the screen: path.
    Screenshot,
    Text,
    Attrs,
    State,
    // A GIF of the screen from here to the next stop: path. On the runner's frame clock what a
    // wait leaves on screen shows for kWaitFrames display frames, and nothing else takes time,
    // so the same script makes the same file.
    Record,
    Stop,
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

std::variant<std::vector<Command>, ScriptError> ParseScript(std::string_view text);

bool IsInput(CommandKind kind);
bool IsDump(CommandKind kind);
// Record and stop: like dumps, they also act once the program has ended.
bool IsRecording(CommandKind kind);
// The name of the command that makes `kind`, as written in scripts.
std::string_view CommandName(CommandKind kind);

}  // namespace front
