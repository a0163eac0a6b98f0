/*
 * Looks up the adapter profiles by name and by value in the table that the header defines, and
 * checks at compile time that the table's rows follow the enumeration.
 */
#include "platform/machine/adapter_profile.h"

#include <string>

namespace pc {

namespace {

// TraitsOf indexes the table by enumerator value, so a row out of place would give a profile
// another one's traits.
constexpr bool InEnumOrder() {
    for (std::size_t i = 0; i < std::size(kAdapterProfiles); ++i) {
        if (static_cast<std::size_t>(kAdapterProfiles[i].profile) != i) return false;
    }
    return true;
}
static_assert(InEnumOrder() && std::size(kAdapterProfiles) == 8, "one row a profile, in order");

}  // namespace

std::optional<AdapterProfile> ParseAdapterProfile(std::string_view name) {
    for (const AdapterTraits& traits : kAdapterProfiles) {
        if (traits.name == name) return traits.profile;
    }
    return std::nullopt;
}

std::string_view AdapterProfileName(AdapterProfile profile) {
    return TraitsOf(profile).name;
}

std::string_view AdapterProfileNames() {
    // Built on the first call and kept, because the returned view points into this string.
    static const std::string names = [] {
        std::string joined;
        for (const AdapterTraits& traits : kAdapterProfiles) {
            if (!joined.empty()) joined += ", ";
            joined += traits.name;
        }
        return joined;
    }();
    return names;
}

}  // namespace pc
