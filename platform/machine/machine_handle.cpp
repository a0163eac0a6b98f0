#include "platform/host/machine_handle.h"

#include "platform/host/scanout.h"
#include "platform/host/screen.h"
#include "platform/machine/machine.h"
#include "platform/seam/bios_data.h"

namespace pc {

MachineHandle::MachineHandle(const MachineSettings& settings)
    : owned_(std::make_unique<Machine>(settings)), machine_(owned_.get()) {}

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

void MachineHandle::MoveMouse(int x, int y) {
    machine_->mouse().MoveTo(*machine_, x, y);
}

void MachineHandle::SetButton(MouseButton button, bool down) {
    machine_->mouse().SetButton(button, down);
}

MouseState MachineHandle::mouse() const {
    const MouseDriver& mouse = machine_->mouse();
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

const std::array<uint32_t, 16>& MachineHandle::colours() const {
    return DisplayColours(*machine_);
}

}  // namespace pc
