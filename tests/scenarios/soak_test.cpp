// The whole program under a seeded stream of random keys, mouse moves and button changes, run
// after run: every run must end by itself with exit code 0 within a bound of polls, and the
// heap must not grow from run to run.
//
// Short by default; GLYPHDEMO_SOAK_RUNS=N runs N seeds (GLYPHDEMO_SOAK_SEED=S starts at S), e.g.
//   GLYPHDEMO_SOAK_RUNS=2000 build/asan/tests/glyphdemo_tests --gtest_filter='Soak.*'
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "driver/driver.h"
#include "platform/host/program.h"
#include "platform/machine/machine.h"
#include "platform/seam/seam.h"
#include "tests/support/scripted_host.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GLYPHDEMO_SOAK_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define GLYPHDEMO_SOAK_ASAN 1
#endif

#ifdef GLYPHDEMO_SOAK_ASAN
// The address sanitizer's own count (its header comes with clang only).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace {

// Bytes the program's heap holds at the moment.
size_t HeapInUse() {
#ifdef GLYPHDEMO_SOAK_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

long PeakResidentKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

uint32_t EnvNumber(const char* name, uint32_t fallback) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') return fallback;
    return static_cast<uint32_t>(std::strtoul(text, nullptr, 10));
}

// Keys: Enter and Escape often enough to pass every screen, the other keys the program may
// meet, and now and then any word at all.
constexpr uint16_t kEnter = 0x1C0D;
constexpr uint16_t kEscape = 0x011B;
constexpr uint16_t kOtherKeys[] = {0x3920, 0x1E61, 0x1E41, 0x0231, 0x3B00, 0x4800,
                                   0x0E08, 0x0F09, 0x5300, 0x4400, 0x2C1A, 0x0000};

// The host's turn of a user who presses, moves and types at random. Every poll may bring one
// event.
class RandomUser {
  public:
    RandomUser(uint32_t seed, uint64_t max_polls) : random_(seed), max_polls_(max_polls) {}

    void Turn(pc::Machine& machine, uint64_t poll) {
        if (poll > max_polls_) {
            exceeded_ = true;
            machine.Stop();
            return;
        }
        if (machine.adapter().mode.graphics) saw_graphics_ = true;
        if (machine.mouse().visible()) saw_mouse_cursor_ = true;
        if (Chance(7, 8)) return;
        ++events_;
        const int kind = Below(20);
        if (kind < 11) {
            // Moves past every edge too: the driver keeps the mouse inside its ranges.
            machine.mouse().MoveTo(machine, Between(-200, 900), Between(-200, 600));
        } else if (kind < 16) {
            const auto button =
                static_cast<pc::MouseDriver::Button>(Below(pc::MouseDriver::kButtons));
            machine.mouse().SetButton(button, Chance(1, 2));
        } else {
            machine.keyboard().Push(Key());
        }
    }

    uint64_t events() const { return events_; }
    bool exceeded() const { return exceeded_; }
    bool saw_graphics() const { return saw_graphics_; }
    bool saw_mouse_cursor() const { return saw_mouse_cursor_; }

  private:
    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    int Between(int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random_);
    }
    bool Chance(int k, int n) { return Below(n) < k; }

    uint16_t Key() {
        const int pick = Below(20);
        if (pick < 6) return kEnter;
        if (pick < 10) return kEscape;
        if (pick < 19) return kOtherKeys[Below(static_cast<int>(std::size(kOtherKeys)))];
        return static_cast<uint16_t>(std::uniform_int_distribution<int>(0, 0xFFFF)(random_));
    }

    std::mt19937 random_;
    uint64_t max_polls_;
    uint64_t events_ = 0;
    bool exceeded_ = false;
    bool saw_graphics_ = false;
    bool saw_mouse_cursor_ = false;
};

// Most runs on the adapters that show everything; the others end sooner, some at once.
struct RunSetup {
    pc::AdapterProfile adapter;
    bool mouse;
};
RunSetup SetupFor(uint32_t seed) {
    constexpr pc::AdapterProfile kProfiles[] = {
        pc::AdapterProfile::Vga,      pc::AdapterProfile::Vga,  pc::AdapterProfile::Vga,
        pc::AdapterProfile::Ega,      pc::AdapterProfile::Ega,  pc::AdapterProfile::VgaMono,
        pc::AdapterProfile::EgaMono,  pc::AdapterProfile::Mcga, pc::AdapterProfile::Cga,
        pc::AdapterProfile::Hercules, pc::AdapterProfile::Mda,
    };
    constexpr size_t kCount = std::size(kProfiles);
    return {kProfiles[seed % kCount], (seed / kCount) % 5 != 4};
}

// A run ends long before this: each screen waits for one of a few keys that come every few
// dozen polls.
constexpr uint64_t kMaxPolls = 2'000'000;

struct RunResult {
    pc::ProgramOutcome outcome;
    uint64_t polls = 0;
    uint64_t events = 0;
    bool exceeded = false;
    bool saw_graphics = false;
    bool saw_mouse_cursor = false;
};

RunResult RunOnce(uint32_t seed, const RunSetup& setup) {
    pc::Machine machine(pc::Machine::Options{setup.adapter, setup.mouse});
    RandomUser user(seed, kMaxPolls);
    test::ScriptedHost host([&user](pc::Machine& m, uint64_t poll) { user.Turn(m, poll); });
    machine.SetHost(&host);
    RunResult result;
    result.outcome = pc::RunProgram(machine, demo::ProgramStart);
    pc::UseMachine(nullptr);
    result.polls = host.polls();
    result.events = user.events();
    result.exceeded = user.exceeded();
    result.saw_graphics = user.saw_graphics();
    result.saw_mouse_cursor = user.saw_mouse_cursor();
    return result;
}

// What the heap may gain over all the measured runs: room for a lazily built table on a path
// the warm-up did not take, far less than one allocation a run would add up to in a long soak.
constexpr size_t kHeapSlack = 4096;

TEST(Soak, RandomInputRunsEndWithCodeZeroAndTheHeapStaysFlat) {
    const uint32_t runs = EnvNumber("GLYPHDEMO_SOAK_RUNS", 24);
    const uint32_t first_seed = EnvNumber("GLYPHDEMO_SOAK_SEED", 1);
    ASSERT_GT(runs, 0u);

    // One run on every adapter, with and without a mouse, builds whatever the program and the
    // libraries build once; from then on the heap must stay where it is.
    constexpr pc::AdapterProfile kAll[] = {
        pc::AdapterProfile::Vga,      pc::AdapterProfile::VgaMono, pc::AdapterProfile::Ega,
        pc::AdapterProfile::EgaMono,  pc::AdapterProfile::Mcga,    pc::AdapterProfile::Cga,
        pc::AdapterProfile::Hercules, pc::AdapterProfile::Mda,
    };
    for (const pc::AdapterProfile adapter : kAll) {
        for (const bool mouse : {true, false}) {
            const RunResult warm_up = RunOnce(0, RunSetup{adapter, mouse});
            ASSERT_EQ(warm_up.outcome.exit_code, 0) << pc::AdapterProfileName(adapter);
        }
    }
    const size_t heap_before = HeapInUse();

    size_t heap_max = heap_before;
    uint64_t total_polls = 0, total_events = 0, most_polls = 0;
    uint32_t full_runs = 0;
    for (uint32_t i = 0; i < runs; ++i) {
        const uint32_t seed = first_seed + i;
        const RunSetup setup = SetupFor(seed);
        const RunResult result = RunOnce(seed, setup);
        SCOPED_TRACE("seed " + std::to_string(seed) + " on " +
                     std::string(pc::AdapterProfileName(setup.adapter)) +
                     (setup.mouse ? "" : " without a mouse"));
        ASSERT_FALSE(result.exceeded) << "no end after " << kMaxPolls << " polls";
        ASSERT_FALSE(result.outcome.stopped);
        ASSERT_EQ(result.outcome.exit_code, 0);
        // On a VGA or EGA with a mouse the program shows every screen on its way to the end.
        const bool shows_all = setup.mouse && (setup.adapter == pc::AdapterProfile::Vga ||
                                               setup.adapter == pc::AdapterProfile::Ega);
        if (shows_all) {
            EXPECT_TRUE(result.saw_mouse_cursor) << "the mouse grid was never shown";
            EXPECT_TRUE(result.saw_graphics) << "the font pages were never shown";
            ++full_runs;
        }

        const size_t heap = HeapInUse();
        heap_max = std::max(heap_max, heap);
        ASSERT_LE(heap, heap_before + kHeapSlack)
            << "the heap grew by " << heap - heap_before << " bytes in " << i + 1 << " runs";
        total_polls += result.polls;
        total_events += result.events;
        most_polls = std::max(most_polls, result.polls);
    }
    EXPECT_GT(full_runs, 0u) << "no run went through every screen";
    std::printf(
        "soak: %u runs (%u through every screen), %llu events, %llu polls (at most %llu "
        "in a run); heap %zu bytes after the warm-up, at most %zu after a run; peak "
        "resident %ld KiB\n",
        runs, full_runs, static_cast<unsigned long long>(total_events),
        static_cast<unsigned long long>(total_polls), static_cast<unsigned long long>(most_polls),
        heap_before, heap_max, PeakResidentKiB());
}

}  // namespace
