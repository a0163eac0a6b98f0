// Turns the adapter's state into a picture: text modes from video memory and the character
// generator as loaded, mode 10h from the four planes, with the mouse's software text cursor.
#pragma once

#include <array>
#include <cstdint>

#include "platform/host/frame.h"
#include "platform/host/screen.h"

namespace pc {

class Machine;

struct BlinkPhase {
    bool cursor_lit = true;     // hardware cursor: 8 frames lit, 8 dark
    bool blink_visible = true;  // attribute bit 7: 16 frames shown, 16 hidden
    // The phases of frame number `frame`, counted from power-on.
    static BlinkPhase AtFrame(uint64_t frame) { return {frame % 16 < 8, frame % 32 < 16}; }
};

// The colours of a text attribute, before blinking: indices into the 16 colours.
struct AttributeColours {
    int fg;
    int bg;
    bool underline;
};
// Colour attributes: bits 0-3 the foreground, 4-6 the background (bit 7 blinks). Monochrome
// (mode 7): black, normal, bright, reverse and underline.
// Inline: the text scanout decodes every cell with it.
inline AttributeColours DecodeAttribute(uint8_t attribute, bool monochrome) {
    if (!monochrome) return {attribute & 0x0F, (attribute >> 4) & 0x07, false};
    // Monochrome: the display knows black, normal, bright, reverse and underline.
    const int bright = attribute & 0x08 ? 15 : 7;
    switch (attribute & 0x77) {
        case 0x00:
            return {0, 0, false};  // 00h, 08h, 80h, 88h: nothing shows
        case 0x70:
            return {0, 7, false};  // reverse
        default:
            return {bright, 0, (attribute & 0x07) == 0x01};
    }
}

// Resizes `frame` to the mode's picture and fills it, in the colours the profile's display shows:
// a VGA with a monochrome display sums the colours to grey, the monochrome text displays glow in
// the machine's phosphor colour.
void Scanout(const Machine& machine, Frame& frame, BlinkPhase phase = {});
// Redraws only `cells` of a frame that already holds the mode's picture (a whole scanout where
// the frame's size is not the mode's): what a front-end that shows only what changed asks for.
void Scanout(const Machine& machine, Frame& frame, BlinkPhase phase, const CellRect& cells);

// The picture in bands, for a writer that never holds the whole frame: band `row` is the lines
// of cell row `row` (a planar picture's last band may be cut short), scanned out into `band`,
// resized to the picture's width and the band's lines. Bands [0, BandCount) cover the picture.
int BandCount(const Machine& machine);
void ScanoutBand(const Machine& machine, Frame& band, BlinkPhase phase, int row);

// The sixteen colours as the machine's display shows them: what the scanout draws with, for a
// front-end that shows the screen's colours another way.
const std::array<uint32_t, 16>& DisplayColours(const Machine& machine);

// The grey a VGA's BIOS sums a colour to, as an 8-bit level: 30 % red, 59 % green, 11 % blue of
// the DAC's 6-bit values, the sum a 6-bit value again.
int GreyLevel(uint32_t pixel);

}  // namespace pc
