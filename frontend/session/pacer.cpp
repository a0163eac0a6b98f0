/*
 * Converts clock time into display frames and blink phases, and works out how long the caller may
 * sleep. Frames count from start_, so the blink follows from the time alone. Presented sets the
 * earliest time for the next picture, which WakeTime honours while a frame is waiting. Pause
 * freezes the count and Resume moves start_ to make up for it.
 */
#include "frontend/session/pacer.h"

#include <algorithm>

namespace front {
namespace {

using std::chrono::nanoseconds;

uint64_t FramesPerSecond(const pc::DisplayMode& mode) {
    // At least 1, since FrameStart divides by it.
    return static_cast<uint64_t>(std::max(1, mode.frames_per_second));
}

}  // namespace

uint64_t FramePacer::FrameAt(const pc::DisplayMode& mode, Clock::time_point now) const {
    if (paused_) now = paused_at_;
    if (now <= start_) return 0;
    const auto elapsed =
        static_cast<uint64_t>(std::chrono::duration_cast<nanoseconds>(now - start_).count());
    return elapsed * FramesPerSecond(mode) / 1'000'000'000u;
}

pc::BlinkPhase FramePacer::PhaseAt(const pc::DisplayMode& mode, Clock::time_point now) const {
    if (mode.graphics || !blinks_) return {};
    return pc::BlinkPhase::AtFrame(FrameAt(mode, now));
}

FramePacer::Clock::time_point FramePacer::FrameStart(const pc::DisplayMode& mode,
                                                     uint64_t frame) const {
    const uint64_t fps = FramesPerSecond(mode);
    // Rounded up, so that FrameAt at this time gives the same frame: at 60 a second, frame 1
    // starts at 16,666,667 ns, as one nanosecond earlier still counts as frame 0.
    return start_ + nanoseconds((frame * 1'000'000'000u + fps - 1) / fps);
}

void FramePacer::Presented(Clock::time_point now, bool changed) {
    // Whatever the presenting took counts towards the display's pace.
    next_present_ = now + refresh_ - std::chrono::milliseconds(1);
    hold_input_ = changed;
    if (changed) answer_by_.reset();
}

FramePacer::Clock::time_point FramePacer::WakeTime(const pc::DisplayMode& mode,
                                                   Clock::time_point now, bool frame_waiting,
                                                   const TurnChanges& changes) const {
    Clock::time_point wake = longest_ ? now + *longest_ : Clock::time_point::max();
    if (paused_) return wake;
    if (frame_waiting) wake = std::min(wake, next_present_);
    if (!mode.graphics && blinks_) {
        // The phases come round in 32 frames: past that, no edge changes anything.
        const uint64_t frame = FrameAt(mode, now);
        const pc::BlinkPhase phase = pc::BlinkPhase::AtFrame(frame);
        // Starts at the first edge after the current frame, even when that frame is itself an
        // edge.
        for (uint64_t edge = (frame / kBlinkEdgeFrames + 1) * kBlinkEdgeFrames; edge <= frame + 32;
             edge += kBlinkEdgeFrames) {
            // Without a callback the next edge counts as a change.
            if (!changes || changes(phase, pc::BlinkPhase::AtFrame(edge))) {
                wake = std::min(wake, FrameStart(mode, edge));
                break;
            }
        }
    }
    return std::max(wake, now);
}

void FramePacer::Pause(Clock::time_point now) {
    // A repeated pause must keep the first paused_at_, or Resume would shift too little.
    if (paused_) return;
    paused_ = true;
    paused_at_ = now;
}

void FramePacer::Resume(Clock::time_point now) {
    if (!paused_) return;
    paused_ = false;
    // Pausing at 2 s and resuming at 5 s moves start_ by 3 s, so frames go on from where they
    // stopped.
    start_ += now - paused_at_;
    idle_.Reset();
}

}  // namespace front
