// Ctrl+C and SIGTERM end the window with their own exit codes (128 + the signal), not as a
// closed window: while a SignalHandlers lives, a signal is only noted, and the host loop ends.
#pragma once

#include <csignal>

namespace front {

class SignalHandlers {
  public:
    SignalHandlers();
    ~SignalHandlers();
    SignalHandlers(const SignalHandlers&) = delete;
    SignalHandlers& operator=(const SignalHandlers&) = delete;

    // The signal that came, or 0.
    static int Pending();

  private:
    struct sigaction old_int_ {};
    struct sigaction old_term_ {};
};

}  // namespace front
