// What a front-end chooses about the PC it runs: the adapter, the mouse driver, the glow of a
// monochrome display.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace pc {

// The display adapter that the machine reports to the program, chosen with --adapter.
enum class AdapterProfile { Vga, VgaMono, Ega, EgaMono, Mcga, Cga, Hercules, Mda };

std::optional<AdapterProfile> ParseAdapterProfile(std::string_view name);
std::string_view AdapterProfileName(AdapterProfile profile);
// The names accepted by ParseAdapterProfile, for messages: "vga, vga-mono, ...".
std::string_view AdapterProfileNames();

// The glow of a monochrome text display (EGA monochrome, MDA, Hercules).
enum class Phosphor : uint8_t { kWhite, kGreen, kAmber };
// Whether the profile's display is a monochrome text display, the one whose glow a Phosphor
// chooses, and the names of those profiles for messages: "ega-mono, mda, hercules".
bool GlowsInAPhosphor(AdapterProfile profile);
std::string_view PhosphorAdapterNames();
// Whether the profile's display shows colours (else greys or a phosphor's levels).
bool HasColourDisplay(AdapterProfile profile);

struct MachineSettings {
    AdapterProfile adapter = AdapterProfile::Vga;
    bool mouse = true;  // false: no driver, INT 33h vector 0000:0000
    Phosphor phosphor = Phosphor::kWhite;
};

}  // namespace pc
