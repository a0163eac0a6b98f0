/*
 * Forwards a host's calls to one Machine, which the handle either owns or borrows, and turns the
 * machine's registers and memory into plain values. Every call goes through machine_, so the two
 * cases behave alike after construction. Most methods pass straight through, while the text cell,
 * the BIOS cursor, the plane bits and the write state are decoded here. Modes and geometry are
 * returned by reference into the machine, so they must not outlive it.
 */
#include "platform/host/machine_handle.h"

#include "platform/host/scanout.h"
#include "platform/host/screen.h"
#include "platform/machine/machine.h"
#include "platform/seam/bios_data.h"

namespace pc {

// machine_ is initialised from owned_, so owned_ has to be declared before it in the class.
MachineHandle::MachineHandle(const MachineSettings& settings)
    : owned_(std::make_unique<Machine>(settings)), machine_(owned_.get()) {}

// Borrows: owned_ stays empty, so the caller keeps the machine alive for as long as the handle is
// used.
MachineHandle::MachineHandle(Machine& machine) : machine_(&machine) {}

MachineHandle::~MachineHandle() = default;

const MachineSettings& MachineHandle::settings() const {
    return machine_->options();
}

const DisplayMode& MachineHandle::mode() const {
    return machine_->adapter().mode;
}

const ScreenGeometry& MachineHandle::geometry() const {
    return machine_->adapter().mode.geometry;
}

bool MachineHandle::PushKey(uint16_t word) {
    return machine_->keyboard().Push(word);
}

int MachineHandle::keys_waiting() const {
    return machine_->keyboard().waiting();
}

uint64_t MachineHandle::keyboard_reads() const {
    return machine_->keyboard().reads();
}

uint64_t MachineHandle::polls() const {
    return machine_->polls();
}

void MachineHandle::LetQuietPollsPass(int polls) {
    machine_->LetQuietPollsPass(polls);
}

void MachineHandle::MoveMouse(int x, int y) {
    machine_->mouse().MoveTo(*machine_, x, y);
}

void MachineHandle::SetButton(MouseButton button, bool down) {
    machine_->mouse().SetButton(button, down);
}

MouseState MachineHandle::mouse() const {
    const MouseDriver& mouse = machine_->mouse();
    // Filled by position, so the order must match MouseState's fields.
    return {machine_->options().mouse, mouse.visible(),     mouse.x(),          mouse.y(),
            mouse.buttons(),           mouse.screen_mask(), mouse.cursor_mask()};
}

void MachineHandle::SetHost(Host* host) {
    machine_->SetHost(host);
}

void MachineHandle::Stop() {
    machine_->Stop();
}

uint16_t MachineHandle::Cell(int row, int column) const {
    // Graphics modes have no cells. The 0 also equals a cell of code 0 and attribute 0, so check
    // the mode to tell them apart.
    if (machine_->adapter().mode.graphics) return 0;
    uint16_t word = 0;
    machine_->ReadShownCells(row, column, 1, &word);
    return word;
}

std::optional<MouseCell> MachineHandle::mouse_cell() const {
    return machine_->mouse().text_cursor(*machine_);
}

HardwareCursor MachineHandle::hardware_cursor() const {
    const VideoAdapter::Crtc& crtc = machine_->adapter().crtc;
    return {crtc.cursor_start, crtc.cursor_end, crtc.CursorCell()};
}

uint8_t MachineHandle::bios_mode() const {
    return machine_->memory().Read(kBiosDataSegment, kBdaVideoMode);
}

namespace {

// The cursor word of the active page, row in the high byte and column in the low: 0C28h is row 12,
// column 40. The mask keeps the page within 0-7, and page 2 reads 4 bytes past kBdaCursorPos.
uint16_t BiosCursor(const Machine& machine) {
    const Memory& memory = machine.memory();
    const uint8_t page = memory.Read(kBiosDataSegment, kBdaActivePage) & 7;
    return memory.ReadWord(kBiosDataSegment, static_cast<uint16_t>(kBdaCursorPos + page * 2));
}

}  // namespace

int MachineHandle::bios_cursor_row() const {
    return BiosCursor(*machine_) >> 8;
}

int MachineHandle::bios_cursor_column() const {
    return BiosCursor(*machine_) & 0xFF;
}

const uint8_t* MachineHandle::Glyph(uint8_t code, uint8_t attribute) const {
    const VideoAdapter& adapter = machine_->adapter();
    return adapter.glyph(adapter.sequencer.BlockFor(attribute), code);
}

const uint8_t* MachineHandle::RomGlyph(uint8_t code) const {
    return VideoBios::RomGlyph(machine_->adapter().mode, code);
}

const uint8_t* MachineHandle::StartGlyph(uint8_t code) const {
    return machine_->adapter().start_glyph(code);
}

uint8_t MachineHandle::PlaneBits(int x, int y) const {
    const VideoAdapter& adapter = machine_->adapter();
    // Without the width check, a large x would read into the next row; y is bounded by the plane's
    // size below.
    if (!adapter.mode.graphics || x < 0 || y < 0 || x >= adapter.mode.geometry.width) return 0;
    const long offset = static_cast<long>(y) * VideoAdapter::kPlaneBytesPerRow + x / 8;
    if (offset >= VideoAdapter::kPlaneSize) return 0;
    // Bit 7 is the leftmost pixel: x = 10 lies in byte 1, bit 5.
    const int bit = 7 - (x & 7);
    uint8_t bits = 0;
    for (int p = 0; p < 4; ++p) {
        // Plane p supplies bit p of the colour index, so a pixel set in planes 0 and 2 gives 5.
        bits = static_cast<uint8_t>(bits | ((adapter.plane(p)[offset] >> bit) & 1) << p);
    }
    return bits;
}

PlanarWriteState MachineHandle::planar_write_state() const {
    using G = VideoAdapter::GraphicsController;
    const VideoAdapter& adapter = machine_->adapter();
    const G& g = adapter.graphics();
    // data_rotate packs two fields, the function and the rotate count, which are split here.
    return {static_cast<uint8_t>(g.mode & G::kWriteModeBits),
            static_cast<uint8_t>((g.data_rotate & G::kFunctionBits) >> G::kFunctionShift),
            static_cast<uint8_t>(g.data_rotate & G::kRotateCountBits),
            g.bit_mask,
            adapter.sequencer.map_mask,
            g.set_reset,
            g.enable_set_reset};
}

WriteCounts MachineHandle::write_counts() const {
    return machine_->write_counts();
}

const std::array<uint32_t, 16>& MachineHandle::colours() const {
    return DisplayColours(*machine_);
}

}  // namespace pc
