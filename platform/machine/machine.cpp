#include "platform/machine/machine.h"

#include <algorithm>
#include <array>
#include <bit>
#include <optional>

#include "platform/host/host.h"
#include "platform/host/program.h"
#include "platform/machine/interrupt_table.h"
#include "platform/seam/bios_data.h"

namespace pc {

namespace {

// Handler stubs in the system ROM. Each vector that the machine serves points at one; the
// interrupt is dispatched by the stub a vector names, so a vector moved elsewhere is not served.
constexpr uint16_t kIretStub = 0xFF00;  // a lone IRET for every vector nobody serves
constexpr uint16_t kVideoStub = 0xFF10;
constexpr uint16_t kKeyboardStub = 0xFF20;
constexpr uint16_t kDosStub = 0xFF30;
constexpr uint16_t kMouseStub = 0xFF40;
constexpr uint8_t kStiOpcode = 0xFB;

// Input status bits.
constexpr uint8_t kStatusRetrace = 0x01;     // horizontal retrace (display disabled)
constexpr uint8_t kStatusVertical = 0x08;    // vertical retrace
constexpr uint8_t kMonoStatusBit7 = 0x80;    // set; low in vertical retrace where it tells it
constexpr uint8_t kMonoStatusUnused = 0x70;  // read as set on the monochrome status port

}  // namespace

// The parts are constructed in their reset state: resetting them again would take a second set
// of fresh pages for the memory and the adapter at every start.
Machine::Machine(Options options) : options_(options), planar_ports_(IsEgaClass(options.adapter)) {
    PowerOn();
}

void Machine::Reset() {
    memory_.Reset();
    adapter_.Reset();
    video_bios_.Reset();
    keyboard_.Reset();
    mouse_.Reset();
    attached_.hooks.clear();
    attached_.stop_requested = false;
    polls_ = 0;
    screen_calls_ = 0;
    quiet_pass_ = {};
    retrace_phase_ = 0;
    PowerOn();
}

void Machine::PowerOn() {
    memory_.Write(kSystemRomSegment, kIretStub, kIretOpcode);
    for (const uint16_t stub : {kVideoStub, kKeyboardStub, kDosStub, kMouseStub}) {
        memory_.Write(kSystemRomSegment, stub, kStiOpcode);
        memory_.Write(kSystemRomSegment, static_cast<uint16_t>(stub + 1), kIretOpcode);
    }
    memory_.Write(kSystemRomSegment, 0xFFFE, 0xFC);  // model byte of an AT-class machine
    for (int number = 0; number < 256; ++number) {
        WriteVector(memory_, static_cast<uint8_t>(number), {kSystemRomSegment, kIretStub});
    }
    WriteVector(memory_, kVideoInterrupt, {kSystemRomSegment, kVideoStub});
    WriteVector(memory_, kKeyboardInterrupt, {kSystemRomSegment, kKeyboardStub});
    WriteVector(memory_, kDosInterrupt, {kSystemRomSegment, kDosStub});
    WriteVector(memory_, kMouseInterrupt,
                options_.mouse ? Vector{kSystemRomSegment, kMouseStub} : Vector{0, 0});

    // Equipment bits 4-5: the initial video mode, 80x25 colour (10b) or monochrome (11b).
    memory_.WriteWord(kBiosDataSegment, kBdaEquipment, IsMonochrome(profile()) ? 0x0030 : 0x0020);
    memory_.WriteWord(kBiosDataSegment, kBdaMemoryKiB, 640);
    VideoBios::InstallRom(memory_);
    video_bios_.SetMode(*this, IsMonochrome(profile()) ? 7 : 3);
}

uint16_t Machine::ReadWord(uint16_t segment, uint16_t offset) {
    const uint8_t low = ReadByte(segment, offset);
    const uint8_t high = ReadByte(segment, static_cast<uint16_t>(offset + 1));
    return static_cast<uint16_t>(low | high << 8);
}

void Machine::WriteWord(uint16_t segment, uint16_t offset, uint16_t value) {
    WriteByte(segment, offset, static_cast<uint8_t>(value));
    WriteByte(segment, static_cast<uint16_t>(offset + 1), static_cast<uint8_t>(value >> 8));
}

Machine::TextRun Machine::ShownRun(int row, int column, int count) const {
    const DisplayMode& mode = adapter_.mode;
    const int cell = adapter_.crtc.start_address + row * mode.geometry.columns + column;
    const auto offset = static_cast<uint16_t>(2 * cell);
    return {Memory::Linear(mode.text_segment, offset), std::min(count, (0x10000 - offset) / 2)};
}

void Machine::ReadShownCells(int row, int column, int count, uint16_t* words) const {
    constexpr int kPiece = 128;
    for (int done = 0; done < count;) {
        const TextRun run = ShownRun(row, column + done, std::min(count - done, kPiece));
        if constexpr (std::endian::native == std::endian::little) {
            // The cells' bytes are their words already: read straight in.
            memory_.Read(run.address, reinterpret_cast<uint8_t*>(words + done),
                         static_cast<uint32_t>(2 * run.cells));
        } else {
            std::array<uint8_t, 2 * kPiece> bytes;
            memory_.Read(run.address, bytes.data(), static_cast<uint32_t>(2 * run.cells));
            for (int i = 0; i < run.cells; ++i) {
                words[done + i] = static_cast<uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
            }
        }
        done += run.cells;
    }
}

bool Machine::AdapterPortAnswers(uint16_t port) const {
    using Port = VideoAdapter::Port;
    switch (port) {
        case Port::kSequencerIndex:
        case Port::kSequencerData:
        case Port::kGraphicsIndex:
        case Port::kGraphicsData:
            return planar_ports_;
        case Port::kMonoCrtcIndex:
        case Port::kMonoCrtcData:
            return MonochromeAddressing();
        case Port::kColourCrtcIndex:
        case Port::kColourCrtcData:
            return !MonochromeAddressing();
        default:
            return false;
    }
}

uint8_t Machine::In(uint16_t port) {
    using Port = VideoAdapter::Port;
    if (port == Port::kColourStatus || port == Port::kMonoStatus) {
        if ((port == Port::kMonoStatus) != MonochromeAddressing()) return 0xFF;
        // Retrace comes and goes as the program reads: horizontal on every read, vertical
        // every eighth, so that a wait for either one ends.
        ++retrace_phase_;
        uint8_t status = 0;
        if (retrace_phase_ & 1) status |= kStatusRetrace;
        if (retrace_phase_ & 8) status |= kStatusVertical;
        if (port == Port::kMonoStatus) {
            status |= kMonoStatusUnused;
            if (!TraitsOf(profile()).retrace_in_bit7 || !(retrace_phase_ & 8)) {
                status |= kMonoStatusBit7;
            }
        }
        return status;
    }
    return AdapterPortAnswers(port) ? adapter_.ReadPort(port) : 0xFF;
}

void Machine::Out(uint16_t port, uint8_t value) {
    ++write_counts_.port_writes;
    ++screen_calls_;
    PortWrite(port, value);
}

void Machine::PortWrite(uint16_t port, uint8_t value) {
    if (AdapterPortAnswers(port)) adapter_.WritePort(port, value);
}

void Machine::OutIndexed(uint16_t port, uint8_t low, uint8_t high) {
    const auto data_port = static_cast<uint16_t>(port + 1);
    if (AdapterPortAnswers(port) && AdapterPortAnswers(data_port)) {
        adapter_.WriteIndexed(port, low, high);
        return;
    }
    PortWrite(port, low);
    PortWrite(data_port, high);
}

void Machine::Interrupt(uint8_t number, Registers& regs) {
    const auto& hooks = attached_.hooks;
    // Most runs hook nothing: no search at every call.
    const auto hook = hooks.empty() ? hooks.end() : hooks.find(number);
    const Vector vector = ReadVector(memory_, number);
    // The keyboard's calls (they read the buffer, never fill it) and the mouse's readings change
    // nothing that shows; anything else, a hook's included, may.
    const bool reading = hook == hooks.end() && vector.segment == kSystemRomSegment &&
                         (vector.offset == kKeyboardStub ||
                          (vector.offset == kMouseStub && MouseDriver::Reads(regs.ax)));
    if (!reading) ++screen_calls_;
    if (hook != hooks.end() && hook->second(regs)) return;
    if (vector.segment != kSystemRomSegment) return;
    // clang-format off
    switch (vector.offset) {
        case kVideoStub: video_bios_.Interrupt(*this, regs); break;
        case kKeyboardStub: keyboard_.Interrupt(*this, regs); break;
        case kDosStub: dos_.Interrupt(*this, regs); break;
        case kMouseStub: mouse_.Interrupt(*this, regs); break;
        case kIretStub: unserved_.Note(number, UnservedCalls::Selector::kAh, regs); break;
        default: break;  // nothing of ours
    }
    // clang-format on
}

void Machine::Poll() {
    ++polls_;
    if (attached_.stop_requested) {
        attached_.stop_requested = false;
        throw ProgramExit(std::nullopt);
    }
    if (quiet_pass_.polls > 0) {
        if (memory_.generation() == quiet_pass_.memory &&
            adapter_.generation() == quiet_pass_.adapter &&
            screen_calls_ == quiet_pass_.screen_calls) {
            --quiet_pass_.polls;
            return;
        }
        quiet_pass_.polls = 0;
    }
    if (attached_.host != nullptr) attached_.host->Poll(*this);
}

void Machine::LetQuietPollsPass(int polls) {
    quiet_pass_ = {std::max(polls, 0), memory_.generation(), adapter_.generation(), screen_calls_};
}

}  // namespace pc
