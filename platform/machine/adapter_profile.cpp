#include "platform/machine/adapter_profile.h"

#include <array>
#include <utility>

namespace pc {

namespace {

constexpr std::array<std::pair<AdapterProfile, std::string_view>, 8> kProfiles{{
    {AdapterProfile::Vga, "vga"},
    {AdapterProfile::VgaMono, "vga-mono"},
    {AdapterProfile::Ega, "ega"},
    {AdapterProfile::EgaMono, "ega-mono"},
    {AdapterProfile::Mcga, "mcga"},
    {AdapterProfile::Cga, "cga"},
    {AdapterProfile::Hercules, "hercules"},
    {AdapterProfile::Mda, "mda"},
}};

}  // namespace

std::optional<AdapterProfile> ParseAdapterProfile(std::string_view name) {
    for (const auto& [profile, profile_name] : kProfiles) {
        if (profile_name == name) return profile;
    }
    return std::nullopt;
}

std::string_view AdapterProfileName(AdapterProfile profile) {
    for (const auto& [candidate, name] : kProfiles) {
        if (candidate == profile) return name;
    }
    return "?";
}

std::string_view AdapterProfileNames() {
    return "vga, vga-mono, ega, ega-mono, mcga, cga, hercules, mda";
}

bool IsMonochrome(AdapterProfile profile) {
    return profile == AdapterProfile::VgaMono || profile == AdapterProfile::EgaMono ||
           profile == AdapterProfile::Hercules || profile == AdapterProfile::Mda;
}

bool IsEgaClass(AdapterProfile profile) {
    return profile == AdapterProfile::Vga || profile == AdapterProfile::VgaMono ||
           profile == AdapterProfile::Ega || profile == AdapterProfile::EgaMono;
}

bool IsVgaClass(AdapterProfile profile) {
    return profile == AdapterProfile::Vga || profile == AdapterProfile::VgaMono;
}

}  // namespace pc
