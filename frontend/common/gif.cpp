#include "frontend/common/gif.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace front {
namespace {

int64_t Hundredths(std::chrono::nanoseconds at) {
    return (at.count() + 5'000'000) / 10'000'000;
}

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
};

// The rectangle of `after` that differs from `before` (same size), at least one pixel.
Rect Changed(const pc::Frame& before, const pc::Frame& after) {
    int top = -1, bottom = -1, left = after.width, right = -1;
    for (int y = 0; y < after.height; ++y) {
        const uint32_t* a = before.pixels.data() + static_cast<size_t>(y) * after.width;
        const uint32_t* b = after.pixels.data() + static_cast<size_t>(y) * after.width;
        if (std::memcmp(a, b, sizeof(uint32_t) * static_cast<size_t>(after.width)) == 0) continue;
        if (top < 0) top = y;
        bottom = y;
        int x = 0;
        while (a[x] == b[x]) ++x;
        left = std::min(left, x);
        x = after.width - 1;
        while (a[x] == b[x]) --x;
        right = std::max(right, x);
    }
    if (top < 0) return {0, 0, 1, 1};
    return {left, top, right - left + 1, bottom - top + 1};
}

bool SameFrame(const pc::Frame& a, const pc::Frame& b) {
    return a.width == b.width && a.height == b.height && a.pixels == b.pixels;
}

bool Consistent(const pc::Frame& frame) {
    return frame.width > 0 && frame.height > 0 && frame.width <= 0xFFFF && frame.height <= 0xFFFF &&
           frame.pixels.size() == static_cast<size_t>(frame.width) * frame.height;
}

}  // namespace

struct GifRecorder::Encoder {
    GifFileType* gif = nullptr;
    std::vector<uint8_t> bytes;

    static int Write(GifFileType* gif, const GifByteType* data, int size) {
        auto* self = static_cast<Encoder*>(gif->UserData);
        self->bytes.insert(self->bytes.end(), data, data + size);
        return size;
    }
    ~Encoder() {
        if (gif != nullptr) EGifCloseFile(gif, nullptr);
    }
};

GifRecorder::GifRecorder() = default;
GifRecorder::~GifRecorder() = default;

bool GifRecorder::Add(const pc::Frame& frame, std::chrono::nanoseconds at) {
    if (!error_.empty()) return false;
    if (!Consistent(frame)) {
        error_ = "the picture cannot be recorded";
        return false;
    }
    if (have_pending_ && SameFrame(frame, pending_)) return true;
    const int64_t now = Hundredths(at);
    if (have_pending_ && now - pending_since_ >= kShortestDelay) {
        if (!WritePending(static_cast<int>(now - pending_since_))) return false;
        pending_since_ = now;
    } else if (!have_pending_) {
        pending_since_ = now;
    }
    // Else the frame on screen too short a time gives way to this one, which takes its start.
    pending_ = frame;
    have_pending_ = true;
    width_ = std::max(width_, frame.width);
    height_ = std::max(height_, frame.height);
    return true;
}

std::vector<uint8_t> GifRecorder::Finish(std::chrono::nanoseconds at) {
    std::vector<uint8_t> file;
    if (error_.empty() && !have_pending_) error_ = "nothing was shown to record";
    if (!error_.empty()) return file;
    const int delay = static_cast<int>(std::max<int64_t>(0, Hundredths(at) - pending_since_));
    if (!WritePending(delay)) return file;
    int code = 0;
    const int closed = EGifCloseFile(encoder_->gif, &code);
    encoder_->gif = nullptr;
    if (closed != GIF_OK) {
        error_ = GifErrorString(code);
        return file;
    }
    file = std::move(encoder_->bytes);
    encoder_.reset();
    // The screen is the largest picture recorded, known only now: bytes 6 to 9, little-endian.
    file[6] = static_cast<uint8_t>(width_ & 0xFF);
    file[7] = static_cast<uint8_t>(width_ >> 8);
    file[8] = static_cast<uint8_t>(height_ & 0xFF);
    file[9] = static_cast<uint8_t>(height_ >> 8);
    have_pending_ = false;
    return file;
}

bool GifRecorder::WritePending(int delay) {
    auto fail = [this](int code) {
        error_ = std::string("GIF encoder: ") + GifErrorString(code);
        return false;
    };
    if (encoder_ == nullptr) {
        encoder_ = std::make_unique<Encoder>();
        int code = 0;
        encoder_->gif = EGifOpen(encoder_.get(), &Encoder::Write, &code);
        if (encoder_->gif == nullptr) return fail(code);
        EGifSetGifVersion(encoder_->gif, true);
        if (EGifPutScreenDesc(encoder_->gif, pending_.width, pending_.height, 8, 0, nullptr) !=
            GIF_OK) {
            return fail(encoder_->gif->Error);
        }
        // Played over and over, as players expect of an animation.
        static const GifByteType kLoop[] = {1, 0, 0};
        GifFileType* gif = encoder_->gif;
        if (EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
            EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") != GIF_OK ||
            EGifPutExtensionBlock(gif, 3, kLoop) != GIF_OK ||
            EGifPutExtensionTrailer(gif) != GIF_OK) {
            return fail(gif->Error);
        }
    }
    GifFileType* gif = encoder_->gif;
    // A picture of another size than the one before (a mode change) covers the whole screen
    // so far, black beyond its own pixels, so nothing of a larger picture stays around it.
    const bool resized = canvas_.width != pending_.width || canvas_.height != pending_.height;
    pc::Frame padded;
    if (resized && (pending_.width != width_ || pending_.height != height_)) {
        padded.width = width_;
        padded.height = height_;
        padded.pixels.assign(static_cast<size_t>(width_) * height_, pc::PaletteColour(0));
        for (int y = 0; y < pending_.height; ++y) {
            std::copy_n(pending_.pixels.begin() + static_cast<ptrdiff_t>(y) * pending_.width,
                        pending_.width, padded.pixels.begin() + static_cast<ptrdiff_t>(y) * width_);
        }
    }
    const pc::Frame& image = padded.width > 0 ? padded : pending_;
    const Rect rect = resized ? Rect{0, 0, image.width, image.height} : Changed(canvas_, pending_);

    // The colours of the rectangle, in the order they come.
    std::unordered_map<uint32_t, GifByteType> index;
    std::vector<GifByteType> line(static_cast<size_t>(rect.width));
    std::vector<GifColorType> colours;
    for (int y = rect.y; y < rect.y + rect.height; ++y) {
        for (int x = rect.x; x < rect.x + rect.width; ++x) {
            const uint32_t pixel = image.pixels[static_cast<size_t>(y) * image.width + x];
            if (index.count(pixel) != 0) continue;
            if (colours.size() == 256) {
                error_ = "more than 256 colours in one picture";
                return false;
            }
            index.emplace(pixel, static_cast<GifByteType>(colours.size()));
            uint8_t rgba[4];
            std::memcpy(rgba, &pixel, sizeof rgba);
            colours.push_back(GifColorType{rgba[0], rgba[1], rgba[2]});
        }
    }
    int size = 2;
    while (size < static_cast<int>(colours.size())) size *= 2;
    colours.resize(static_cast<size_t>(size), GifColorType{0, 0, 0});
    ColorMapObject* map = GifMakeMapObject(size, colours.data());
    if (map == nullptr) return fail(E_GIF_ERR_NOT_ENOUGH_MEM);

    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.DelayTime = delay;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    const size_t length = EGifGCBToExtension(&control, extension);
    bool ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) ==
                  GIF_OK &&
              EGifPutImageDesc(gif, rect.x, rect.y, rect.width, rect.height, false, map) == GIF_OK;
    for (int y = rect.y; ok && y < rect.y + rect.height; ++y) {
        const uint32_t* row = image.pixels.data() + static_cast<size_t>(y) * image.width;
        for (int x = 0; x < rect.width; ++x) line[static_cast<size_t>(x)] = index[row[rect.x + x]];
        ok = EGifPutLine(gif, line.data(), rect.width) == GIF_OK;
    }
    GifFreeMapObject(map);
    if (!ok) return fail(gif->Error);
    canvas_ = pending_;
    return true;
}

}  // namespace front
