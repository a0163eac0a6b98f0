/*
 * Turns caught signals into flags and a wake-up byte, so that a host's sleep ends early and its
 * ordinary code decides what to do. The handlers, the polling calls and WaitFor share one set of
 * globals, which the HostSignals object sets up and clears. An end signal stays noted for that
 * object's life, while a stop is taken once.
 */
#include "frontend/session/signals.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "frontend/session/session.h"

namespace front {
namespace {

volatile std::sig_atomic_t g_signal = 0;
volatile std::sig_atomic_t g_stop = 0;
int g_pipe[2] = {-1, -1};

void Wake() {
    // The handler may interrupt code about to read errno, which write can change.
    const int saved = errno;
    const char byte = 1;
    // A full pipe wakes every sleep already.
    [[maybe_unused]] const ssize_t written = write(g_pipe[1], &byte, 1);
    errno = saved;
}

extern "C" void OnEndSignal(int number) {
    g_signal = number;
    Wake();
}

extern "C" void OnStop(int) {
    g_stop = 1;
    Wake();
}

// A signal that was ignored when the process started stays ignored, as nohup and a shell's
// background jobs (SIGHUP, SIGINT, SIGQUIT) expect.
void Catch(int number, void (*handler)(int), struct sigaction* before) {
    if (sigaction(number, nullptr, before) == 0 && before->sa_handler == SIG_IGN) return;
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(number, &action, nullptr);
}

}  // namespace

HostSignals::HostSignals(std::initializer_list<int> ends, bool stop) {
    g_signal = 0;
    g_stop = 0;
    // Without a pipe the flags still work: WaitFor leaves out a negative end.
    if (pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) g_pipe[0] = g_pipe[1] = -1;
    for (const int number : ends) {
        caught_.push_back({number, {}});
        Catch(number, OnEndSignal, &caught_.back().before);
    }
    if (stop) {
        caught_.push_back({SIGTSTP, {}});
        Catch(SIGTSTP, OnStop, &caught_.back().before);
    }
}

HostSignals::~HostSignals() {
    // The old handlers return before the pipe closes, so no late signal writes to a closed
    // descriptor.
    for (const Caught& caught : caught_) sigaction(caught.number, &caught.before, nullptr);
    g_signal = 0;
    g_stop = 0;
    for (int& end : g_pipe) {
        if (end >= 0) close(end);
        end = -1;
    }
}

int HostSignals::Pending() {
    return g_signal;
}

bool HostSignals::TakeStop() {
    if (g_stop == 0) return false;
    g_stop = 0;
    char bytes[64];
    // Bytes left here would end the next sleep at once; the non-blocking read fails once the pipe
    // is empty.
    while (g_pipe[0] >= 0 && read(g_pipe[0], bytes, sizeof bytes) > 0) {
    }
    return true;
}

int MillisecondsUntil(std::chrono::steady_clock::time_point until) {
    if (until == std::chrono::steady_clock::time_point::max()) return -1;
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(until - Session::Now());
    // A past time gives 0, since poll takes a negative timeout as no limit.
    return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(ms.count(), 0, INT_MAX));
}

bool WaitFor(int fd, short events, std::chrono::steady_clock::time_point until) {
    // A signal that came before the sleep would leave its byte for it; this one is quicker.
    if (g_signal != 0) return false;
    pollfd fds[2];
    nfds_t count = 0;
    // `fd` goes first, so fds[0] is the pipe only when `fd` < 0, which returns false below.
    if (fd >= 0) fds[count++] = {fd, events, 0};
    if (g_pipe[0] >= 0) fds[count++] = {g_pipe[0], POLLIN, 0};
    if (poll(fds, count, MillisecondsUntil(until)) <= 0 || fd < 0) return false;
    return fds[0].revents != 0;
}

}  // namespace front
