// The banner painter over any rectangle and any stream, on every adapter. Input: a flags byte
// (adapter in bits 0-2, bit 7 asks for a scanout), top, left, bottom, right as little-endian
// 16-bit values, then the stream.
//
// Checks: the painter changes no memory outside the 32 KiB text window it paints into.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "display/screen_image.h"
#include "driver/driver.h"
#include "fuzz/fuzz_input.h"
#include "platform/host/frame.h"
#include "platform/host/scanout.h"
#include "platform/machine/machine.h"
#include "platform/seam/bios_data.h"
#include "platform/seam/seam.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input input(data, size);
    const uint8_t flags = input.Byte();
    const int16_t top = input.Signed();
    const int16_t left = input.Signed();
    const int16_t bottom = input.Signed();
    const int16_t right = input.Signed();
    // The stream is handed over where it lies in the input, so that a read past its end is one
    // past the fuzzer's buffer, which the address sanitizer sees.
    const uint8_t* stream = input.here();
    const size_t stream_bytes = input.left();

    const pc::Machine& power_on = fuzz::PowerOn({fuzz::Profile(flags), true});
    pc::Machine& machine = fuzz::CopyOf(power_on);
    pc::UseMachine(&machine);
    demo::ResetProgramState();
    const auto& before = power_on.memory().bytes();

    demo::PaintScreenImage(top, left, bottom, right, stream_bytes == 0 ? nullptr : stream,
                           stream_bytes);

    const auto& after = machine.memory().bytes();
    const uint32_t segment = machine.ReadByte(pc::kBiosDataSegment, pc::kBdaCrtcPort) == 0xB4
                                 ? pc::kMonoTextSegment
                                 : pc::kColourTextSegment;
    const size_t window = segment << 4;
    const size_t window_end = window + 0x8000;
    if (std::memcmp(before.data(), after.data(), window) != 0 ||
        std::memcmp(before.data() + window_end, after.data() + window_end,
                    after.size() - window_end) != 0) {
        fuzz::Fail("the painter wrote outside the text window");
    }
    if (flags & 0x80) {
        static pc::Frame frame;
        pc::Scanout(machine, frame);
    }
    pc::UseMachine(nullptr);
    return 0;
}
