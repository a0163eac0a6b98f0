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

}  // namespace pc
