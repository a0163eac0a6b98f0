// SideWrite over any text, point, colour, style and font record, on the 640x350 screen.
// Input: a flags byte (bit 0 asks for a scanout), X, Y, Color, Style, Height, FirstCode,
// GlyphCount as little-endian 16-bit values, the text's length, the text, then GlyphBytes.
// The record's fields are taken as they come, so GlyphBytes may be shorter or longer than
// GlyphCount x Height and Height and GlyphCount may be negative or huge.
//
// Checks: no memory but the planes changes, and nothing lands in the planes past the screen's
// 28000 bytes.
#include "render/side_write.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "display/console.h"
#include "driver/driver.h"
#include "fuzz/fuzz_input.h"
#include "platform/host/frame.h"
#include "platform/host/scanout.h"
#include "platform/machine/machine.h"
#include "platform/seam/seam.h"

namespace {

constexpr size_t kScreenBytes = 640 / 8 * 350;

// A glyph of Height rows costs Height x 8 steps: with huge heights, a few characters are
// enough to reach every path without making each run take seconds.
size_t MaxText(int16_t height) {
    return height > 1024 || height < -1024 ? 4 : 64;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input input(data, size);
    const uint8_t flags = input.Byte();
    const int16_t x = input.Signed();
    const int16_t y = input.Signed();
    const int16_t color = input.Signed();
    const int16_t style = input.Signed();
    const int16_t height = input.Signed();
    const int16_t first_code = input.Signed();
    const int16_t glyph_count = input.Signed();
    const size_t text_length = std::min<size_t>(input.Byte(), MaxText(height));
    const demo::String text = input.Bytes(text_length);
    const demo::String glyph_bytes = input.Rest();

    // The graphics screen as the mode set leaves it.
    static const pc::Machine graphics = [] {
        pc::Machine machine;
        pc::UseMachine(&machine);
        demo::ResetProgramState();
        demo::SetScreenMode(demo::kGraphicsScreen);
        pc::UseMachine(nullptr);
        return machine;
    }();
    pc::Machine& machine = fuzz::CopyOf(graphics);
    pc::UseMachine(&machine);
    demo::ResetProgramState();

    demo::SideWrite(text, x, y, color, style, height, glyph_bytes, first_code, glyph_count);

    if (machine.memory().bytes() != graphics.memory().bytes())
        fuzz::Fail("SideWrite changed memory outside the planes");
    for (int plane = 0; plane < 4; ++plane) {
        const uint8_t* bytes = machine.adapter().plane(plane);
        if (std::any_of(bytes + kScreenBytes, bytes + pc::VideoAdapter::kPlaneSize,
                        [](uint8_t byte) { return byte != 0; })) {
            fuzz::Fail("SideWrite drew past the bottom of the screen");
        }
    }
    if (flags & 1) {
        static pc::Frame frame;
        pc::Scanout(machine, frame);
    }
    pc::UseMachine(nullptr);
    return 0;
}
