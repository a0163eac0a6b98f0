// The emulated PC as a front-end drives it: built from the settings, given keys and the mouse,
// stopped, and asked what its screen shows. Front-ends reach the machine through this handle and
// the contract's other headers only; the Machine itself stays opaque to them.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/host/display_mode.h"
#include "platform/host/machine_settings.h"

namespace pc {

class Host;
class Machine;

// The keys the BIOS keyboard buffer holds; a key pushed when it is full is dropped.
constexpr int kKeyBufferKeys = 15;

enum class MouseButton : uint8_t { kLeft = 0, kRight = 1, kMiddle = 2 };

// The mouse driver as the program last left it.
struct MouseState {
    bool installed = false;
    bool visible = false;  // the show counter is at 0
    int x = 0, y = 0;      // driver pixels
    uint16_t buttons = 0;  // bit 0 left, bit 1 right, bit 2 middle
    uint16_t screen_mask = 0;
    uint16_t cursor_mask = 0;
};

// The cell that the mouse's software text cursor covers, with its masks.
struct MouseCell {
    int row;  // 0-based
    int col;
    uint16_t screen_mask;
    uint16_t cursor_mask;
    bool operator==(const MouseCell&) const = default;
    // The cell's character (low byte) and attribute as shown under the cursor.
    uint16_t Apply(uint16_t word) const {
        return static_cast<uint16_t>((word & screen_mask) ^ cursor_mask);
    }
};

// The blinking hardware text cursor, as the CRT controller's registers set it.
struct HardwareCursor {
    uint8_t start = 0;      // first scan line; bit 5 hides the cursor
    uint8_t end = 0;        // last scan line
    uint16_t location = 0;  // in cells from the start of the displayed text
    bool hidden() const { return (start & 0x20) != 0; }
};

// How a CPU write to the planes combines with what they hold, as the graphics controller and the
// sequencer's map mask stand.
struct PlanarWriteState {
    uint8_t write_mode = 0;        // 0 to 3
    uint8_t function = 0;          // 0 replace, 1 AND, 2 OR, 3 XOR
    uint8_t rotate = 0;            // the data rotate count
    uint8_t bit_mask = 0xFF;       // the pixels of a byte that a write may change
    uint8_t map_mask = 0x0F;       // the planes a write reaches
    uint8_t set_reset = 0;         // the colour of write modes 0 and 3
    uint8_t enable_set_reset = 0;  // the planes that take set/reset in write mode 0
};

// What the program has written since the last mode set: OUT instructions (a word to an index
// port counts once) and bytes written to memory.
struct WriteCounts {
    uint64_t port_writes = 0;
    uint64_t memory_writes = 0;
};

class MachineHandle {
  public:
    // A machine of its own, at power-on.
    explicit MachineHandle(const MachineSettings& settings);
    // A machine that someone else owns and outlives the handle.
    explicit MachineHandle(Machine& machine);
    ~MachineHandle();
    MachineHandle(const MachineHandle&) = delete;
    MachineHandle& operator=(const MachineHandle&) = delete;

    // For the contract's functions that take the machine (RunProgram, Scanout, ScreenWatch).
    Machine& machine() { return *machine_; }
    const Machine& machine() const { return *machine_; }

    const MachineSettings& settings() const;
    const DisplayMode& mode() const;
    const ScreenGeometry& geometry() const;

    // Into the BIOS keyboard buffer; false when it is full and the key is dropped.
    bool PushKey(uint16_t word);
    int keys_waiting() const;
    // INT 16h calls that read a key or look for one, since power-on.
    uint64_t keyboard_reads() const;

    // Moves the mouse to driver pixels (held inside the program's ranges), or presses or
    // releases a button. Nothing without a driver.
    void MoveMouse(int x, int y);
    void SetButton(MouseButton button, bool down);
    MouseState mouse() const;

    // The front-end whose Poll each of the program's polls calls; nullptr: none.
    void SetHost(Host* host);
    // The program's polls since power-on, those that did not call the host included.
    uint64_t polls() const;
    // For a front-end that only counts quiet polls: the next `polls` polls return without
    // calling the host while none may change what the screen shows (no memory or adapter byte
    // changed, no port written, no video, DOS or hooked call, no mouse call that sets anything;
    // the keyboard buffer only empties). The first that may, or the one after the last of
    // them, calls the host again, which learns from polls() how many passed.
    void LetQuietPollsPass(int polls);
    // The program stops at its next poll (RunProgram reports `stopped`).
    void Stop();

    // Text cell (row, column) of the displayed page: character in the low byte, attribute in the
    // high one, without the mouse cursor; 0 in graphics modes.
    uint16_t Cell(int row, int column) const;
    std::optional<MouseCell> mouse_cell() const;
    HardwareCursor hardware_cursor() const;
    // The BIOS's own record: the mode number and the cursor of the active page (0-based).
    uint8_t bios_mode() const;
    int bios_cursor_row() const;
    int bios_cursor_column() const;

    // The shape (mode().cell_height rows, bit 7 on the left) that a cell of `code` and
    // `attribute` shows through the character map; and the ROM's own shape for the code in the
    // mode (a nine-dot text mode's alternate where the ROM has one), nullptr when the ROM has
    // no font of the mode's height.
    const uint8_t* Glyph(uint8_t code, uint8_t attribute) const;
    const uint8_t* RomGlyph(uint8_t code) const;

    // The shape that the last mode set loaded for `code` (block 0, mode().cell_height rows): what
    // the machine started the mode with, before the program changed anything.
    const uint8_t* StartGlyph(uint8_t code) const;

    // The planar mode's pixel (x, y) of the picture: its four plane bits, plane p in bit p (the
    // colour index); 0 outside the planes or in text modes.
    uint8_t PlaneBits(int x, int y) const;
    PlanarWriteState planar_write_state() const;
    WriteCounts write_counts() const;

    // The sixteen colours as the machine's display shows them.
    const std::array<uint32_t, 16>& colours() const;

  private:
    std::unique_ptr<Machine> owned_;
    Machine* machine_;
};

}  // namespace pc
