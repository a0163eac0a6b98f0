// What the machine's text screen looks like as terminal cells, and where a terminal cell lies
// in the mouse driver's coordinates.
#pragma once

#include "frontend/terminal/lookalike.h"
#include "frontend/terminal/painter.h"

namespace pc {
class MachineHandle;
}

namespace front::term {

// The 80x25 text screen as the screen shows it: each code as its code page 437 character, or as
// its look-alike from `lookalikes` when the program loaded a shape of its own for it; the mouse
// cursor drawn at its cell with the driver's masks; the text cursor where the adapter shows it.
void CaptureText(const pc::MachineHandle& machine, TextPicture& picture,
                 Lookalikes lookalikes = Lookalikes::Quadrants);

}  // namespace front::term
