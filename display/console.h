// Console services: text output, cursor, colours, screen modes, keys, program end, and the
// register record for raising software interrupts.
#pragma once

#include <cstdint>

#include "display/strings.h"

namespace demo {

// Ten 16-bit words in this order; DS or ES holding FFFFh means the program's own data segment.
struct RegisterRecord {
    uint16_t AX = 0, BX = 0, CX = 0, DX = 0, BP = 0, SI = 0, DI = 0, Flags = 0, DS = 0, ES = 0;
};

constexpr int16_t kTextScreen = 0;      // ScreenNumber of the 80x25 text screen
constexpr int16_t kGraphicsScreen = 9;  // ScreenNumber of the 640x350 16-colour screen

void PrintText(const String& text);
void PrintLine(const String& text);
void PrintNumber(int16_t value);
void Locate(int16_t row, int16_t column);
void Locate(int16_t row, int16_t column, int16_t cursor);
void SetColors(int16_t foreground, int16_t background);
void ClearScreen();
void SetScreenMode(int16_t screen);
void SetWidth(int16_t columns, int16_t rows);
String ReadKey();
[[noreturn]] void EndProgram();
void CallInterrupt(int16_t number, RegisterRecord& regs);

// The console's current TextAttribute (07h at start-up).
uint8_t TextAttribute();
void ResetConsole();

}  // namespace demo
