// GIF files read back with giflib's own decoder: each frame as a player shows it (the whole
// screen, after the frame before was disposed of as it asked), with its delay.
#pragma once

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/host/frame.h"

namespace test {

// A black picture (opaque, as the scanout's pixels are).
inline pc::Frame Blank(int width, int height) {
    pc::Frame frame;
    frame.width = width;
    frame.height = height;
    frame.pixels.assign(static_cast<size_t>(width) * height, pc::PaletteColour(0));
    return frame;
}

struct Decoded {
    std::vector<pc::Frame> frames;  // the screen after each image, as a player shows it
    // Hundredths of a second, the unit GIF stores, with one entry for each entry in `frames` and
    // `images`.
    std::vector<int> delays;
    std::vector<GifImageDesc> images;
    int width = 0, height = 0;
};

// The source giflib pulls from: `at` moves forward with each call, and `bytes` is only borrowed,
// so the vector must outlive the decoding.
struct Reader {
    const std::vector<uint8_t>* bytes;
    size_t at = 0;
    static int Read(GifFileType* gif, GifByteType* out, int size) {
        auto* self = static_cast<Reader*>(gif->UserData);
        // Clamped to what is left: with 10 bytes remaining, a request for 255 copies 10 and the
        // next one returns 0, which giflib takes as a failed read.
        const size_t n = std::min(static_cast<size_t>(size), self->bytes->size() - self->at);
        std::memcpy(out, self->bytes->data() + self->at, n);
        self->at += n;
        return static_cast<int>(n);
    }
};

inline Decoded Decode(const std::vector<uint8_t>& bytes) {
    Decoded decoded;
    Reader reader{&bytes};
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, &Reader::Read, &error);
    EXPECT_NE(gif, nullptr) << GifErrorString(error);
    if (gif == nullptr) return decoded;
    EXPECT_EQ(DGifSlurp(gif), GIF_OK) << GifErrorString(gif->Error);
    decoded.width = gif->SWidth;
    decoded.height = gif->SHeight;
    pc::Frame screen = Blank(gif->SWidth, gif->SHeight);
    int disposal = DISPOSE_DO_NOT;
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        // `disposal` still holds the previous image's mode here, so this must run before the
        // current image's own mode replaces it below.
        if (disposal == DISPOSE_BACKGROUND) screen = Blank(gif->SWidth, gif->SHeight);
        // Zeroed first, so an image without a graphics control extension reports delay 0 and the
        // next image is drawn over it.
        GraphicsControlBlock control{};
        DGifSavedExtensionToGCB(gif, i, &control);
        disposal = control.DisposalMode;
        const GifImageDesc& desc = image.ImageDesc;
        // An image's own colour table takes precedence over the file's global one.
        const ColorMapObject* map = desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap;
        EXPECT_NE(map, nullptr);
        for (int y = 0; y < desc.Height; ++y) {
            for (int x = 0; x < desc.Width; ++x) {
                const GifColorType c = map->Colors[image.RasterBits[y * desc.Width + x]];
                const uint8_t rgba[4] = {c.Red, c.Green, c.Blue, 0xFF};
                // Images may cover just part of the screen. With Left 3, Top 2 and a screen 10
                // wide, the image's pixel (1, 0) lands at 2 * 10 + 3 + 1 = 24.
                std::memcpy(
                    &screen
                         .pixels[static_cast<size_t>(desc.Top + y) * screen.width + desc.Left + x],
                    rgba, 4);
            }
        }
        decoded.frames.push_back(screen);
        decoded.delays.push_back(control.DelayTime);
        decoded.images.push_back(desc);
    }
    DGifCloseFile(gif, &error);
    return decoded;
}

}  // namespace test
