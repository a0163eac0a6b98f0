#include "platform/machine/keyboard_bios.h"

#include "platform/machine/machine.h"

namespace pc {

bool KeyboardBios::Push(uint16_t key) {
    if (waiting() >= kBufferKeys) return false;
    buffer_.push_back(key);
    return true;
}

void KeyboardBios::Interrupt(Machine& machine, Registers& regs) {
    switch (regs.ah()) {
        case 0x00:  // wait for a key and take it
        case 0x10:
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
            break;
        case 0x01:  // is a key waiting? ZF clear and AX the key if so; the key stays
        case 0x11:
            machine.Poll();
            if (buffer_.empty()) {
                regs.flags |= Registers::kZero;
            } else {
                regs.flags &= static_cast<uint16_t>(~Registers::kZero);
                regs.ax = buffer_.front();
            }
            break;
        case 0x02:  // shift flags: none held
        case 0x12:
            regs.set_al(0);
            break;
        default:
            break;
    }
}

}  // namespace pc
