#include "display/screen_image.h"

#include <algorithm>

#include "display/video_calls.h"
#include "platform/seam/bios_data.h"
#include "platform/seam/seam.h"

namespace demo {

namespace {

constexpr uint16_t kInputStatusPort = 0x3DA;
constexpr uint8_t kHorizontalRetrace = 0x01;  // bit 0 of 3DAh
// Text video memory is 32 KiB from the segment's start (B800h:0000h-7FFFh, B000h:0000h-7FFFh).
constexpr int32_t kTextWindowBytes = 0x8000;

#include "display/banner_streams.inc"

// Reads the stream word by word and never past its end.
struct StreamReader {
    const uint8_t* bytes;
    size_t size;
    size_t at = 0;

    bool Next(uint16_t& word) {
        if (bytes == nullptr || size < 2 || at > size - 2) return false;
        word = static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
        at += 2;
        return true;
    }
};

// On a CGA a write outside the horizontal retrace shows as snow: wait for the end of any
// retrace in progress, then for the start of the next one, with interrupts off so that the
// write lands inside it.
void WaitForRetrace() {
    while (pc::InByte(kInputStatusPort) & kHorizontalRetrace) {
    }
    pc::DisableInterrupts();
    while (!(pc::InByte(kInputStatusPort) & kHorizontalRetrace)) {
    }
}

void WriteCell(uint16_t segment, int32_t offset, uint16_t cell) {
    if (offset < 0 || offset > kTextWindowBytes - 2) return;
    pc::PokeWord(segment, static_cast<uint16_t>(offset), cell);
}

}  // namespace

void PaintScreenImage(const int16_t& Top, const int16_t& Left, const int16_t& Bottom,
                      const int16_t& Right, const uint8_t* stream, const size_t& stream_bytes) {
    const int32_t stride = 2 * VideoState().ah();

    int32_t row_start = (Top - 1) * stride + (Left - 1) * 2;

    uint16_t segment = pc::kColourTextSegment;
    bool wait_retrace = false;
    if (MonoCrtc()) {
        segment = pc::kMonoTextSegment;
    } else {
        wait_retrace = !EgaBiosAnswered(EgaInformation());  // a CGA
    }

    const int32_t rows = Bottom - Top + 1;
    const int32_t columns = Right - Left + 1;
    if (rows <= 0 || columns <= 0) return;

    StreamReader reader{stream, stream_bytes};
    for (int32_t row = 0; row < rows; ++row) {
        int32_t position = row_start;
        int32_t cells_left = columns;
        while (cells_left > 0) {
            uint16_t word = 0;
            if (!reader.Next(word)) return;
            if (word == kRunMark) {
                uint16_t count_word = 0;
                uint16_t cell = 0;
                if (!reader.Next(count_word)) return;
                const int32_t count = count_word & 0xFF;
                if (count == 0 || count > kMaxRun) return;
                if (!reader.Next(cell)) return;
                // A run never leaves its row, even in a stream that says otherwise.
                const int32_t written = std::min(count, cells_left);
                for (int32_t i = 0; i < written; ++i) {
                    if (wait_retrace) WaitForRetrace();
                    WriteCell(segment, position, cell);
                    position += 2;
                }
                if (wait_retrace) pc::EnableInterrupts();
                cells_left -= written;
            } else {
                if (wait_retrace) WaitForRetrace();
                WriteCell(segment, position, word);
                if (wait_retrace) pc::EnableInterrupts();
                position += 2;
                cells_left -= 1;
            }
        }
        row_start += stride;
    }
}

const ScreenImage AdvancedBanner{2, 1, 14, 80, kAdvancedBannerStream, sizeof kAdvancedBannerStream};
const ScreenImage MouseBanner{2, 8, 14, 72, kMouseBannerStream, sizeof kMouseBannerStream};
const ScreenImage GraphicsBanner{2, 6, 14, 75, kGraphicsBannerStream, sizeof kGraphicsBannerStream};

void ShowAdvancedBanner() {
    const ScreenImage& image = AdvancedBanner;
    PaintScreenImage(image.Top, image.Left, image.Bottom, image.Right, image.Stream,
                     image.StreamBytes);
}

void ShowMouseBanner() {
    const ScreenImage& image = MouseBanner;
    PaintScreenImage(image.Top, image.Left, image.Bottom, image.Right, image.Stream,
                     image.StreamBytes);
}

void ShowGraphicsBanner() {
    const ScreenImage& image = GraphicsBanner;
    PaintScreenImage(image.Top, image.Left, image.Bottom, image.Right, image.Stream,
                     image.StreamBytes);
}

}  // namespace demo
