#include "platform/machine/adapter_profile.h"

#include <string>

namespace pc {

namespace {

struct Traits {
    AdapterProfile profile;
    std::string_view name;
    bool monochrome;
    bool ega_class;
    bool vga_class;
    bool font_services;
    uint8_t ega_switches;         // EGA class only: 09h a colour display, 0Bh a monochrome one
    uint8_t display_combination;  // 0: the BIOS has no display combination call
};

// In the order of AdapterProfile.
// clang-format off
constexpr Traits kProfiles[] = {
    // profile                  name        mono   EGA    VGA    fonts  switches  combination
    {AdapterProfile::Vga,      "vga",      false, true,  true,  true,  0x09,     0x08},
    {AdapterProfile::VgaMono,  "vga-mono", true,  true,  true,  true,  0x0B,     0x07},
    {AdapterProfile::Ega,      "ega",      false, true,  false, true,  0x09,     0x00},
    {AdapterProfile::EgaMono,  "ega-mono", true,  true,  false, true,  0x0B,     0x00},
    {AdapterProfile::Mcga,     "mcga",     false, false, false, true,  0x00,     0x0C},
    {AdapterProfile::Cga,      "cga",      false, false, false, false, 0x00,     0x00},
    {AdapterProfile::Hercules, "hercules", true,  false, false, false, 0x00,     0x00},
    {AdapterProfile::Mda,      "mda",      true,  false, false, false, 0x00,     0x00},
};
// clang-format on

constexpr bool InEnumOrder() {
    for (std::size_t i = 0; i < std::size(kProfiles); ++i) {
        if (static_cast<std::size_t>(kProfiles[i].profile) != i) return false;
    }
    return true;
}
static_assert(InEnumOrder() && std::size(kProfiles) == 8, "one row per profile, in enum order");

const Traits& TraitsOf(AdapterProfile profile) {
    return kProfiles[static_cast<std::size_t>(profile)];
}

}  // namespace

std::optional<AdapterProfile> ParseAdapterProfile(std::string_view name) {
    for (const Traits& traits : kProfiles) {
        if (traits.name == name) return traits.profile;
    }
    return std::nullopt;
}

std::string_view AdapterProfileName(AdapterProfile profile) {
    return TraitsOf(profile).name;
}

std::string_view AdapterProfileNames() {
    static const std::string names = [] {
        std::string joined;
        for (const Traits& traits : kProfiles) {
            if (!joined.empty()) joined += ", ";
            joined += traits.name;
        }
        return joined;
    }();
    return names;
}

bool IsMonochrome(AdapterProfile profile) {
    return TraitsOf(profile).monochrome;
}

bool IsEgaClass(AdapterProfile profile) {
    return TraitsOf(profile).ega_class;
}

bool IsVgaClass(AdapterProfile profile) {
    return TraitsOf(profile).vga_class;
}

bool HasFontServices(AdapterProfile profile) {
    return TraitsOf(profile).font_services;
}

uint8_t EgaSwitches(AdapterProfile profile) {
    return TraitsOf(profile).ega_switches;
}

uint8_t DisplayCombinationCode(AdapterProfile profile) {
    return TraitsOf(profile).display_combination;
}

}  // namespace pc
