// Text descriptions of the screen: the characters, the attributes and the machine's state.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pc {
class MachineHandle;
}

namespace front {

constexpr int kDumpColumns = 80;
constexpr int kDumpRows = 25;

// A character code as the code page 437 picture in UTF-8; 0 and 32 give a blank.
std::string_view Cp437ToUtf8(uint8_t code);

// 25 lines of 80 characters, each ending in LF. Video memory only: no mouse cursor. A graphics
// mode holds no text and gives blanks.
std::string TextDump(const pc::MachineHandle& machine);
// 25 lines of 80 two-digit upper-case hex attributes, each ending in LF (00 in graphics modes).
std::string AttrsDump(const pc::MachineHandle& machine);

struct ProgramStatus {
    bool ended = false;
    std::optional<int> exit_code;
};
// One JSON object on one line, ending in LF.
std::string StateDump(const pc::MachineHandle& machine, const ProgramStatus& status);

}  // namespace front
