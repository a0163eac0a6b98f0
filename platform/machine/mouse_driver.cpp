#include "platform/machine/mouse_driver.h"

#include <algorithm>

#include "platform/host/screen.h"
#include "platform/machine/machine.h"

namespace pc {

namespace {

constexpr int kMinShowCounter = -32768;

uint16_t Saturating(uint16_t count) {
    return count == 0xFFFF ? count : static_cast<uint16_t>(count + 1);
}
uint16_t Word(int value) {
    return static_cast<uint16_t>(value);
}

}  // namespace

void MouseDriver::Reset() {
    state_ = State{};
}

void MouseDriver::Interrupt(Machine& machine, Registers& regs) {
    State& s = state_;
    switch (regs.ax) {
        case 0x00:  // reset and status
        case 0x21:  // software reset
            ResetDriver(machine);
            regs.ax = 0xFFFF;
            regs.bx = kReportedButtons;
            break;
        case 0x01:  // show cursor
            if (s.show_counter < 0) ++s.show_counter;
            PlaceHardwareCursor(machine);
            break;
        case 0x02:  // hide cursor
            if (s.show_counter > kMinShowCounter) --s.show_counter;
            break;
        case 0x03:  // position and button status
            machine.Poll();
            regs.bx = s.buttons;
            regs.cx = Word(s.x);
            regs.dx = Word(s.y);
            break;
        case 0x04:  // set position
            s.x = static_cast<int16_t>(regs.cx);
            s.y = static_cast<int16_t>(regs.dx);
            Clamp();
            PlaceHardwareCursor(machine);
            break;
        case 0x05:    // button press data
        case 0x06: {  // button release data
            machine.Poll();
            const uint16_t which = regs.bx;
            if (which >= kButtons) {
                regs.ax = s.buttons;
                regs.bx = regs.cx = regs.dx = 0;
                break;
            }
            std::array<ButtonCounter, kButtons>& counters =
                regs.ax == 0x05 ? s.presses : s.releases;
            ButtonCounter& counter = counters[which];
            regs.ax = s.buttons;
            regs.bx = counter.count;
            regs.cx = Word(counter.x);
            regs.dx = Word(counter.y);
            counter.count = 0;
            break;
        }
        case 0x07:  // horizontal range
            SetRange(s.min_x, s.max_x, static_cast<int16_t>(regs.cx),
                     static_cast<int16_t>(regs.dx));
            PlaceHardwareCursor(machine);
            break;
        case 0x08:  // vertical range
            SetRange(s.min_y, s.max_y, static_cast<int16_t>(regs.cx),
                     static_cast<int16_t>(regs.dx));
            PlaceHardwareCursor(machine);
            break;
        case 0x0A:  // text cursor
            if (regs.bx == 0) {
                s.hardware_cursor = false;
                s.screen_mask = regs.cx;
                s.cursor_mask = regs.dx;
            } else if (regs.bx == 1) {
                s.hardware_cursor = true;
                VideoAdapter& adapter = machine.adapter();
                adapter.crtc.cursor_start = static_cast<uint8_t>(regs.cx & 0x1F);
                adapter.crtc.cursor_end = static_cast<uint8_t>(regs.dx & 0x1F);
                PlaceHardwareCursor(machine);
            }
            break;
        case 0x0F:  // mickey to pixel ratio
            s.horizontal_ratio = regs.cx;
            s.vertical_ratio = regs.dx;
            break;
        case 0x13:  // double-speed threshold; 0 asks for the default
            s.double_speed_threshold = regs.dx == 0 ? 64 : regs.dx;
            break;
        case 0x1D:  // set display page
            s.page = regs.bx;
            break;
        case 0x1E:  // get display page
            regs.bx = s.page;
            break;
        default:  // not provided: registers unchanged
            break;
    }
}

void MouseDriver::OnModeSet(Machine& machine) {
    const ScreenGeometry screen = ScreenGeometryOf(machine);
    state_.min_x = 0;
    state_.max_x = screen.mouse_width - 1;
    state_.min_y = 0;
    state_.max_y = screen.mouse_height - 1;
    Clamp();
}

void MouseDriver::ResetDriver(Machine& machine) {
    const uint16_t held = state_.buttons;
    state_ = State{};
    state_.buttons = held;
    const ScreenGeometry screen = ScreenGeometryOf(machine);
    state_.max_x = screen.mouse_width - 1;
    state_.max_y = screen.mouse_height - 1;
    state_.x = screen.mouse_width / 2;
    state_.y = screen.mouse_height / 2;
}

void MouseDriver::SetRange(int& low, int& high, int16_t a, int16_t b) {
    low = std::min<int>(a, b);
    high = std::max<int>(a, b);
    Clamp();
}

void MouseDriver::Clamp() {
    state_.x = std::clamp(state_.x, state_.min_x, state_.max_x);
    state_.y = std::clamp(state_.y, state_.min_y, state_.max_y);
}

void MouseDriver::MoveTo(Machine& machine, int x, int y) {
    state_.x = x;
    state_.y = y;
    Clamp();
    PlaceHardwareCursor(machine);
}

void MouseDriver::SetButton(Button button, bool held) {
    if (button < 0 || button >= kButtons) return;
    const uint16_t bit = static_cast<uint16_t>(1u << button);
    const bool was_held = (state_.buttons & bit) != 0;
    if (held == was_held) return;
    ButtonCounter& counter = held ? state_.presses[button] : state_.releases[button];
    counter.count = Saturating(counter.count);
    counter.x = state_.x;
    counter.y = state_.y;
    state_.buttons = static_cast<uint16_t>(held ? (state_.buttons | bit) : (state_.buttons & ~bit));
}

std::optional<MouseDriver::TextCursor> MouseDriver::text_cursor(const Machine& machine) const {
    if (!visible() || state_.hardware_cursor) return std::nullopt;
    const ScreenGeometry screen = ScreenGeometryOf(machine);
    if (screen.graphics || state_.x < 0 || state_.y < 0) return std::nullopt;
    const int row = state_.y / screen.mouse_cell_height;
    const int col = state_.x / screen.mouse_cell_width;
    if (row >= screen.rows || col >= screen.columns) return std::nullopt;
    return TextCursor{row, col, state_.screen_mask, state_.cursor_mask};
}

void MouseDriver::PlaceHardwareCursor(Machine& machine) const {
    if (!state_.hardware_cursor || !visible()) return;
    const ScreenGeometry screen = ScreenGeometryOf(machine);
    if (screen.graphics) return;
    const int row = std::clamp(state_.y / screen.mouse_cell_height, 0, screen.rows - 1);
    const int col = std::clamp(state_.x / screen.mouse_cell_width, 0, screen.columns - 1);
    machine.adapter().crtc.cursor_location = Word(row * screen.columns + col);
}

}  // namespace pc
