// The PC as the program sees it: software interrupts, I/O ports and real-mode memory.
// Every call acts on the machine in use (pc::UseMachine); the program reaches nothing else.
#pragma once

#include <cstdint>

#include "platform/seam/registers.h"

namespace pc {

// INT n: the handler that the interrupt table names runs with these registers and updates them.
void Interrupt(uint8_t number, Registers& regs);
// INT n with AX, BX, CX and DX as given and the other registers 0; the registers it returns.
inline Registers Interrupt(uint8_t number, uint16_t ax, uint16_t bx = 0, uint16_t cx = 0,
                           uint16_t dx = 0) {
    Registers regs;
    regs.ax = ax;
    regs.bx = bx;
    regs.cx = cx;
    regs.dx = dx;
    Interrupt(number, regs);
    return regs;
}

uint8_t InByte(uint16_t port);
void OutByte(uint16_t port, uint8_t value);
// A word write to an index/data pair sends the index (low byte) and the value (high byte).
void OutWord(uint16_t port, uint16_t value);

uint8_t PeekByte(uint16_t segment, uint16_t offset);
uint16_t PeekWord(uint16_t segment, uint16_t offset);
void PokeByte(uint16_t segment, uint16_t offset, uint8_t value);
void PokeWord(uint16_t segment, uint16_t offset, uint16_t value);

// CLI and STI.
void DisableInterrupts();
void EnableInterrupts();

// The segment that DOS loaded the program's data into (its DS at start).
uint16_t ProgramDataSegment();

}  // namespace pc
