// The program's strings: counted byte strings in code page 437; every byte value may occur.
#pragma once

#include <cstdint>
#include <string>

namespace demo {

using String = std::string;

String CharString(int16_t code);
String RepeatChar(int16_t count, int16_t code);
String RepeatChar(int16_t count, const String& text);
String Spaces(int16_t count);
String LeftPart(const String& text, int16_t count);
String MidPart(const String& text, int16_t start, int16_t count);
void CopyPadded(const String& source, String& target);

// The program's data segment, where its linked tables and its strings lie.
uint16_t DataSegment();
// Where a string's bytes lie in the data segment: the string is bound there (DS:8000h, up to
// 8000h bytes) until the next StringAddress, and far reads and writes at that address reach its
// bytes. Once the string is resized or its storage moves, the address reaches machine memory
// again; the string must stay alive while the address is used.
uint16_t StringAddress(String& text);
// Where a table linked into the program lies in its data segment; the table is placed there
// (copied through the seam) the first time it is asked for in a run.
uint16_t LinkedTableOffset(const uint8_t* table, uint16_t size);

// Far memory as the program sees it: the bound string where it lies, the machine elsewhere.
uint8_t FarRead(uint16_t segment, uint16_t offset);
void FarWrite(uint16_t segment, uint16_t offset, uint8_t value);

// Back to the program's start-up state: no string bound, no table placed.
void ResetStrings();

}  // namespace demo
