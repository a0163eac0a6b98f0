/*
 * Looks up adapter profiles by name, and their names and display kinds by profile, all from one
 * table of traits. The lists of names are joined from the same table, so they follow its order.
 */
#include "platform/machine/adapter_profile.h"

#include <string>

namespace pc {

namespace {

// TraitsOf indexes the table by the enum's value, so a row out of place would give a profile
// another one's traits.
constexpr bool InEnumOrder() {
    for (std::size_t i = 0; i < std::size(kAdapterProfiles); ++i) {
        if (static_cast<std::size_t>(kAdapterProfiles[i].profile) != i) return false;
    }
    return true;
}
static_assert(InEnumOrder() && std::size(kAdapterProfiles) == 8, "one row a profile, in order");

// The names of the profiles that `keep`, in table order: "vga, vga-mono, ...".
std::string JoinedNames(bool (*keep)(AdapterProfile)) {
    std::string joined;
    for (const AdapterTraits& traits : kAdapterProfiles) {
        if (!keep(traits.profile)) continue;
        if (!joined.empty()) joined += ", ";
        joined += traits.name;
    }
    return joined;
}

}  // namespace

std::optional<AdapterProfile> ParseAdapterProfile(std::string_view name) {
    for (const AdapterTraits& traits : kAdapterProfiles) {
        // The match is exact: "vga" is found, "VGA" is not.
        if (traits.name == name) return traits.profile;
    }
    return std::nullopt;
}

std::string_view AdapterProfileName(AdapterProfile profile) {
    return TraitsOf(profile).name;
}

bool GlowsInAPhosphor(AdapterProfile profile) {
    return TraitsOf(profile).display == Display::kPhosphor;
}

bool HasColourDisplay(AdapterProfile profile) {
    return TraitsOf(profile).display == Display::kColour;
}

std::string_view AdapterProfileNames() {
    static const std::string names = JoinedNames([](AdapterProfile) { return true; });
    return names;
}

std::string_view PhosphorAdapterNames() {
    // Gives "ega-mono, hercules, mda"; vga-mono is left out because its display is grey. Being
    // static, the string outlives the returned view.
    static const std::string names = JoinedNames(GlowsInAPhosphor);
    return names;
}

}  // namespace pc
