/*
 * Gives the program free functions for interrupts, ports and memory, and forwards them to one
 * Machine reached through a pointer kept here. UseMachine must supply that machine before a
 * forwarding call is made. The two functions that switch interrupts do nothing and need no
 * machine.
 */
#include "platform/seam/seam.h"

#include <cassert>

#include "platform/machine/machine.h"

namespace pc {

namespace {
// Borrowed and not deleted here, so the machine must stay alive for as long as calls are forwarded
// to it.
Machine* in_use = nullptr;
}  // namespace

// Replaces whichever machine was in use; null leaves none, which breaks the precondition that
// MachineInUse asserts.
void UseMachine(Machine* machine) {
    in_use = machine;
}

Machine& MachineInUse() {
    assert(in_use != nullptr && "no machine in use: call pc::UseMachine first");
    return *in_use;
}

void Interrupt(uint8_t number, Registers& regs) {
    MachineInUse().Interrupt(number, regs);
}

uint8_t InByte(uint16_t port) {
    return MachineInUse().In(port);
}
void OutByte(uint16_t port, uint8_t value) {
    MachineInUse().Out(port, value);
}
void OutWord(uint16_t port, uint16_t value) {
    MachineInUse().OutWord(port, value);
}

uint8_t PeekByte(uint16_t segment, uint16_t offset) {
    return MachineInUse().ReadByte(segment, offset);
}
uint16_t PeekWord(uint16_t segment, uint16_t offset) {
    return MachineInUse().ReadWord(segment, offset);
}
void PokeByte(uint16_t segment, uint16_t offset, uint8_t value) {
    MachineInUse().WriteByte(segment, offset, value);
}
void PokeWord(uint16_t segment, uint16_t offset, uint16_t value) {
    MachineInUse().WriteWord(segment, offset, value);
}

// Nothing in this machine raises a hardware interrupt, so there is nothing for CLI to hold off.
void DisableInterrupts() {}
void EnableInterrupts() {}

uint16_t ProgramDataSegment() {
    return MachineInUse().program_data_segment();
}

}  // namespace pc
