/*
 * Keeps the mouse position and the mask of held buttons as the host side reports them, for the
 * header's accessors; positions are stored without clamping.
 */
#include "platform/mouse_driver.h"

#include "platform/machine.h"

namespace pc {

void MouseDriver::Reset() { *this = MouseDriver{}; }

void MouseDriver::Interrupt(Machine&, Registers&) {}

void MouseDriver::MoveTo(Machine&, int x, int y) {
    x_ = x;
    y_ = y;
}

void MouseDriver::SetButton(Button button, bool held) {
    // kMiddle is 2, so its bit is 4.
    const uint16_t bit = static_cast<uint16_t>(1u << button);
    buttons_ = static_cast<uint16_t>(held ? (buttons_ | bit) : (buttons_ & ~bit));
}

std::optional<MouseDriver::TextCursor> MouseDriver::text_cursor(const Machine&) const {
    return std::nullopt;
}

}  // namespace pc
