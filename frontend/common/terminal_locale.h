// Whether the locale lets the terminal view draw: its pictures are UTF-8 characters.
#pragma once

#include <string>

namespace front {

// "" when the locale the environment names (LC_ALL, LC_CTYPE, LANG) has the character set
// UTF-8; else a one-line message that says why not and how to start glyphdemo so that it has.
// Leaves the process's locale as it was ("C").
std::string TerminalLocaleProblem();

}  // namespace front
