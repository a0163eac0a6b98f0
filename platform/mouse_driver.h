// INT 33h: the mouse driver, with its software text cursor drawn at scanout.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/registers.h"

namespace pc {

class Machine;

class MouseDriver {
public:
    enum Button { kLeft = 0, kRight = 1, kMiddle = 2 };

    void Reset();
    void Interrupt(Machine& machine, Registers& regs);

    // Host side: the front-ends move the mouse (driver pixels of the current mode) and press
    // and release its buttons.
    void MoveTo(Machine& machine, int x, int y);
    void SetButton(Button button, bool held);

    int x() const { return x_; }
    int y() const { return y_; }
    uint16_t buttons() const { return buttons_; }
    bool visible() const { return show_counter_ == 0; }
    uint16_t screen_mask() const { return screen_mask_; }
    uint16_t cursor_mask() const { return cursor_mask_; }

    // The cell that the software text cursor covers in an 80-column text mode, when shown.
    struct TextCursor {
        int row;  // 0-based
        int col;
        uint16_t screen_mask;
        uint16_t cursor_mask;
    };
    std::optional<TextCursor> text_cursor(const Machine& machine) const;

private:
    int x_ = 0, y_ = 0;
    uint16_t buttons_ = 0;
    int show_counter_ = -1;
    uint16_t screen_mask_ = 0x77FF;
    uint16_t cursor_mask_ = 0x7700;
};

}  // namespace pc
