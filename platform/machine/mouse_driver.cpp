/*
 * Answers the program's INT 33h calls and takes the host's mouse input, both working on the one
 * state_. Interrupt picks a handler by AX; the handlers take their arguments from the registers
 * and leave results there. Calls that set the position or a range clamp the position first and
 * only then move the hardware cursor. The software cursor is never stored: text_cursor works out
 * its cell from the state when asked.
 */
#include "platform/machine/mouse_driver.h"

#include <algorithm>

#include "platform/machine/machine.h"
#include "platform/seam/bios_data.h"

namespace pc {

namespace {

// HideCursor stops counting down here.
constexpr int kMinShowCounter = -32768;

// Holds at FFFFh, as a wrap to 0 would report no events after 65536 of them.
uint16_t Saturating(uint16_t count) {
    return count == 0xFFFF ? count : static_cast<uint16_t>(count + 1);
}
// Keeps the low 16 bits, so a negative coordinate goes out in two's complement: -1 becomes FFFFh.
uint16_t Word(int value) {
    return static_cast<uint16_t>(value);
}

}  // namespace

// Takes the defaults of State without looking at the screen and forgets held buttons, unlike
// ResetDriver.
void MouseDriver::Reset() {
    state_ = State{};
}

void MouseDriver::Interrupt(Machine& machine, Registers& regs) {
    // clang-format off
    switch (regs.ax) {
        case 0x00: ResetAndStatus(machine, regs); break;
        case 0x01: ShowCursor(machine); break;
        case 0x02: HideCursor(); break;
        case 0x03: PositionAndButtons(machine, regs); break;
        case 0x04: SetPosition(machine, regs); break;
        case 0x05: ButtonData(machine, regs, state_.presses); break;
        case 0x06: ButtonData(machine, regs, state_.releases); break;
        // The bounds go by reference, so one handler serves both axes.
        case 0x07: SetRange(machine, state_.min_x, state_.max_x, regs); break;
        case 0x08: SetRange(machine, state_.min_y, state_.max_y, regs); break;
        case 0x0A: SetTextCursor(machine, regs); break;
        case 0x0F: SetRatio(regs); break;
        case 0x13: SetDoubleSpeedThreshold(regs); break;
        case 0x1D: state_.page = regs.bx; break;  // set display page
        case 0x1E: regs.bx = state_.page; break;  // get display page
        case 0x21: ResetAndStatus(machine, regs); break;  // software reset
        default: machine.unserved().Note(kMouseInterrupt, UnservedCalls::Selector::kAx, regs); break;
    }
    // clang-format on
}

// AX FFFFh: a driver is there; BX the buttons.
void MouseDriver::ResetAndStatus(Machine& machine, Registers& regs) {
    ResetDriver(machine);
    regs.ax = 0xFFFF;
    regs.bx = kReportedButtons;
}

void MouseDriver::ShowCursor(Machine& machine) {
    // The counter never passes 0, so extra shows are not saved up, but each hide needs its own
    // show: from -2, the first call gives -1, still hidden, and the second gives 0, visible.
    if (state_.show_counter < 0) ++state_.show_counter;
    PlaceHardwareCursor(machine);
}

void MouseDriver::HideCursor() {
    if (state_.show_counter > kMinShowCounter) --state_.show_counter;
}

// BX the buttons held, CX, DX the position.
void MouseDriver::PositionAndButtons(Machine& machine, Registers& regs) {
    // Polls before reading the state, so that input arriving during the poll is in the answer.
    machine.Poll();
    regs.bx = state_.buttons;
    regs.cx = Word(state_.x);
    regs.dx = Word(state_.y);
}

// CX, DX the new position.
void MouseDriver::SetPosition(Machine& machine, Registers& regs) {
    // Read as signed: FFFFh is -1 and clamps to the low end of the range, not the high one.
    state_.x = static_cast<int16_t>(regs.cx);
    state_.y = static_cast<int16_t>(regs.dx);
    Clamp();
    PlaceHardwareCursor(machine);
}

// BX the button: AX the buttons held, BX its count since the last call, CX, DX where the last
// one counted happened. The count starts again.
void MouseDriver::ButtonData(Machine& machine, Registers& regs,
                             std::array<ButtonCounter, kButtons>& counters) {
    machine.Poll();
    // BX carries the button number in and the count out, so it is saved before being overwritten.
    const uint16_t which = regs.bx;
    regs.ax = state_.buttons;
    // An unknown button still gets the held buttons in AX, with zeros elsewhere.
    if (which >= kButtons) {
        regs.bx = regs.cx = regs.dx = 0;
        return;
    }
    ButtonCounter& counter = counters[which];
    regs.bx = counter.count;
    regs.cx = Word(counter.x);
    regs.dx = Word(counter.y);
    // Only the count restarts; a second call with no new event returns 0 and the same position.
    counter.count = 0;
}

// CX, DX the two ends of the range, in either order.
void MouseDriver::SetRange(Machine& machine, int& low, int& high, const Registers& regs) {
    const auto a = static_cast<int16_t>(regs.cx), b = static_cast<int16_t>(regs.dx);
    // Sorted because std::clamp needs low <= high: CX 600 and DX 40 give 40 to 600.
    low = std::min<int>(a, b);
    high = std::max<int>(a, b);
    Clamp();
    PlaceHardwareCursor(machine);
}

// BX 0: the software cursor with screen mask CX and cursor mask DX; BX 1: the hardware cursor
// with scan lines CX to DX.
void MouseDriver::SetTextCursor(Machine& machine, Registers& regs) {
    // Other values of BX change nothing. Choosing the software cursor leaves the CRTC's cursor
    // registers as they are.
    if (regs.bx == 0) {
        state_.hardware_cursor = false;
        state_.screen_mask = regs.cx;
        state_.cursor_mask = regs.dx;
    } else if (regs.bx == 1) {
        state_.hardware_cursor = true;
        VideoAdapter& adapter = machine.adapter();
        adapter.crtc.cursor_start =
            static_cast<uint8_t>(regs.cx & VideoAdapter::Crtc::kCursorLineBits);
        adapter.crtc.cursor_end =
            static_cast<uint8_t>(regs.dx & VideoAdapter::Crtc::kCursorLineBits);
        PlaceHardwareCursor(machine);
    }
}

// CX, DX mickeys per 8 pixels, across and down.
void MouseDriver::SetRatio(Registers& regs) {
    state_.horizontal_ratio = regs.cx;
    state_.vertical_ratio = regs.dx;
}

// DX mickeys per second; 0 asks for the default.
void MouseDriver::SetDoubleSpeedThreshold(Registers& regs) {
    state_.double_speed_threshold = regs.dx == 0 ? 64 : regs.dx;
}

// The adapter must already hold the new mode. Ranges set by the program are replaced, and the
// position moves only if it falls outside the new ones.
void MouseDriver::OnModeSet(Machine& machine) {
    const ScreenGeometry& screen = machine.adapter().mode.geometry;
    state_.min_x = 0;
    state_.max_x = screen.mouse_width - 1;
    state_.min_y = 0;
    state_.max_y = screen.mouse_height - 1;
    Clamp();
}

void MouseDriver::ResetDriver(Machine& machine) {
    // Held buttons survive the reset: SetButton ignores a change to the state already recorded, so
    // clearing them would lose the coming release.
    const uint16_t held = state_.buttons;
    state_ = State{};
    state_.buttons = held;
    const ScreenGeometry& screen = machine.adapter().mode.geometry;
    state_.max_x = screen.mouse_width - 1;
    state_.max_y = screen.mouse_height - 1;
    // The centre of the virtual screen: 640 by 200 gives 320, 100.
    state_.x = screen.mouse_width / 2;
    state_.y = screen.mouse_height / 2;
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
    const auto index = static_cast<size_t>(button);
    if (index >= kButtons) return;
    const uint16_t bit = static_cast<uint16_t>(1u << index);
    const bool was_held = (state_.buttons & bit) != 0;
    // A repeated press or release is not an event and must not raise the count.
    if (held == was_held) return;
    ButtonCounter& counter = held ? state_.presses[index] : state_.releases[index];
    counter.count = Saturating(counter.count);
    counter.x = state_.x;
    counter.y = state_.y;
    state_.buttons = static_cast<uint16_t>(held ? (state_.buttons | bit) : (state_.buttons & ~bit));
}

std::optional<MouseCell> MouseDriver::text_cursor(const Machine& machine) const {
    if (!visible() || state_.hardware_cursor) return std::nullopt;
    const ScreenGeometry& screen = machine.adapter().mode.geometry;
    // Negative positions are refused before dividing, since division truncates towards zero and -3
    // / 8 would land in cell 0.
    if (screen.graphics || state_.x < 0 || state_.y < 0) return std::nullopt;
    const int row = state_.y / screen.mouse_cell_height;
    const int col = state_.x / screen.mouse_cell_width;
    if (row >= screen.rows || col >= screen.columns) return std::nullopt;
    return MouseCell{row, col, state_.screen_mask, state_.cursor_mask};
}

// Does nothing while the cursor is hidden, so callers need not check. A position off the screen is
// held to the nearest edge cell, where text_cursor would show nothing.
void MouseDriver::PlaceHardwareCursor(Machine& machine) const {
    if (!state_.hardware_cursor || !visible()) return;
    const ScreenGeometry& screen = machine.adapter().mode.geometry;
    if (screen.graphics) return;
    const int row = std::clamp(state_.y / screen.mouse_cell_height, 0, screen.rows - 1);
    const int col = std::clamp(state_.x / screen.mouse_cell_width, 0, screen.columns - 1);
    VideoAdapter::Crtc& crtc = machine.adapter().crtc;
    // Counted in cells from the start of the display: with start 0 and 80 columns, row 12, column
    // 40 is 1000.
    crtc.cursor_location = Word(crtc.start_address + row * screen.columns + col);
}

}  // namespace pc
