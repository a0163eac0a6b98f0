// The pace of a front-end: blink phases on the adapter's frame clock, sleeps that end at the next
// thing to show, a pause that stops the clock, and when polling without news counts as waiting.
#include "frontend/session/pacer.h"

#include <gtest/gtest.h>

namespace {

using front::FramePacer;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;

const FramePacer::Clock::time_point kStart{std::chrono::seconds(1000)};

pc::DisplayMode Text70() {
    return pc::DisplayMode{};  // 80x25 at 70 frames a second
}

pc::DisplayMode Graphics60() {
    pc::DisplayMode mode;
    mode.graphics = true;
    mode.frames_per_second = 60;
    return mode;
}

// Frame n of a 70 Hz display starts at n/70 s: 8 frames lit, 8 dark for the cursor; 16 shown and
// 16 hidden for blinking characters.
TEST(FramePacer, BlinkPhasesFollowTheAdaptersFrames) {
    const FramePacer pacer(kStart);
    struct Case {
        nanoseconds after;
        uint64_t frame;
        bool cursor_lit;
        bool blink_visible;
    };
    const Case cases[] = {
        {nanoseconds(0), 0, true, true},
        {nanoseconds(114'285'714), 7, true, true},   // just before frame 8
        {nanoseconds(114'285'715), 8, false, true},  // frame 8 begins
        {milliseconds(230), 16, true, false},
        {milliseconds(460), 32, true, true},
        {std::chrono::seconds(3600), 252000, true, true},  // an hour on: no drift
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pacer.FrameAt(Text70(), kStart + c.after), c.frame) << c.after.count();
        const pc::BlinkPhase phase = pacer.PhaseAt(Text70(), kStart + c.after);
        EXPECT_EQ(phase.cursor_lit, c.cursor_lit) << c.after.count();
        EXPECT_EQ(phase.blink_visible, c.blink_visible) << c.after.count();
    }
    // Nothing blinks in graphics: always the one phase, so nothing is scanned out for it.
    const pc::BlinkPhase graphics = pacer.PhaseAt(Graphics60(), kStart + milliseconds(150));
    EXPECT_TRUE(graphics.cursor_lit);
    EXPECT_TRUE(graphics.blink_visible);
}

TEST(FramePacer, WakesAtTheNextBlinkEdgeOrTheHeldFrame) {
    FramePacer pacer(kStart);
    pacer.SetRefreshInterval(milliseconds(20));
    // Text: the next 8th frame; the wake lands inside it.
    const auto wake = pacer.WakeTime(Text70(), kStart + milliseconds(50), false);
    EXPECT_EQ(pacer.FrameAt(Text70(), wake), 8u);
    EXPECT_EQ(pacer.FrameAt(Text70(), wake - nanoseconds(1)), 7u);
    // Graphics with nothing to draw: only the longest sleep.
    EXPECT_EQ(pacer.WakeTime(Graphics60(), kStart, false), kStart + FramePacer::kLongestSleep);
    // A frame held back by the display's pace comes first.
    pacer.Presented(kStart, true);
    EXPECT_FALSE(pacer.FrameDue(kStart + milliseconds(18), true));
    EXPECT_TRUE(pacer.FrameDue(kStart + milliseconds(19), true));
    EXPECT_EQ(pacer.WakeTime(Graphics60(), kStart + milliseconds(5), true),
              kStart + milliseconds(19));
    // Never in the past.
    EXPECT_EQ(pacer.WakeTime(Graphics60(), kStart + milliseconds(50), true),
              kStart + milliseconds(50));
}

// The terminal blinks by itself and the page sleeps for as long as nothing can change: then
// there is one phase, and no wake but the held frame.
TEST(FramePacer, WithoutBlinkingOrLongestSleep) {
    FramePacer pacer(kStart);
    pacer.SetBlinks(false);
    const pc::BlinkPhase phase = pacer.PhaseAt(Text70(), kStart + milliseconds(120));
    EXPECT_TRUE(phase.cursor_lit);
    EXPECT_TRUE(phase.blink_visible);
    EXPECT_EQ(pacer.WakeTime(Text70(), kStart, false), kStart + FramePacer::kLongestSleep);
    pacer.SetLongestSleep(std::nullopt);
    EXPECT_EQ(pacer.WakeTime(Text70(), kStart, false), FramePacer::Clock::time_point::max());
    pacer.SetBlinks(true);
    EXPECT_EQ(pacer.FrameAt(Text70(), pacer.WakeTime(Text70(), kStart, false)), 8u);
    EXPECT_EQ(pacer.WakeTime(Graphics60(), kStart, false), FramePacer::Clock::time_point::max());
}

// Only a blink edge that changes the picture wakes: with the cursor hidden the first is the
// blinking characters' turn at frame 16, and with nothing blinking there is none to wait for.
TEST(FramePacer, WakesOnlyForABlinkTurnThatChangesThePicture) {
    FramePacer pacer(kStart);
    pacer.SetLongestSleep(std::nullopt);
    const auto characters_only = [](pc::BlinkPhase from, pc::BlinkPhase to) {
        return from.blink_visible != to.blink_visible;
    };
    EXPECT_EQ(pacer.FrameAt(Text70(), pacer.WakeTime(Text70(), kStart, false, characters_only)),
              16u);
    const auto nothing = [](pc::BlinkPhase, pc::BlinkPhase) { return false; };
    EXPECT_EQ(pacer.WakeTime(Text70(), kStart, false, nothing),
              FramePacer::Clock::time_point::max());
}

// Input waits while the display's pace holds the next frame back after a change, and no longer;
// not after a blink turn, where no burst of input is under way; never while paused, where the
// window answers at once.
TEST(FramePacer, InputWaitsForTheNextFrameOnly) {
    FramePacer pacer(kStart);
    pacer.SetRefreshInterval(milliseconds(20));
    EXPECT_EQ(pacer.InputHeldUntil(kStart), kStart);  // nothing shown yet
    pacer.Presented(kStart, true);
    EXPECT_EQ(pacer.InputHeldUntil(kStart + milliseconds(5)), kStart + milliseconds(19));
    EXPECT_EQ(pacer.InputHeldUntil(kStart + milliseconds(19)), kStart + milliseconds(19));
    EXPECT_EQ(pacer.InputHeldUntil(kStart + milliseconds(30)), kStart + milliseconds(30));
    pacer.Presented(kStart + milliseconds(40), false);
    EXPECT_EQ(pacer.InputHeldUntil(kStart + milliseconds(45)), kStart + milliseconds(45));
    pacer.Presented(kStart + milliseconds(60), true);
    pacer.Pause(kStart + milliseconds(65));
    EXPECT_EQ(pacer.InputHeldUntil(kStart + milliseconds(66)), kStart + milliseconds(66));
}

// A key's answer is drawn as soon as the program has answered whole, though a picture was drawn
// just before the key; at the latest a refresh after the key while the program keeps drawing;
// and an answer the program never draws lends its haste to no later picture.
TEST(FramePacer, AKeysAnswerIsNotHeldByThePace) {
    const auto key = kStart + milliseconds(2);
    {
        FramePacer pacer(kStart);
        pacer.SetRefreshInterval(milliseconds(20));
        pacer.Presented(kStart, false);  // a blink turn
        pacer.KeyGiven(key);
        pacer.CountPoll(true);  // the key taken, then the poll that finds the answer
        pacer.CountPoll(true);
        for (int i = 0; i < FramePacer::kAnswerPolls; ++i) {
            ASSERT_FALSE(pacer.FrameDue(key, true)) << i;
            pacer.CountPoll(false);
        }
        EXPECT_TRUE(pacer.FrameDue(key, true));
        EXPECT_FALSE(pacer.FrameDue(key, false));  // a blink turn keeps the pace
        pacer.Presented(key, true);
        pacer.CountPoll(true);  // more of the program's drawing keeps the pace again
        for (int i = 0; i < FramePacer::kAnswerPolls; ++i) pacer.CountPoll(false);
        EXPECT_FALSE(pacer.FrameDue(key + milliseconds(1), true));
    }
    {
        FramePacer pacer(kStart);
        pacer.SetRefreshInterval(milliseconds(20));
        pacer.Presented(kStart, true);
        pacer.KeyGiven(key);
        pacer.CountPoll(true);
        EXPECT_FALSE(pacer.FrameDue(key + milliseconds(19), true));
        EXPECT_TRUE(pacer.FrameDue(key + milliseconds(20), true));
    }
    {
        FramePacer pacer(kStart);
        pacer.SetRefreshInterval(milliseconds(20));
        pacer.Presented(kStart, true);
        pacer.KeyGiven(key);
        while (!pacer.CountPoll(false)) {
        }
        EXPECT_FALSE(pacer.FrameDue(key + milliseconds(1), true));
        EXPECT_TRUE(pacer.FrameDue(kStart + milliseconds(19), true));
    }
}

TEST(FramePacer, PauseStopsTheFrameClock) {
    FramePacer pacer(kStart);
    const auto paused_at = kStart + milliseconds(100);  // frame 7
    pacer.Pause(paused_at);
    EXPECT_TRUE(pacer.paused());
    EXPECT_EQ(pacer.FrameAt(Text70(), paused_at + std::chrono::seconds(5)), 7u);
    // While paused nothing blinks: only the longest sleep, to look at signals.
    EXPECT_EQ(pacer.WakeTime(Text70(), paused_at + milliseconds(1), false),
              paused_at + milliseconds(1) + FramePacer::kLongestSleep);
    pacer.Resume(paused_at + std::chrono::seconds(5));
    EXPECT_FALSE(pacer.paused());
    // 10 s after the start, 5 s of them paused: frame 350 as after 5 s.
    EXPECT_EQ(pacer.FrameAt(Text70(), kStart + std::chrono::seconds(10)), 350u);
    EXPECT_EQ(pacer.FrameTime(Text70(), kStart + std::chrono::seconds(10)),
              std::chrono::seconds(5));
    // A second pause adds up with the first.
    pacer.Pause(kStart + std::chrono::seconds(10));
    pacer.Resume(kStart + std::chrono::seconds(12));
    EXPECT_EQ(pacer.FrameAt(Text70(), kStart + std::chrono::seconds(13)), 420u);
}

TEST(FramePacer, SleepsOnlyAfterPollsInARowWithoutNews) {
    FramePacer pacer(kStart);
    for (int i = 1; i < FramePacer::kIdlePolls; ++i) ASSERT_FALSE(pacer.CountPoll(false)) << i;
    EXPECT_TRUE(pacer.CountPoll(false));
    // News starts the count again, and so does a wake-up by an event.
    EXPECT_FALSE(pacer.CountPoll(true));
    for (int i = 1; i < FramePacer::kIdlePolls; ++i) ASSERT_FALSE(pacer.CountPoll(false)) << i;
    pacer.Woken();
    EXPECT_FALSE(pacer.CountPoll(false));
}

}  // namespace
