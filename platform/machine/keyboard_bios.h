// INT 16h: the keyboard BIOS and its 15-key type-ahead buffer.
#pragma once

#include <cstdint>
#include <deque>

#include "platform/host/machine_handle.h"
#include "platform/seam/registers.h"

namespace pc {

class Machine;

class KeyboardBios {
  public:
    static constexpr int kBufferKeys = kKeyBufferKeys;

    void Reset() {
        buffer_.clear();
        reads_ = 0;
    }
    // A key word is scan code (high byte) and character code (low byte). A key that finds the
    // buffer full is dropped, as the BIOS does; returns whether it was taken.
    bool Push(uint16_t key);
    int waiting() const { return static_cast<int>(buffer_.size()); }
    // Calls that read a key or look for one (00h, 01h and their enhanced forms), since reset.
    uint64_t reads() const { return reads_; }

    // Function 00h waits for a key (giving the host its turns), 01h reports one without taking it.
    void Interrupt(Machine& machine, Registers& regs);

  private:
    void ReadKey(Machine& machine, Registers& regs);     // AH=00h
    void KeyWaiting(Machine& machine, Registers& regs);  // AH=01h

    std::deque<uint16_t> buffer_;
    uint64_t reads_ = 0;
};

}  // namespace pc
