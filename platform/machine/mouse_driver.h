// INT 33h: the mouse driver, with its software text cursor drawn at scanout.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "platform/host/machine_handle.h"
#include "platform/seam/registers.h"

namespace pc {

class Machine;

class MouseDriver {
  public:
    // The contract's buttons, by the driver's names; a button's number is its bit in BX.
    using Button = MouseButton;
    static constexpr Button kLeft = MouseButton::kLeft;
    static constexpr Button kRight = MouseButton::kRight;
    static constexpr Button kMiddle = MouseButton::kMiddle;
    static constexpr int kButtons = 3;
    // What function 0 reports in BX.
    static constexpr uint16_t kReportedButtons = 3;

    static constexpr uint16_t kDefaultScreenMask = 0x77FF;
    static constexpr uint16_t kDefaultCursorMask = 0x7700;

    // Power-on: the driver is loaded and has been reset for the 80x25 text mode.
    void Reset();
    void Interrupt(Machine& machine, Registers& regs);
    // Function `ax` only reads the driver's state (the position, the buttons, their counts, the
    // page): nothing that shows changes.
    static constexpr bool Reads(uint16_t ax) {
        return ax == 0x03 || ax == 0x05 || ax == 0x06 || ax == 0x1E;
    }
    // For the video BIOS after a mode set: the ranges follow the new virtual screen, as a
    // driver that watches INT 10h does. The show counter and the masks stay.
    void OnModeSet(Machine& machine);

    // Host side: the front-ends move the mouse (driver pixels of the current mode) and press
    // and release its buttons. A move is held inside the ranges. Button changes show nothing by
    // themselves, so SetButton needs no machine; the program reacts when it next polls.
    void MoveTo(Machine& machine, int x, int y);
    void SetButton(Button button, bool held);

    int x() const { return state_.x; }
    int y() const { return state_.y; }
    uint16_t buttons() const { return state_.buttons; }
    bool visible() const { return state_.show_counter == 0; }
    int show_counter() const { return state_.show_counter; }
    uint16_t screen_mask() const { return state_.screen_mask; }
    uint16_t cursor_mask() const { return state_.cursor_mask; }
    bool hardware_cursor() const { return state_.hardware_cursor; }
    int min_x() const { return state_.min_x; }
    int max_x() const { return state_.max_x; }
    int min_y() const { return state_.min_y; }
    int max_y() const { return state_.max_y; }
    uint16_t horizontal_ratio() const { return state_.horizontal_ratio; }
    uint16_t vertical_ratio() const { return state_.vertical_ratio; }
    uint16_t double_speed_threshold() const { return state_.double_speed_threshold; }
    uint16_t page() const { return state_.page; }

    // The cell that the software text cursor covers in a text mode, when shown. Nothing in
    // graphics modes, with the hardware cursor selected, or when the ranges let the mouse
    // leave the screen.
    std::optional<MouseCell> text_cursor(const Machine& machine) const;

  private:
    struct ButtonCounter {
        uint16_t count = 0;
        int x = 0, y = 0;  // position of the last event counted
    };
    struct State {
        int x = 320, y = 100;
        uint16_t buttons = 0;
        int show_counter = -1;
        uint16_t screen_mask = kDefaultScreenMask;
        uint16_t cursor_mask = kDefaultCursorMask;
        bool hardware_cursor = false;
        int min_x = 0, max_x = 639, min_y = 0, max_y = 199;
        std::array<ButtonCounter, kButtons> presses{};
        std::array<ButtonCounter, kButtons> releases{};
        uint16_t horizontal_ratio = 8;  // mickeys per 8 pixels
        uint16_t vertical_ratio = 16;
        uint16_t double_speed_threshold = 64;  // mickeys per second
        uint16_t page = 0;
    };

    // The driver's functions (AX), as Interrupt dispatches them.
    void ResetAndStatus(Machine& machine, Registers& regs);      // 00h, 21h
    void ShowCursor(Machine& machine);                           // 01h
    void HideCursor();                                           // 02h
    void PositionAndButtons(Machine& machine, Registers& regs);  // 03h
    void SetPosition(Machine& machine, Registers& regs);         // 04h
    void ButtonData(Machine& machine, Registers& regs,
                    std::array<ButtonCounter, kButtons>& counters);               // 05h, 06h
    void SetRange(Machine& machine, int& low, int& high, const Registers& regs);  // 07h, 08h
    void SetTextCursor(Machine& machine, Registers& regs);                        // 0Ah
    void SetRatio(Registers& regs);                                               // 0Fh
    void SetDoubleSpeedThreshold(Registers& regs);                                // 13h

    void ResetDriver(Machine& machine);
    void Clamp();
    void PlaceHardwareCursor(Machine& machine) const;

    State state_;
};

}  // namespace pc
