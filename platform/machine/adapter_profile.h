// The display adapter that the machine reports to the program, chosen with --adapter.
#pragma once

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

}  // namespace pc
