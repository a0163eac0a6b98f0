// The demo driver: the sequence of screens and the services every section uses.
#pragma once

#include <cstdint>

#include "display/strings.h"

namespace demo {

struct DriverState {
    int16_t FgColor = 0;
    int16_t BgColor = 0;
    String PressKeyPrompt;
    int16_t AdapterCode = 0;
};
DriverState& Driver();

[[noreturn]] void DemoMain();
void NormalColors();
void ReverseColors();
void WaitKey();
void ShowStatus(const int16_t& Row, const int16_t& Column, const String& Text);
[[noreturn]] void ShowClosing();

// The program's entry point: its start-up state, then DemoMain.
void ProgramStart();
// Every module's state back to the program's start-up values.
void ResetProgramState();

}  // namespace demo
