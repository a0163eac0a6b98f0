/*
 * Notes SIGINT or SIGTERM in one process-wide flag for callers to poll, and puts the previous
 * handlers back on destruction.
 */
#include "frontend/window/signals.h"

namespace front {
namespace {

volatile std::sig_atomic_t g_signal = 0;
extern "C" void OnSignal(int number) {
    g_signal = number;
}

}  // namespace

SignalHandlers::SignalHandlers() {
    // Cleared before the handlers go in, so that a signal arriving during setup is kept.
    g_signal = 0;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &old_int_);
    sigaction(SIGTERM, &action, &old_term_);
}

SignalHandlers::~SignalHandlers() {
    sigaction(SIGINT, &old_int_, nullptr);
    sigaction(SIGTERM, &old_term_, nullptr);
}

int SignalHandlers::Pending() {
    return g_signal;
}

}  // namespace front
