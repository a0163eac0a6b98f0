// The demo in the terminal it was started from: text screens as characters in their colours,
// the graphics screen as a picture, the terminal's keys and mouse as the PC's.
#pragma once

#include "frontend/common/options.h"
#include "platform/host/program.h"

namespace front {

// Runs the program in the terminal on standard input and output and gives the terminal back as
// it was. Returns the exit code: the program's own after it ended and a key was pressed,
// 128 + the signal's number for SIGINT, SIGTERM, SIGHUP or SIGQUIT and for a terminal that went
// away, 2 (with a one-line message on stderr) when standard input or output is no terminal.
int RunTerminal(const Options& options, pc::ProgramEntry entry);

}  // namespace front
