// The program's icon, drawn from its own cursor glyphs: the arrow pointer and the hourglass side
// by side, in the yellow on blue of the mouse grid's cursor, as one 16x16 picture scaled up by
// whole pixels. The packages install it; the window shows it.
#pragma once

#include "platform/host/frame.h"

namespace front {

constexpr int kIconBase = 16;  // two 8-pixel cells, 16 scan lines

// The icon at `size` pixels square, a multiple of kIconBase.
pc::Frame ProgramIcon(int size);

}  // namespace front
