/*
 * Asks the video BIOS where a ROM font lies and copies its glyphs byte by byte into a string for
 * the caller. The registers and the work string are shared state, so one capture must finish
 * before the next starts.
 */
#include "render/font_capture.h"

#include "platform/seam/bios_data.h"

namespace demo {

namespace {

FontCaptureState capture;

constexpr uint16_t kGetFontInformation = 0x1130;

// BH selector of AX=1130h for each glyph height; 0 for none.
uint16_t RomFontSelector(int16_t height) {
    switch (height) {
        case 16:
            return 6;
        case 14:
            return 2;
        case 8:
            return 3;
        default:
            return 0;
    }
}

}  // namespace

FontCaptureState& FontCapture() {
    return capture;
}

void ResetFontCapture() {
    capture = FontCaptureState{};
}

String GetRomFont(const int16_t& Height) {
    const uint16_t selector = RomFontSelector(Height);
    // Without a selector the BIOS would answer from whatever BX the last capture left behind.
    if (selector == 0) return String();

    RegisterRecord& regs = capture.Registers;
    regs.BX = static_cast<uint16_t>(selector << 8);
    regs.AX = kGetFontInformation;
    CallInterrupt(pc::kVideoInterrupt, regs);

    // At most 16 * 256 = 4096, well within 16 bits.
    const int16_t size = static_cast<int16_t>(Height * 256);
    // Sized first, because BlockCopy writes into the string's existing bytes and cannot grow it.
    capture.WorkString = RepeatChar(size, 0);
    BlockCopy(regs.ES, regs.BP, DataSegment(), StringAddress(capture.WorkString),
              static_cast<uint16_t>(size), 0);

    String font = std::move(capture.WorkString);
    capture.WorkString.clear();
    return font;
}

void BlockCopy(const uint16_t& FromSeg, const uint16_t& FromOff, const uint16_t& ToSeg,
               const uint16_t& ToOff, const uint16_t& Count, const uint16_t& Backward) {
    // Local copies hold the segments and count steady even if the copy overwrites the variables
    // behind the references.
    const uint16_t from_seg = FromSeg, to_seg = ToSeg, count = Count;
    uint16_t from = FromOff, to = ToOff;
    // Adding 0xFFFF steps back by one: 0x1234 becomes 0x1233.
    const uint16_t step = Backward == 0 ? 1 : 0xFFFF;  // +1 or -1, wrapping
    for (uint16_t k = 0; k < count; ++k) {
        FarWrite(to_seg, to, FarRead(from_seg, from));
        from = static_cast<uint16_t>(from + step);
        to = static_cast<uint16_t>(to + step);
    }
}

}  // namespace demo
