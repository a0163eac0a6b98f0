// Recording the screen as an animated GIF: lossless (a frame has at most 256 colours, the
// adapters show 16), each frame with the time it was on screen, only the rectangle that changed.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "frontend/common/output_file.h"
#include "platform/host/frame.h"

namespace front {

class GifRecorder {
  public:
    // A frame is on screen at least this long in the file: players show shorter delays as a
    // tenth of a second, so a quicker change gives way to the one after it.
    static constexpr int kShortestDelay = 2;  // hundredths of a second

    // The file made in memory, for TakeFile once finished.
    GifRecorder();
    // The file written into `out` frame by frame as it is made, so that a recording's memory stays
    // flat in its length; held in memory until Finish only where `out` cannot be written over (a
    // FIFO, a standard stream), since the screen's size is known only at the end.
    explicit GifRecorder(OutputFile& out);
    ~GifRecorder();
    GifRecorder(const GifRecorder&) = delete;
    GifRecorder& operator=(const GifRecorder&) = delete;

    // The picture shows `frame` from `at` on (time since the recording started, never going
    // back). A frame equal to the one before adds nothing. False, with error() set, when the
    // frame cannot be encoded; the recording then takes nothing more.
    bool Add(const pc::Frame& frame, std::chrono::nanoseconds at);
    // Ends the last frame at `at` and completes the file; false with error() set when there was
    // no frame or the encoder failed (the output's own failure is its error()). The delays add up
    // to `at` less the first frame's time, in hundredths of a second: each is rounded from the
    // recording's clock, not on its own.
    bool Finish(std::chrono::nanoseconds at);
    // The file made in memory, once finished.
    std::vector<uint8_t> TakeFile() { return std::move(file_); }

    const std::string& error() const { return error_; }

  private:
    struct Encoder;
    // Opens the encoder and writes the file's head: the screen, played in a loop.
    bool OpenFile();
    bool WritePending(int delay);
    bool Fail(int code);  // error_ from the encoder's code
    bool Refuse(std::string reason);

    OutputFile* output_ = nullptr;  // where the file goes; nullptr: into memory
    bool streamed_ = false;         // written into output_ as it is made
    std::vector<uint8_t> file_;     // the file so far, unless streamed
    bool failed_ = false;           // error_, or the output's own error()
    std::unique_ptr<Encoder> encoder_;
    pc::Frame canvas_;   // what a player shows after the frames written so far
    pc::Frame pending_;  // the newest frame, written once its end is known
    bool have_pending_ = false;
    int64_t pending_since_ = 0;   // in hundredths of a second on the recording's clock
    int width_ = 0, height_ = 0;  // the largest picture so far: the file's screen
    std::string error_;
};

}  // namespace front
