// The emulated PC: one object that owns its parts and wires the bus, the ports and the
// interrupt table to them.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <utility>

#include "platform/host/machine_handle.h"
#include "platform/host/machine_settings.h"
#include "platform/machine/adapter_profile.h"
#include "platform/machine/dos.h"
#include "platform/machine/keyboard_bios.h"
#include "platform/machine/memory.h"
#include "platform/machine/mouse_driver.h"
#include "platform/machine/unserved_calls.h"
#include "platform/machine/video_adapter.h"
#include "platform/machine/video_bios.h"
#include "platform/seam/registers.h"

namespace pc {

class Host;

// A machine copies as a PC's state does: memory, adapter, BIOS, mouse driver, keyboard buffer. What
// a front-end attached to it (its host, its interrupt hooks, a stop it asked for) stays with the
// machine it was attached to: it may point anywhere, that machine included.
class Machine {
  public:
    using Phosphor = pc::Phosphor;
    using Options = MachineSettings;

    Machine() : Machine(Options{}) {}
    explicit Machine(Options options);
    // Power-on state: RAM, interrupt table, BIOS data area, ROM fonts, the 80x25 text mode.
    void Reset();

    const Options& options() const { return options_; }
    AdapterProfile profile() const { return options_.adapter; }

    // The bus: A000h-AFFFh goes to the adapter's planes, the rest is RAM. The drawing's own
    // segment A000h reaches the planes without the address arithmetic.
    uint8_t ReadByte(uint16_t segment, uint16_t offset) {
        if (segment == kPlanarSegment) return adapter_.ReadPlanar(offset);
        const uint32_t linear = Memory::Linear(segment, offset);
        if (linear - kPlanarStart < kPlanarSize) {
            return adapter_.ReadPlanar(static_cast<uint16_t>(linear - kPlanarStart));
        }
        return memory_.Read(linear);
    }
    void WriteByte(uint16_t segment, uint16_t offset, uint8_t value) {
        ++write_counts_.memory_writes;
        if (segment == kPlanarSegment) return adapter_.WritePlanar(offset, value);
        const uint32_t linear = Memory::Linear(segment, offset);
        if (linear - kPlanarStart < kPlanarSize) {
            adapter_.WritePlanar(static_cast<uint16_t>(linear - kPlanarStart), value);
        } else {
            memory_.Write(linear, value);
        }
    }
    uint16_t ReadWord(uint16_t segment, uint16_t offset);
    void WriteWord(uint16_t segment, uint16_t offset, uint16_t value);

    uint8_t In(uint16_t port);
    void Out(uint16_t port, uint8_t value);
    // A word to `port` and `port + 1`: an index port and its data register in one.
    void OutWord(uint16_t port, uint16_t value) {
        ++write_counts_.port_writes;
        ++screen_calls_;
        const auto low = static_cast<uint8_t>(value);
        const auto high = static_cast<uint8_t>(value >> 8);
        if (port == VideoAdapter::Port::kGraphicsIndex && planar_ports_) {
            adapter_.WriteGraphicsIndexed(low, high);
        } else {
            OutIndexed(port, low, high);
        }
    }

    // Runs the handler that the interrupt table names; a vector that names no handler of this
    // machine (0000:0000, or one that points at a lone IRET) returns with the registers as they
    // were. The lone IRET counts as a function not provided (UnservedCalls).
    void Interrupt(uint8_t number, Registers& regs);
    // Chains a handler in front of interrupt `number`, as a resident program would hook its
    // vector: it sees every call first and returns true when it has served it.
    using InterruptHook = std::function<bool(Registers&)>;
    void HookInterrupt(uint8_t number, InterruptHook hook) {
        attached_.hooks[number] = std::move(hook);
    }

    // The program's port and memory writes since the last mode set (the inspector's counts).
    const WriteCounts& write_counts() const { return write_counts_; }
    void ResetWriteCounts() { write_counts_ = {}; }

    uint16_t program_data_segment() const { return kProgramDataSegment; }

    // The text the screen shows, as the CRT controller fetches it: from its start address on,
    // in the mode's text segment, rows of the geometry's columns one after the other (offsets
    // wrap at 64 KiB). What the scanout draws, the screen watch compares and the handle reads.
    // `count` cells from cell (row, column) on, row after row: code in the low byte, attribute
    // in the high one.
    void ReadShownCells(int row, int column, int count, uint16_t* words) const;
    // Where the cells from (row, column) on lie: the address of the first, and how many of
    // `count` follow it there one after another before the offsets wrap.
    struct TextRun {
        uint32_t address;
        int cells;
    };
    TextRun ShownRun(int row, int column, int count) const;

    Memory& memory() { return memory_; }
    const Memory& memory() const { return memory_; }
    VideoAdapter& adapter() { return adapter_; }
    const VideoAdapter& adapter() const { return adapter_; }
    VideoBios& video_bios() { return video_bios_; }
    KeyboardBios& keyboard() { return keyboard_; }
    const KeyboardBios& keyboard() const { return keyboard_; }
    MouseDriver& mouse() { return mouse_; }
    const MouseDriver& mouse() const { return mouse_; }
    // Where the handlers note the functions they do not provide.
    UnservedCalls& unserved() { return unserved_; }

    // The front-end's turn: called by the keyboard BIOS and the mouse driver on every poll.
    void SetHost(Host* host) { attached_.host = host; }
    Host* host() const { return attached_.host; }
    void Poll();
    uint64_t polls() const { return polls_; }
    // The next `polls` polls return without calling the host while the program only polls:
    // the first one after something that may change what the screen shows (a memory or adapter
    // byte changed, a port written, a video or DOS call, a mouse call that sets anything), or
    // the one after the last of them, calls it again. polls() counts them all.
    void LetQuietPollsPass(int polls);
    // Asks the program to stop: the next poll unwinds it (RunProgram reports `stopped`).
    void Stop() { attached_.stop_requested = true; }

    static constexpr uint16_t kProgramDataSegment = 0x1000;

  private:
    // What the ROM sets up over reset parts: the stubs, the interrupt table, the BIOS data area,
    // the ROM fonts and the start mode.
    void PowerOn();

    static constexpr uint16_t kPlanarSegment = 0xA000;
    static constexpr uint32_t kPlanarStart = 0xA0000;
    static constexpr uint32_t kPlanarSize = 0x10000;

    void OutIndexed(uint16_t port, uint8_t low, uint8_t high);
    // A byte to a port, not counted: the half of a word or a byte of Out.
    void PortWrite(uint16_t port, uint8_t value);
    // The CRTC and status ports sit at 3Bxh while the monochrome text mode is set, else at 3Dxh.
    bool MonochromeAddressing() const { return adapter_.mode.bios_mode == 7; }
    // Whether `port` answers: the sequencer and graphics controller on EGA-class adapters, the
    // CRTC at the address of the mode.
    bool AdapterPortAnswers(uint16_t port) const;

    // Not copied: a copy starts with none, an assignment keeps the target's own.
    struct Attachments {
        Host* host = nullptr;
        std::map<uint8_t, InterruptHook> hooks;
        bool stop_requested = false;

        Attachments() = default;
        Attachments(const Attachments&) {}
        Attachments& operator=(const Attachments&) { return *this; }
    };

    Options options_;
    bool planar_ports_;  // the profile has a sequencer and a graphics controller
    Memory memory_;
    VideoAdapter adapter_;
    VideoBios video_bios_;
    KeyboardBios keyboard_;
    MouseDriver mouse_;
    Dos dos_;
    UnservedCalls unserved_;
    Attachments attached_;
    uint64_t polls_ = 0;
    WriteCounts write_counts_;
    // Calls and port writes that may change what the screen shows, and what a host's quiet
    // polls were let pass against.
    uint64_t screen_calls_ = 0;
    struct QuietPass {
        int polls = 0;
        uint64_t memory = 0, adapter = 0, screen_calls = 0;
    } quiet_pass_;
    uint8_t retrace_phase_ = 0;
};

// Makes `machine` the one that the seam's calls act on; nullptr detaches.
void UseMachine(Machine* machine);
Machine& MachineInUse();

}  // namespace pc
