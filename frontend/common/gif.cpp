#include "frontend/common/gif.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace front {
namespace {

// Where the logical screen's width and height stand in the file.
constexpr size_t kScreenSizeOffset = 6;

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

// `frame` at the top left of a black picture of `width` x `height`.
pc::Frame Padded(const pc::Frame& frame, int width, int height) {
    pc::Frame padded;
    padded.width = width;
    padded.height = height;
    padded.pixels.assign(static_cast<size_t>(width) * height, pc::PaletteColour(0));
    for (int y = 0; y < frame.height; ++y) {
        std::copy_n(frame.pixels.begin() + static_cast<ptrdiff_t>(y) * frame.width, frame.width,
                    padded.pixels.begin() + static_cast<ptrdiff_t>(y) * width);
    }
    return padded;
}

// A frame's own colour table: its colours in the order they come, filled up with black to a
// power of two, and each colour's place in it.
struct ColourTable {
    std::unordered_map<uint32_t, GifByteType> index;
    std::vector<GifColorType> colours;
};

// False when `rect` of `image` has more than 256 colours.
bool CollectColours(const pc::Frame& image, Rect rect, ColourTable& table) {
    for (int y = rect.y; y < rect.y + rect.height; ++y) {
        for (int x = rect.x; x < rect.x + rect.width; ++x) {
            const uint32_t pixel = image.pixels[static_cast<size_t>(y) * image.width + x];
            if (table.index.count(pixel) != 0) continue;
            if (table.colours.size() == 256) return false;
            table.index.emplace(pixel, static_cast<GifByteType>(table.colours.size()));
            uint8_t rgba[4];
            std::memcpy(rgba, &pixel, sizeof rgba);
            table.colours.push_back(GifColorType{rgba[0], rgba[1], rgba[2]});
        }
    }
    size_t size = 2;
    while (size < table.colours.size()) size *= 2;
    table.colours.resize(size, GifColorType{0, 0, 0});
    return true;
}

// Writes `rect` of `image` as one frame shown for `delay` hundredths of a second, drawn over
// what is on screen; false with the encoder's error in `code`.
bool PutFrame(GifFileType* gif, const pc::Frame& image, Rect rect, int delay,
              const ColourTable& table, int& code) {
    ColorMapObject* map =
        GifMakeMapObject(static_cast<int>(table.colours.size()), table.colours.data());
    if (map == nullptr) {
        code = E_GIF_ERR_NOT_ENOUGH_MEM;
        return false;
    }
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.DelayTime = delay;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    const size_t length = EGifGCBToExtension(&control, extension);
    bool ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) ==
                  GIF_OK &&
              EGifPutImageDesc(gif, rect.x, rect.y, rect.width, rect.height, false, map) == GIF_OK;
    std::vector<GifByteType> line(static_cast<size_t>(rect.width));
    for (int y = rect.y; ok && y < rect.y + rect.height; ++y) {
        const uint32_t* row = image.pixels.data() + static_cast<size_t>(y) * image.width;
        for (int x = 0; x < rect.width; ++x) {
            line[static_cast<size_t>(x)] = table.index.at(row[rect.x + x]);
        }
        ok = EGifPutLine(gif, line.data(), rect.width) == GIF_OK;
    }
    GifFreeMapObject(map);
    if (!ok) code = gif->Error;
    return ok;
}

}  // namespace

struct GifRecorder::Encoder {
    GifFileType* gif = nullptr;
    GifRecorder* recorder = nullptr;
    static int Write(GifFileType* gif, const GifByteType* data, int size) {
        GifRecorder& recorder = *static_cast<Encoder*>(gif->UserData)->recorder;
        if (!recorder.streamed_) {
            recorder.file_.insert(recorder.file_.end(), data, data + size);
            return size;
        }
        return recorder.output_->Write(data, static_cast<size_t>(size)) ? size : 0;
    }
    ~Encoder() {
        if (gif != nullptr) EGifCloseFile(gif, nullptr);
    }
};

GifRecorder::GifRecorder() = default;

GifRecorder::GifRecorder(OutputFile& out) : output_(&out) {}

GifRecorder::~GifRecorder() = default;

bool GifRecorder::Add(const pc::Frame& frame, std::chrono::nanoseconds at) {
    if (failed_) return false;
    if (!Consistent(frame)) return Refuse("the picture cannot be recorded");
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

bool GifRecorder::Finish(std::chrono::nanoseconds at) {
    if (failed_) return false;
    if (!have_pending_) return Refuse("nothing was shown to record");
    const int delay = static_cast<int>(std::max<int64_t>(0, Hundredths(at) - pending_since_));
    if (!WritePending(delay)) return false;
    int code = 0;
    const int closed = EGifCloseFile(encoder_->gif, &code);
    encoder_->gif = nullptr;
    encoder_.reset();
    have_pending_ = false;
    if (closed != GIF_OK) return Fail(code);
    // The screen is the largest picture recorded, known only now: bytes 6 to 9, little-endian.
    const uint8_t screen[4] = {
        static_cast<uint8_t>(width_ & 0xFF), static_cast<uint8_t>(width_ >> 8),
        static_cast<uint8_t>(height_ & 0xFF), static_cast<uint8_t>(height_ >> 8)};
    if (streamed_) {
        failed_ = !output_->WriteAt(kScreenSizeOffset, screen, sizeof screen);
    } else {
        std::copy(screen, screen + sizeof screen, file_.begin() + kScreenSizeOffset);
        failed_ = output_ != nullptr && !output_->Write(file_.data(), file_.size());
    }
    return !failed_;
}

bool GifRecorder::Refuse(std::string reason) {
    failed_ = true;
    error_ = std::move(reason);
    return false;
}

bool GifRecorder::Fail(int code) {
    failed_ = true;
    // A write the output refused is the output's failure, told by its own error().
    const bool output_refused =
        (code == E_GIF_ERR_WRITE_FAILED || code == E_GIF_ERR_DISK_IS_FULL) && output_ != nullptr &&
        !output_->error().empty();
    if (!output_refused) error_ = std::string("GIF encoder: ") + GifErrorString(code);
    return false;
}

bool GifRecorder::OpenFile() {
    streamed_ = output_ != nullptr && output_->rewritable();
    encoder_ = std::make_unique<Encoder>();
    encoder_->recorder = this;
    int code = 0;
    encoder_->gif = EGifOpen(encoder_.get(), &Encoder::Write, &code);
    if (encoder_->gif == nullptr) return Fail(code);
    GifFileType* gif = encoder_->gif;
    EGifSetGifVersion(gif, true);
    if (EGifPutScreenDesc(gif, pending_.width, pending_.height, 8, 0, nullptr) != GIF_OK) {
        return Fail(gif->Error);
    }
    // Played over and over, as players expect of an animation.
    static const GifByteType kLoop[] = {1, 0, 0};
    if (EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
        EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") != GIF_OK ||
        EGifPutExtensionBlock(gif, 3, kLoop) != GIF_OK || EGifPutExtensionTrailer(gif) != GIF_OK) {
        return Fail(gif->Error);
    }
    return true;
}

bool GifRecorder::WritePending(int delay) {
    if (encoder_ == nullptr && !OpenFile()) return false;
    // A picture of another size than the one before (a mode change) covers the whole screen
    // so far, black beyond its own pixels, so nothing of a larger picture stays around it.
    const bool resized = canvas_.width != pending_.width || canvas_.height != pending_.height;
    pc::Frame padded;
    if (resized && (pending_.width != width_ || pending_.height != height_)) {
        padded = Padded(pending_, width_, height_);
    }
    const pc::Frame& image = padded.width > 0 ? padded : pending_;
    const Rect rect = resized ? Rect{0, 0, image.width, image.height} : Changed(canvas_, pending_);
    ColourTable table;
    if (!CollectColours(image, rect, table)) {
        return Refuse("more than 256 colours in one picture");
    }
    int code = 0;
    if (!PutFrame(encoder_->gif, image, rect, delay, table, code)) return Fail(code);
    canvas_ = pending_;
    return true;
}

}  // namespace front
