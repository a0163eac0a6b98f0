// Turns the adapter's state into a picture: text modes from video memory and the character
// generator as loaded, mode 10h from the four planes, with the mouse's software text cursor.
#pragma once

#include "platform/host/frame.h"

namespace pc {

class Machine;

struct BlinkPhase {
    bool cursor_lit = true;     // hardware cursor: 8 frames lit, 8 dark
    bool blink_visible = true;  // attribute bit 7: 16 frames shown, 16 hidden
    // The phases of frame number `frame`, counted from power-on.
    static BlinkPhase AtFrame(uint64_t frame) { return {frame % 16 < 8, frame % 32 < 16}; }
};

// Resizes `frame` to the mode's picture and fills it.
void Scanout(const Machine& machine, Frame& frame, BlinkPhase phase = {});

}  // namespace pc
