// The display adapter that the machine reports to the program, chosen with --adapter.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace pc {

enum class AdapterProfile { Vga, VgaMono, Ega, EgaMono, Mcga, Cga, Hercules, Mda };

std::optional<AdapterProfile> ParseAdapterProfile(std::string_view name);
std::string_view AdapterProfileName(AdapterProfile profile);
// The names accepted by ParseAdapterProfile, for messages: "vga, vga-mono, ...".
std::string_view AdapterProfileNames();

// A monochrome profile has its CRT controller at 3B4h and its text at B000h.
bool IsMonochrome(AdapterProfile profile);
// An EGA-class profile (EGA or VGA, colour or mono) has the sequencer, the graphics controller,
// the planes of mode 10h and a video BIOS that answers the EGA information call.
bool IsEgaClass(AdapterProfile profile);
bool IsVgaClass(AdapterProfile profile);
// Whether the profile's BIOS keeps the rows and character height at 0484h/0485h and answers
// the character generator calls of AH=11h.
bool HasFontServices(AdapterProfile profile);
// The switch settings that an EGA-class BIOS reports (AH=12h BL=10h, CL; BIOS data 0488h).
uint8_t EgaSwitches(AdapterProfile profile);
// The active display's code that AX=1A00h reports in BL (08h VGA with an analog colour display,
// 07h VGA with an analog monochrome one, 0Ch MCGA with an analog colour one); 0 for a BIOS
// without the call.
uint8_t DisplayCombinationCode(AdapterProfile profile);

}  // namespace pc
