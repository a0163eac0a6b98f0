// Session::Now, in a file of its own: the one part of the session that reads its host's clock
// differently in the page.
#include <chrono>
#include <cstdint>

#include "frontend/session/session.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

namespace front {

[[gnu::nothrow]] Session::Clock::time_point Session::Now() {
#if defined(__EMSCRIPTEN__)
    // The steady clock's own source: CLOCK_MONOTONIC is this clock, in milliseconds.
    return Clock::time_point(
        std::chrono::nanoseconds(static_cast<int64_t>(emscripten_get_now() * 1e6)));
#else
    return Clock::now();
#endif
}

}  // namespace front
