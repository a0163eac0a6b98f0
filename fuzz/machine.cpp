// The machine behind the seam: software interrupts with any registers, port writes and reads,
// memory accesses anywhere, host keys and mouse moves, in any order, then a scanout and the
// headless runner's dumps of what the machine ended in.
// Input: a flags byte (adapter in bits 0-2, bit 3 removes the mouse driver, bit 4 asks for the
// final picture as PNG), then operations, each an opcode byte followed by its operands.
//
// INT 21h function 4Ch ends the program by unwinding it; the fuzzer catches that and goes on
// with the next operation, as a front-end would go on with the final screen.
#include "platform/machine/machine.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "display/console.h"
#include "driver/driver.h"
#include "frontend/common/dumps.h"
#include "frontend/common/png.h"
#include "fuzz/fuzz_input.h"
#include "platform/host/frame.h"
#include "platform/host/machine_handle.h"
#include "platform/host/program.h"
#include "platform/host/scanout.h"
#include "platform/host/screen.h"
#include "platform/seam/bios_data.h"
#include "platform/seam/seam.h"

namespace {

constexpr int kMaxOperations = 512;
constexpr int kMaxPictures = 2;
// A picture larger than this is a fault of the scanout, not a bigger screen.
constexpr int kMaxPictureSide = 2048;

// Mostly the ports that something answers on; now and then any port.
uint16_t Port(fuzz::Input& input) {
    constexpr uint16_t kPorts[] = {0x3C4, 0x3C5, 0x3CE, 0x3CF, 0x3D4,
                                   0x3D5, 0x3B4, 0x3B5, 0x3DA, 0x3BA};
    const uint8_t pick = input.Byte();
    if (pick < 0xF0) return kPorts[pick % (sizeof kPorts / sizeof kPorts[0])];
    return input.Word();
}

// Mostly the segments where something lies; now and then any segment.
uint16_t Segment(fuzz::Input& input) {
    constexpr uint16_t kSegments[] = {0x0000,
                                      pc::kBiosDataSegment,
                                      pc::kGraphicsSegment,
                                      pc::kMonoTextSegment,
                                      pc::kColourTextSegment,
                                      pc::kVideoRomSegment,
                                      pc::kSystemRomSegment,
                                      pc::Machine::kProgramDataSegment};
    const uint8_t pick = input.Byte();
    if (pick < 0xF0) return kSegments[pick % (sizeof kSegments / sizeof kSegments[0])];
    return input.Word();
}

uint8_t InterruptNumber(fuzz::Input& input) {
    constexpr uint8_t kServed[] = {0x10, 0x16, 0x33, 0x21};
    const uint8_t pick = input.Byte();
    if (pick < 0xF0) return kServed[pick % 4];
    return input.Byte();
}

int32_t Coordinate(fuzz::Input& input) {
    const uint16_t low = input.Word();
    return static_cast<int32_t>(static_cast<uint32_t>(low) | static_cast<uint32_t>(input.Word())
                                                                 << 16);
}

const pc::Frame& Picture(const pc::Machine& machine, uint16_t frame_number) {
    static pc::Frame frame;  // kept, so that its pixels are not allocated for every case
    pc::Scanout(machine, frame, pc::BlinkPhase::AtFrame(frame_number));
    if (frame.width <= 0 || frame.height <= 0 || frame.width > kMaxPictureSide ||
        frame.height > kMaxPictureSide ||
        frame.pixels.size() !=
            static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height)) {
        fuzz::Fail("the scanout made a picture of an impossible size");
    }
    return frame;
}

// What the headless runner writes about the machine: whole dumps of their fixed shape.
void Dumps(pc::Machine& machine, bool png) {
    const std::string text = front::TextDump(pc::MachineHandle(machine));
    const std::string attrs = front::AttrsDump(pc::MachineHandle(machine));
    const std::string state = front::StateDump(pc::MachineHandle(machine), front::ProgramStatus{});
    if (std::count(text.begin(), text.end(), '\n') != front::kDumpRows || text.back() != '\n') {
        fuzz::Fail("a text dump that is not 25 lines");
    }
    if (attrs.size() != static_cast<size_t>(front::kDumpRows) * (2 * front::kDumpColumns + 1)) {
        fuzz::Fail("an attribute dump that is not 25 lines of 80");
    }
    if (state.empty() || state.find('\n') != state.size() - 1) {
        fuzz::Fail("a state dump that is not one line");
    }
    if (machine.adapter().mode.geometry.mouse_cell_height <= 0) {
        fuzz::Fail("a mouse row of no height");
    }
    if (png) {
        size_t bytes = 0;
        const bool encoded = front::EncodePng(
            Picture(machine, 0), [&bytes](const uint8_t*, size_t size) { bytes += size; });
        if (!encoded || bytes == 0) fuzz::Fail("the picture did not encode");
    }
}

void Operate(pc::Machine& machine, fuzz::Input& input, int& pictures) {
    switch (input.Byte() % 13) {
        case 0: {
            const uint8_t number = InterruptNumber(input);
            demo::RegisterRecord regs;
            for (uint16_t* field : {&regs.AX, &regs.BX, &regs.CX, &regs.DX, &regs.BP, &regs.SI,
                                    &regs.DI, &regs.Flags, &regs.DS, &regs.ES}) {
                *field = input.Word();
            }
            try {
                demo::CallInterrupt(number, regs);
            } catch (const pc::ProgramExit&) {
            }
            break;
        }
        case 1: {
            const uint16_t port = Port(input);
            pc::OutByte(port, input.Byte());
            break;
        }
        case 2: {
            const uint16_t port = Port(input);
            pc::OutWord(port, input.Word());
            break;
        }
        case 3:
            static_cast<void>(pc::InByte(Port(input)));
            break;
        case 4: {
            const uint16_t segment = Segment(input);
            const uint16_t offset = input.Word();
            pc::PokeByte(segment, offset, input.Byte());
            break;
        }
        case 5: {
            const uint16_t segment = Segment(input);
            const uint16_t offset = input.Word();
            pc::PokeWord(segment, offset, input.Word());
            break;
        }
        case 6: {
            const uint16_t segment = Segment(input);
            static_cast<void>(pc::PeekByte(segment, input.Word()));
            break;
        }
        case 7: {
            const uint16_t segment = Segment(input);
            static_cast<void>(pc::PeekWord(segment, input.Word()));
            break;
        }
        case 8: {
            // A block of bytes, as a program would lay out a font or a table.
            const uint16_t segment = Segment(input);
            uint16_t offset = input.Word();
            const uint8_t count = input.Byte();
            for (int i = 0; i < count && !input.empty(); ++i) {
                pc::PokeByte(segment, offset++, input.Byte());
            }
            break;
        }
        case 9:
            machine.keyboard().Push(input.Word());
            break;
        case 10: {
            const int32_t x = Coordinate(input);
            machine.mouse().MoveTo(machine, x, Coordinate(input));
            break;
        }
        case 11: {
            const uint8_t button = input.Byte();
            machine.mouse().SetButton(static_cast<pc::MouseDriver::Button>(button % 3),
                                      (button & 0x80) != 0);
            break;
        }
        case 12:
            // A picture costs more than the rest of a case: a few are enough to see a state.
            if (pictures < kMaxPictures) {
                ++pictures;
                Picture(machine, input.Word());
            }
            break;
        default:
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input input(data, size);
    const uint8_t flags = input.Byte();
    pc::Machine& machine = fuzz::CopyOf(fuzz::PowerOn({fuzz::Profile(flags), (flags & 0x08) == 0}));
    pc::UseMachine(&machine);
    demo::ResetProgramState();
    int pictures = 0;
    for (int i = 0; i < kMaxOperations && !input.empty(); ++i) Operate(machine, input, pictures);
    Picture(machine, 0);
    Dumps(machine, (flags & 0x10) != 0);
    pc::UseMachine(nullptr);
    return 0;
}
