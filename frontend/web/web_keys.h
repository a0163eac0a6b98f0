// Keys of the page as the keyboard BIOS of a US keyboard gives them. The browser names keys by
// where they sit (KeyboardEvent.code, named after the US layout), as the BIOS's scan codes do,
// so a key types the same whatever layout the host has.
#pragma once

#include <optional>
#include <string_view>

#include "frontend/common/keys.h"

namespace front {

std::optional<PhysicalKey> PhysicalKeyForCode(std::string_view code);

}  // namespace front
