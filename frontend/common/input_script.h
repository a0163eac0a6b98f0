// A session's input as a headless script gives it: what the host recorded, what a live switch
// of the adapter and --start-at replay, and the script written for it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/machine_handle.h"

namespace front {

// One step of the input, as one script command gives it.
struct InputStep {
    enum class Kind { Wait, Key, Mouse, Press, Release };
    Kind kind = Kind::Wait;
    uint16_t key = 0;  // Key: the BIOS word
    int x = 0, y = 0;  // Mouse: driver pixels
    pc::MouseButton button = pc::MouseButton::kLeft;
};

// The script of `steps`: the comment lines of `header` (each line gets its "# "), then one
// command a line; a press and its release with the waits after each are one `click`. A key no
// `key` command names is written as the key of its character, after a comment that says so.
std::string ScriptFor(std::string_view header, const std::vector<InputStep>& steps);

// The --mono-colour of `settings` where its display glows in one and it is not the default
// white; "" otherwise.
std::string_view PhosphorName(const pc::MachineSettings& settings);

// The options that make the machine `settings` on the command line ("--adapter ega
// --mono-colour amber --no-mouse"), for the header of a script written for it.
std::string MachineArguments(const pc::MachineSettings& settings);

}  // namespace front
