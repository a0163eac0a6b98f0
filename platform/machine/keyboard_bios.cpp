#include "platform/machine/keyboard_bios.h"

#include "platform/machine/machine.h"
#include "platform/seam/bios_data.h"

namespace pc {

bool KeyboardBios::Push(uint16_t key) {
    if (waiting() >= kBufferKeys) return false;
    buffer_.push_back(key);
    return true;
}

void KeyboardBios::Interrupt(Machine& machine, Registers& regs) {
    // Functions 10h-12h are the enhanced keyboard's forms of 00h-02h.
    // clang-format off
    switch (regs.ah()) {
        case 0x00: case 0x10: ++reads_; ReadKey(machine, regs); break;
        case 0x01: case 0x11: ++reads_; KeyWaiting(machine, regs); break;
        case 0x02: case 0x12: regs.set_al(0); break;  // shift flags: none held
        default: machine.unserved().Note(kKeyboardInterrupt, UnservedCalls::Selector::kAh, regs); break;
    }
    // clang-format on
}

// AX the key, once one is there.
void KeyboardBios::ReadKey(Machine& machine, Registers& regs) {
    while (buffer_.empty()) {
        // Without a front-end nothing can ever arrive: answer "no key" instead of hanging.
        if (machine.host() == nullptr) {
            regs.ax = 0;
            return;
        }
        machine.Poll();
    }
    regs.ax = buffer_.front();
    buffer_.pop_front();
}

// ZF clear and AX the key if one is waiting; the key stays.
void KeyboardBios::KeyWaiting(Machine& machine, Registers& regs) {
    machine.Poll();
    if (buffer_.empty()) {
        regs.flags |= Registers::kZero;
    } else {
        regs.flags &= static_cast<uint16_t>(~Registers::kZero);
        regs.ax = buffer_.front();
    }
}

}  // namespace pc
