// The signals that end a front-end, caught so that it ends as itself: its recording written, its
// terminal given back, 128 + the signal as its exit code. The handler notes the signal and writes
// a byte to a pipe that every sleep of a host watches together with what it waits for (the
// display's connection, the terminal): the signal ends the sleep the moment it comes, where a flag
// alone would be read only once the sleep ran out.
#pragma once

#include <chrono>
#include <csignal>
#include <initializer_list>
#include <vector>

namespace front {

class HostSignals {
  public:
    // While it lives, each of `ends` ends the host (Pending) and, with `stop`, SIGTSTP (Ctrl+Z in a
    // terminal) is noted (TakeStop) instead of stopping the process at once. One at a time.
    HostSignals(std::initializer_list<int> ends, bool stop);
    ~HostSignals();
    HostSignals(const HostSignals&) = delete;
    HostSignals& operator=(const HostSignals&) = delete;

    // The end signal that came while one lives, or 0.
    static int Pending();
    // Whether a stop came since it was last taken.
    static bool TakeStop();

  private:
    struct Caught {
        int number;
        struct sigaction before;
    };
    std::vector<Caught> caught_;
};

// Sleeps until `fd` is ready for `events` (`fd` < 0: nothing but the time), a caught signal comes,
// or `until` (Clock::time_point::max(): no limit); true when `fd` is ready.
bool WaitFor(int fd, short events, std::chrono::steady_clock::time_point until);

// The milliseconds from now to `until`, rounded up (a wait that ends early finds nothing new);
// -1 for Clock::time_point::max().
int MillisecondsUntil(std::chrono::steady_clock::time_point until);

}  // namespace front
