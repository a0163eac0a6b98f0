// When a front-end draws and when it lets the process sleep: the display's pace, the blink of the
// text cursor and of blinking attributes on the adapter's frame clock, a pause that stops that
// clock, and the point at which a program that polls without news counts as waiting. Free of SDL
// and of the system clock (every call is given the time), so that the tests can check it.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "frontend/session/polls.h"
#include "platform/host/display_mode.h"
#include "platform/host/scanout.h"

namespace front {

class FramePacer {
  public:
    using Clock = std::chrono::steady_clock;

    static constexpr int kIdlePolls = front::kIdlePolls;
    // Polls in a row without news after which a key's answer counts as drawn whole.
    static constexpr int kAnswerPolls = 16;
    // The longest sleep unless set otherwise: what a host learns only by looking (a window
    // manager's frame around a new window, a resize whose signal came just before the sleep) is
    // seen within it.
    static constexpr std::chrono::milliseconds kLongestSleep{100};
    // The cursor turns every 8 frames, the blinking attribute every 16.
    static constexpr uint64_t kBlinkEdgeFrames = 8;

    explicit FramePacer(Clock::time_point start) : start_(start), next_present_(start) {}

    // The display shows a new picture every `interval`: at most one frame is drawn in each.
    void SetRefreshInterval(std::chrono::nanoseconds interval) { refresh_ = interval; }
    // Whether the cursor and blinking characters turn on the frame clock (true, the start); false
    // where the display blinks them itself: then there is one phase, as in graphics modes.
    void SetBlinks(bool blinks) { blinks_ = blinks; }
    // The longest sleep (kLongestSleep at the start); none: until the next blink edge, or for as
    // long as it takes when nothing blinks.
    void SetLongestSleep(std::optional<std::chrono::nanoseconds> longest) { longest_ = longest; }

    // The adapter's frame number at `now`, counted from the start, paused time left out.
    uint64_t FrameAt(const pc::DisplayMode& mode, Clock::time_point now) const;
    // The blink phase at `now`; nothing blinks in graphics modes, so one phase keeps the
    // scanout from running for nothing.
    pc::BlinkPhase PhaseAt(const pc::DisplayMode& mode, Clock::time_point now) const;
    // The moment adapter frame `frame` begins (rounded up, so that it lands inside the frame).
    Clock::time_point FrameStart(const pc::DisplayMode& mode, uint64_t frame) const;

    // The time from the start to the beginning of the adapter frame in progress at `now`,
    // paused time left out: the clock of a recording.
    std::chrono::nanoseconds FrameTime(const pc::DisplayMode& mode, Clock::time_point now) const {
        return FrameStart(mode, FrameAt(mode, now)) - start_;
    }

    // Whether a frame may be drawn at `now`, `changed` when the program changed the screen since
    // the last one; and that one was drawn at `now`, `changed` when it showed such a change (not
    // only a blink turn).
    bool FrameDue(Clock::time_point now, bool changed) const {
        if (answer_by_ && changed) return idle_.quiet() >= kAnswerPolls || now >= *answer_by_;
        return now >= next_present_;
    }
    void Presented(Clock::time_point now, bool changed);

    // A key was given to the program. The picture that answers it is not held back by the
    // display's pace: it is drawn as soon as the program has answered whole (kAnswerPolls polls
    // in a row without news after the change, so that an answer drawn in steps shows in one
    // picture), at the latest a refresh after the key. An answer the program never draws is
    // given up once it waits.
    void KeyGiven(Clock::time_point now) {
        if (!answer_by_) answer_by_ = now + refresh_;
    }

    // The program has ended: what it drew last is its whole answer.
    void ProgramEnded() { idle_.CountQuiet(kIdlePolls); }

    // Until when host input may wait unread: within a display refresh of a picture that showed a
    // change, what it changes could not be shown before the next frame is due anyway. Taken
    // then, a burst of it costs one wakeup a frame instead of one an event. After a blink turn
    // no burst is under way: input is taken at once, so that a key that comes just after one is
    // not kept waiting. `now` when input is taken at once.
    Clock::time_point InputHeldUntil(Clock::time_point now) const {
        return paused_ || !hold_input_ ? now : std::max(now, next_present_);
    }

    // Counts a poll; true when enough polls in a row brought nothing new to sleep.
    bool CountPoll(bool news) {
        const bool idle = idle_.Count(news);
        if (idle) answer_by_.reset();
        return idle;
    }
    // Counts `polls` polls known to have brought nothing new (never the one that completes the
    // count: that one is counted by CountPoll).
    void CountQuietPolls(int polls) { idle_.CountQuiet(polls); }
    // Something happened while sleeping: the next polls count afresh.
    void Woken() { idle_.Reset(); }
    // The polls in a row without news so far (at most kIdlePolls).
    int quiet_polls() const { return idle_.quiet(); }
    // The quiet polls still wanted to sleep.
    int quiet_polls_wanted() const { return idle_.wanted(); }

    // Whether the picture of one blink phase differs from another's; a blink edge that changes
    // nothing (the cursor hidden, no blinking characters) is nothing to wake for.
    using TurnChanges = std::function<bool(pc::BlinkPhase from, pc::BlinkPhase to)>;

    // The next moment the picture may change without the program: the next blink edge (that
    // changes the picture, when `changes` says which do), or the frame held back by the display's
    // pace when `frame_waiting`; never later than the longest sleep from `now`. While paused only
    // the longest sleep. Clock::time_point::max() when there is no longest sleep and nothing to
    // wake for.
    Clock::time_point WakeTime(const pc::DisplayMode& mode, Clock::time_point now,
                               bool frame_waiting, const TurnChanges& changes = nullptr) const;

    // Stops and restarts the frame clock: time paused is left out of every frame number.
    void Pause(Clock::time_point now);
    void Resume(Clock::time_point now);
    bool paused() const { return paused_; }

  private:
    Clock::time_point start_;
    Clock::time_point next_present_;
    bool hold_input_ = false;                     // the last picture showed a change
    std::optional<Clock::time_point> answer_by_;  // a key's answer is awaited
    std::chrono::nanoseconds refresh_{16'666'667};
    bool blinks_ = true;
    std::optional<std::chrono::nanoseconds> longest_ = kLongestSleep;
    QuietPolls idle_{kIdlePolls};
    bool paused_ = false;
    Clock::time_point paused_at_;
};

}  // namespace front
