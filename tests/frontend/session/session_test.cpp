// The host session driven by a front-end of the test's own: it sleeps only once the program has
// polled without news for a while, holds input back after a button change, wakes to a key, shows
// the final screen after the end, pauses, and gives the exit code its rule says.
#include "frontend/session/session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/machine_handle.h"
#include "platform/seam/bios_data.h"
#include "platform/seam/seam.h"

namespace {

using front::Session;

// The program: types each key it reads at the top left, one cell further each time; 'q' ends it
// with exit code 7.
int g_typed = 0;
void Typist() {
    for (;;) {
        const uint16_t key = pc::Interrupt(pc::kKeyboardInterrupt, 0x0000).ax;
        if ((key & 0xFF) == 'q') pc::Interrupt(pc::kDosInterrupt, 0x4C07);
        pc::PokeWord(0xB800, static_cast<uint16_t>(g_typed++ * 2),
                     static_cast<uint16_t>(0x0700 | (key & 0xFF)));
    }
}

constexpr uint16_t kKeyA = 0x1E61;
constexpr uint16_t kKeyQ = 0x1071;
constexpr uint16_t kKeyX = 0x2D78;

// A front-end that takes its input from a script: each sleep brings the next arrival, and the
// next TakeInput hands it to the session. It logs what the session asks of it: 't' a look for
// input, 'p' a poll of the running program, 's' a showing, 'w' a sleep for input, 'h' a sleep
// with input held back, 'S' the settled program.
class ScriptedFrontEnd : public front::SessionDriver {
  public:
    using Arrival = std::function<void(ScriptedFrontEnd&)>;

    explicit ScriptedFrontEnd(std::deque<Arrival> arrivals, Session::Settings settings = Quick())
        : session(*this, settings), arrivals_(std::move(arrivals)) {}

    // Input at every poll and a picture whenever asked, so that the counts do not hang on time.
    static Session::Settings Quick() {
        Session::Settings settings;
        settings.input_interval = std::chrono::nanoseconds(0);
        settings.refresh_interval = std::chrono::nanoseconds(0);
        return settings;
    }

    int Run() {
        g_typed = 0;
        return session.Run(machine, Typist);
    }

    bool TakeInput() override {
        log += 't';
        if (!arrived_) return false;
        Arrival arrival = std::move(*arrived_);
        arrived_.reset();
        arrival(*this);
        return true;
    }
    void Polled() override { log += 'p'; }
    bool Show(const front::Showing& showing) override {
        log += 's';
        if (showing.changed) ++changes_shown;
        return true;
    }
    void Wait(Clock::time_point, bool input) override {
        log += input ? 'w' : 'h';
        marks.emplace_back(log.back(), machine.polls());
        if (arrivals_.empty()) {
            ADD_FAILURE() << "a sleep with nothing left to come: " << log.substr(log.size() - 40);
            ended = 99;
            return;
        }
        arrived_ = std::move(arrivals_.front());
        arrivals_.pop_front();
    }
    std::optional<int> Ended() const override { return ended; }
    void Finished(std::optional<int> code) override { exit_code = code; }
    void Settled() override {
        log += 'S';
        marks.emplace_back('S', machine.polls());
    }

    // Arrivals.
    static Arrival Key(uint16_t word) {
        return [word](ScriptedFrontEnd& host) { host.keys_taken += host.session.PushKey(word); };
    }
    static Arrival Press() {
        return [](ScriptedFrontEnd& host) { host.session.Button(pc::MouseButton::kLeft, true); };
    }
    static Arrival Pause() {
        return [](ScriptedFrontEnd& host) { host.session.TogglePause(); };
    }
    static Arrival CloseFinalScreen() {
        return [](ScriptedFrontEnd& host) { host.session.CloseFinalScreen(); };
    }
    static Arrival EndWith(int code) {
        return [code](ScriptedFrontEnd& host) { host.ended = code; };
    }

    pc::MachineHandle machine{pc::MachineSettings{}};
    Session session;
    std::string log;
    // Each sleep and settling logged, with the machine's polls by then.
    std::vector<std::pair<char, uint64_t>> marks;
    std::optional<int> ended;
    std::optional<int> exit_code;  // as Finished was told it
    int keys_taken = 0;
    int changes_shown = 0;

  private:
    std::deque<Arrival> arrivals_;
    std::optional<Arrival> arrived_;
};

// Polls of the running program in `log` from `from` up to the first `what` after it.
int PollsUntil(const std::string& log, size_t from, char what) {
    const size_t end = log.find(what, from);
    EXPECT_NE(end, std::string::npos) << what << " never came after " << from << ": " << log;
    return static_cast<int>(std::count(log.begin() + from, log.begin() + end, 'p'));
}

TEST(Session, SleepsOnlyAfterQuietPollsAndAKeyWakesIt) {
    using Host = ScriptedFrontEnd;
    Host host({Host::Key(kKeyA), Host::Key(kKeyQ), Host::CloseFinalScreen()});
    EXPECT_EQ(host.Run(), 7);
    EXPECT_EQ(host.exit_code, 7);
    EXPECT_EQ(host.machine.Cell(0, 0), 0x0761) << "the key woke the sleep and reached the program";
    // A program that reads no key and draws nothing sleeps after kIdlePolls polls, not before.
    EXPECT_EQ(PollsUntil(host.log, 0, 'w'), front::kIdlePolls) << host.log;
    // The key's answer is shown before the next sleep, which again waits for a quiet run.
    const size_t woken = host.log.find('w') + 1;
    EXPECT_LT(host.log.find('s', woken), host.log.find('w', woken)) << host.log;
    EXPECT_EQ(PollsUntil(host.log, woken, 'w'), front::kIdlePolls + 1) << host.log;
    EXPECT_EQ(host.changes_shown, 2) << "the first picture and the key's";
}

TEST(Session, ExitCodes) {
    using Host = ScriptedFrontEnd;
    struct Case {
        const char* name;
        std::deque<Host::Arrival> arrivals;
        int code;
        std::optional<int> finished;  // the program's code, when it ended by itself
    };
    const Case cases[] = {
        {"a key on the final screen: the program's own",
         {Host::Key(kKeyQ), Host::CloseFinalScreen()},
         7,
         7},
        {"the host ends on the final screen: the host's",
         {Host::Key(kKeyQ), Host::EndWith(0)},
         0,
         7},
        {"the host ends while the program runs: the host's, the program stopped",
         {Host::EndWith(129)},
         129,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Host host(c.arrivals);
        EXPECT_EQ(host.Run(), c.code);
        EXPECT_EQ(host.exit_code, c.finished);
    }
}

// A quick click must not be lost between two polls: after a button changes, the program polls a
// few times before the host's next input is taken.
TEST(Session, AButtonChangeHoldsTheNextInputBack) {
    using Host = ScriptedFrontEnd;
    Host host({Host::Press(), Host::Key(kKeyQ), Host::CloseFinalScreen()});
    EXPECT_EQ(host.Run(), 7);
    EXPECT_EQ(host.machine.mouse().buttons & 1, 1);
    const size_t pressed = host.log.find("wt") + 2;
    EXPECT_EQ(host.log.substr(pressed, front::kButtonHoldPolls + 2),
              std::string(front::kButtonHoldPolls, 'p') + "tp")
        << host.log;
}

TEST(Session, PauseStopsTheProgramAndDropsItsKeys) {
    using Host = ScriptedFrontEnd;
    Host host({Host::Pause(), Host::Key(kKeyX), Host::Pause(), Host::Key(kKeyQ),
               Host::CloseFinalScreen()});
    EXPECT_EQ(host.Run(), 7);
    // While paused the host sleeps and answers, and the program does not run.
    const size_t paused = host.log.find('w');
    const size_t resumed = host.log.find('w', host.log.find('w', paused + 1) + 1);
    EXPECT_EQ(host.log.substr(paused, resumed - paused), "wtwt") << host.log;
    EXPECT_EQ(host.keys_taken, 1) << "only the key after the pause";
    EXPECT_EQ(host.machine.Cell(0, 0), 0x0720) << "the key typed while paused reached it";
    // Nothing pauses the final screen.
    host.session.TogglePause();
    EXPECT_FALSE(host.session.paused());
}

// The page's `ready` and the headless `wait` share the rule: the program has polled kSettledPolls
// times without news. Counting takes every poll: no sleep until then.
TEST(Session, SettledAfterQuietPollsWithoutSleeping) {
    using Host = ScriptedFrontEnd;
    Host host(
        {[](Host& h) { h.session.WatchSettle(); }, Host::Key(kKeyQ), Host::CloseFinalScreen()});
    // The first sleep brings the question; the settled program is told before it sleeps again.
    EXPECT_EQ(host.Run(), 7);
    const size_t asked = host.log.find("wt") + 2;
    EXPECT_EQ(PollsUntil(host.log, asked, 'S'), front::kSettledPolls) << host.log;
    EXPECT_GT(host.log.find('w', asked), host.log.find('S', asked));
}

// Where a poll of the session's costs much (the page), the machine lets the quiet ones pass: the
// program sleeps, settles and answers a key at the same polls of its own, with the session
// called at a few of them.
TEST(Session, QuietPollsPassedCountAsTheSessionsOwn) {
    using Host = ScriptedFrontEnd;
    std::vector<std::pair<char, uint64_t>> counted;
    size_t counted_polls = 0;
    for (const bool pass : {false, true}) {
        Session::Settings settings = Host::Quick();
        settings.pass_quiet_polls = pass;
        Host host({[](Host& h) { h.session.WatchSettle(); }, Host::Key(kKeyA), Host::Key(kKeyQ),
                   Host::CloseFinalScreen()},
                  settings);
        EXPECT_EQ(host.Run(), 7);
        EXPECT_EQ(host.machine.Cell(0, 0), 0x0761) << "the key reached the program";
        const size_t polls = std::count(host.log.begin(), host.log.end(), 'p');
        if (!pass) {
            counted = host.marks;
            counted_polls = polls;
            continue;
        }
        EXPECT_EQ(host.marks, counted) << host.log;
        EXPECT_LT(polls * 10, counted_polls) << host.log;
    }
}

// Where each picture costs much (the terminal), a change is shown once the program has answered
// whole: after a run of polls without more news.
TEST(Session, SettlingShowsAChangeOnceTheProgramHasAnswered) {
    using Host = ScriptedFrontEnd;
    Session::Settings settings = Host::Quick();
    settings.settle_polls = 16;
    settings.settle_time = std::chrono::hours(1);
    Host host({Host::Key(kKeyA), Host::Key(kKeyQ), Host::CloseFinalScreen()}, settings);
    EXPECT_EQ(host.Run(), 7);
    const size_t woken = host.log.find("wt") + 2;
    EXPECT_EQ(PollsUntil(host.log, woken, 's'), 16 + 1) << host.log;
}

// On a display whose pace would hold every picture after the first for an hour, the picture
// that answers a key is shown once the program has answered whole; the final screen, the answer
// to the key that ended the program, at once.
TEST(Session, AKeysAnswerIsShownDespiteThePace) {
    using Host = ScriptedFrontEnd;
    Session::Settings settings = Host::Quick();
    settings.refresh_interval = std::chrono::hours(1);
    Host host({Host::Key(kKeyA), Host::Key(kKeyQ), Host::CloseFinalScreen()}, settings);
    EXPECT_EQ(host.Run(), 7);
    const size_t woken = host.log.find('t', host.log.find_first_of("wh")) + 1;
    EXPECT_EQ(PollsUntil(host.log, woken, 's'), front::FramePacer::kAnswerPolls + 1) << host.log;
    const size_t ended = host.log.find('t', host.log.find_first_of("wh", woken)) + 1;
    EXPECT_EQ(host.log.find('s', ended), ended + 1) << host.log;
}

}  // namespace
