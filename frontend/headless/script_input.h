// Reading a script: from a file, a FIFO, a device or standard input, never without an end.
#pragma once

#include <chrono>
#include <string>

namespace front {

// Far more than any script needs: 4 MiB is some 200 000 lines.
constexpr size_t kMaxScriptBytes = size_t{4} << 20;

struct ScriptText {
    std::string text;
    std::string error;  // one line without the program name; empty when the text was read
};

// Reads the script `name` ("-": standard input). A FIFO or device that gives nothing for
// `timeout` (no writer) is an error, as is one that gives more than kMaxScriptBytes (/dev/zero);
// a terminal on standard input is waited for, as someone is typing there.
ScriptText ReadScriptText(const std::string& name, std::chrono::milliseconds timeout);

// How messages name the script: its file name, or "standard input".
std::string ScriptName(const std::string& name);

}  // namespace front
