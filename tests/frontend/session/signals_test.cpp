// The signals that end a host: noted, and the sleep woken the moment one comes, from any thread;
// a session ends at once with 128 + the signal and the program stopped.
#include "frontend/session/signals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <thread>

#include "frontend/session/session.h"
#include "platform/host/machine_handle.h"
#include "platform/seam/bios_data.h"
#include "platform/seam/seam.h"

namespace {

using front::HostSignals;
using Clock = std::chrono::steady_clock;

TEST(HostSignals, ASignalFromElsewhereEndsTheSleepAtOnce) {
    HostSignals signals({SIGTERM, SIGHUP}, false);
    EXPECT_EQ(HostSignals::Pending(), 0);
    std::thread sender([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        kill(getpid(), SIGHUP);
    });
    const Clock::time_point start = Clock::now();
    EXPECT_FALSE(front::WaitFor(-1, 0, start + std::chrono::seconds(60)));
    sender.join();
    // Far less than the minute asked for: the pipe woke it, not the time.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(30));
    EXPECT_EQ(HostSignals::Pending(), SIGHUP);
    // A later sleep does not wait at all.
    EXPECT_FALSE(front::WaitFor(-1, 0, Clock::time_point::max()));
}

TEST(HostSignals, AStopIsTakenOnceAndLeavesNoWake) {
    HostSignals signals({SIGTERM}, true);
    raise(SIGTSTP);
    EXPECT_EQ(HostSignals::Pending(), 0);
    EXPECT_TRUE(HostSignals::TakeStop());
    EXPECT_FALSE(HostSignals::TakeStop());
    const Clock::time_point start = Clock::now();
    front::WaitFor(-1, 0, start + std::chrono::milliseconds(30));
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(30)) << "the stop's byte woke it";
}

TEST(HostSignals, NothingIsPendingOnceTheyAreGone) {
    {
        HostSignals signals({SIGTERM}, false);
        raise(SIGTERM);
        EXPECT_EQ(HostSignals::Pending(), SIGTERM);
    }
    EXPECT_EQ(HostSignals::Pending(), 0);
}

// A program that waits for keys forever, and a host that sleeps whenever asked: the signal comes
// in its first sleep.
void WaitForKeys() {
    for (;;) pc::Interrupt(pc::kKeyboardInterrupt, 0x0000);
}

class SignalledFrontEnd : public front::SessionDriver {
  public:
    bool TakeInput() override { return false; }
    bool Show(const front::Showing&) override { return true; }
    void Wait(Clock::time_point, bool) override {
        ++waits;
        raise(SIGTERM);
    }
    std::optional<int> Ended() const override { return std::nullopt; }
    void Finished(std::optional<int>) override { finished = true; }

    int waits = 0;
    bool finished = false;
};

TEST(HostSignals, EndTheSessionAtOnce) {
    HostSignals signals({SIGINT, SIGTERM}, false);
    SignalledFrontEnd host;
    front::Session session(host, {});
    pc::MachineHandle machine(pc::MachineSettings{});
    EXPECT_EQ(session.Run(machine, WaitForKeys), 128 + SIGTERM);
    EXPECT_EQ(host.waits, 1);
    EXPECT_FALSE(host.finished) << "the program was stopped, not ended";
}

}  // namespace
