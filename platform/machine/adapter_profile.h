// The adapter profiles: every fact about the PC that a profile changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/host/machine_settings.h"

namespace pc {

// What the display attached makes of the adapter's colours.
enum class Display : uint8_t {
    kColour,    // shows them as they are
    kGrey,      // an analog monochrome display: each colour summed to its grey
    kPhosphor,  // a monochrome text display: glows in the machine's phosphor colour
};

// What the PC of each profile has, one row a profile in the order of AdapterProfile.
struct AdapterTraits {
    AdapterProfile profile;
    std::string_view name;
    // The CRT controller at 3B4h and the text at B000h.
    bool monochrome;
    // EGA or VGA: the sequencer, the graphics controller, the planes of mode 10h and a video
    // BIOS that answers the EGA information call.
    bool ega_class;
    bool vga_class;
    // The BIOS keeps the rows and character height at 0484h/0485h and answers the character
    // generator calls of AH=11h.
    bool font_services;
    // EGA class only: the switch settings that AH=12h BL=10h reports in CL (BIOS data 0488h),
    // 09h for a colour display, 0Bh for a monochrome one.
    uint8_t ega_switches;
    // The active display's code that AX=1A00h reports in BL (08h VGA with an analog colour
    // display, 07h VGA with an analog monochrome one, 0Ch MCGA with an analog colour one); 0 for
    // a BIOS without the call.
    uint8_t display_combination;
    Display display;
    // Bit 7 of the monochrome status port (3BAh) falls during vertical retrace, as a Hercules
    // card's does; on the others it reads as set.
    bool retrace_in_bit7;
};

// clang-format off
inline constexpr AdapterTraits kAdapterProfiles[] = {
    // profile                  name        mono   EGA    VGA    fonts  switches  combination
    //                                     display               bit 7 retrace
    {AdapterProfile::Vga,      "vga",      false, true,  true,  true,  0x09,     0x08,
                                           Display::kColour,     false},
    {AdapterProfile::VgaMono,  "vga-mono", true,  true,  true,  true,  0x0B,     0x07,
                                           Display::kGrey,       false},
    {AdapterProfile::Ega,      "ega",      false, true,  false, true,  0x09,     0x00,
                                           Display::kColour,     false},
    {AdapterProfile::EgaMono,  "ega-mono", true,  true,  false, true,  0x0B,     0x00,
                                           Display::kPhosphor,   false},
    {AdapterProfile::Mcga,     "mcga",     false, false, false, true,  0x00,     0x0C,
                                           Display::kColour,     false},
    {AdapterProfile::Cga,      "cga",      false, false, false, false, 0x00,     0x00,
                                           Display::kColour,     false},
    {AdapterProfile::Hercules, "hercules", true,  false, false, false, 0x00,     0x00,
                                           Display::kPhosphor,   true},
    {AdapterProfile::Mda,      "mda",      true,  false, false, false, 0x00,     0x00,
                                           Display::kPhosphor,   false},
};
// clang-format on

constexpr const AdapterTraits& TraitsOf(AdapterProfile profile) {
    return kAdapterProfiles[static_cast<std::size_t>(profile)];
}

constexpr bool IsMonochrome(AdapterProfile profile) {
    return TraitsOf(profile).monochrome;
}
constexpr bool IsEgaClass(AdapterProfile profile) {
    return TraitsOf(profile).ega_class;
}
constexpr bool IsVgaClass(AdapterProfile profile) {
    return TraitsOf(profile).vga_class;
}

}  // namespace pc
