#include "frontend/session/session.h"

#include <algorithm>

#include "frontend/session/signals.h"

namespace front {
namespace {

int PhaseIndex(pc::BlinkPhase phase) {
    return (phase.cursor_lit ? 2 : 0) + (phase.blink_visible ? 1 : 0);
}

}  // namespace

Session::RunState::RunState(Clock::time_point start, const Settings& settings)
    : pacer(start), pending_since(start), next_input(start) {
    pacer.SetRefreshInterval(settings.refresh_interval);
    pacer.SetBlinks(settings.blinks);
    pacer.SetLongestSleep(settings.longest_sleep);
}

int Session::Run(pc::MachineHandle& machine, pc::ProgramEntry entry) {
    machine_ = &machine;
    const Clock::time_point start = Now();
    run_.emplace(start, settings_);
    run_->watch.emplace(machine.machine());
    run_->pictures.ScreenChanged({true, true, {}}, machine.geometry());
    machine.SetHost(this);
    const pc::ProgramOutcome outcome = pc::RunProgram(machine.machine(), entry);
    machine.SetHost(nullptr);
    if (const std::optional<int> ended = Ended()) return *ended;
    return WaitAfterEnd(outcome.exit_code);
}

std::optional<int> Session::Ended() const {
    if (const int signal = HostSignals::Pending(); signal != 0) return 128 + signal;
    return driver_.Ended();
}

void Session::Poll(pc::Machine&) {
    RunState& run = *run_;
    if (run.pacer.paused() && !Ended()) StayPaused();
    if (Ended()) {
        machine_->Stop();
        return;
    }
    const Clock::time_point now = Now();
    bool news = false;
    if (run.hold_polls > 0) {
        --run.hold_polls;
        news = true;
    } else if (now >= run.next_input) {
        run.next_input = now + settings_.input_interval;
        news = driver_.TakeInput();
    }
    if (Ended()) {
        machine_->Stop();
        return;
    }
    if (run.pacer.paused()) return;  // the next poll stays paused
    driver_.Polled();

    if (TakeScreenChange(now)) news = true;
    const bool idle = run.pacer.CountPoll(news);
    UpdateScreen(now);
    if (run.settle_wanted && run.settled.Count(news || machine_->keys_waiting() > 0)) {
        run.settle_wanted = false;
        driver_.Settled();
    }
    // Counting the polls to the settled screen needs them all.
    if (idle && !run.settle_wanted) Sleep(Now());
}

void Session::StayPaused() {
    RunState& run = *run_;
    while (run.pacer.paused() && !Ended()) {
        driver_.Wait(run.pacer.WakeTime(machine_->mode(), Now(), false), true);
        driver_.TakeInput();
        if (run.redraw) UpdateScreen(Now());
    }
    run.next_input = Now();
}

bool Session::TakeScreenChange(Clock::time_point now) {
    RunState& run = *run_;
    const pc::ScreenChange change = run.watch->Changed();
    if (!change.changed) return false;
    run.pictures.ScreenChanged(change, machine_->geometry());
    run.changed = true;
    MarkPending(now);
    return true;
}

void Session::MarkPending(Clock::time_point now) {
    RunState& run = *run_;
    if (!run.scan_pending) run.pending_since = now;
    run.scan_pending = true;
}

pc::BlinkPhase Session::PhaseAt(Clock::time_point now) const {
    return run_->pacer.PhaseAt(machine_->mode(), now);
}

void Session::UpdateScreen(Clock::time_point now) {
    RunState& run = *run_;
    const pc::BlinkPhase phase = PhaseAt(now);
    const int index = PhaseIndex(phase);
    if (!run.scan_pending && index == run.shown_phase && !run.redraw) return;
    if (!run.pacer.FrameDue(now)) return;  // at most one picture a display refresh
    const bool settling = run.scan_pending && !run.redraw && !run.finished &&
                          run.pacer.quiet_polls() < settings_.settle_polls &&
                          now < run.pending_since + settings_.settle_time;
    if (settling) return;
    run.shown_phase = index;
    run.scan_pending = false;
    const Showing showing{phase, run.redraw, run.changed, now};
    run.redraw = false;
    run.changed = false;
    if (driver_.Show(showing)) run.pacer.Presented(now);
}

Session::Clock::time_point Session::WakeTime(Clock::time_point now) {
    RunState& run = *run_;
    return run.pacer.WakeTime(machine_->mode(), now, run.scan_pending || run.redraw,
                              [this, &run](pc::BlinkPhase from, pc::BlinkPhase to) {
                                  return run.pictures.Differ(machine_->machine(), from, to);
                              });
}

void Session::Sleep(Clock::time_point now) {
    RunState& run = *run_;
    const Clock::time_point until = WakeTime(now);
    if (until <= now) return;
    // Input that comes while the display's pace holds the next picture back waits for that
    // picture: the process sleeps through a burst of it and takes it at once.
    const Clock::time_point held = std::min(until, run.pacer.InputHeldUntil(now));
    const bool holding_input = held > now;
    driver_.Wait(holding_input ? held : until, !holding_input);
    if (driver_.TakeInput()) run.pacer.Woken();
    run.next_input = Now() + settings_.input_interval;
}

int Session::WaitAfterEnd(std::optional<int> exit_code) {
    RunState& run = *run_;
    run.finished = true;
    driver_.Finished(exit_code);
    if (run.settle_wanted) {
        run.settle_wanted = false;
        driver_.Settled();
    }
    const Clock::time_point end = Now();
    TakeScreenChange(end);
    MarkPending(end);
    for (;;) {
        if (const std::optional<int> ended = Ended()) return *ended;
        if (run.final_closed) break;
        driver_.TakeInput();
        if (const std::optional<int> ended = Ended()) return *ended;
        if (run.final_closed) break;
        const Clock::time_point now = Now();
        TakeScreenChange(now);
        UpdateScreen(now);
        driver_.Wait(WakeTime(now), true);
    }
    return exit_code.value_or(0);
}

bool Session::PushKey(uint16_t word) {
    if (run_->finished || run_->pacer.paused()) return false;
    return machine_->PushKey(word);
}

void Session::Button(pc::MouseButton button, bool down) {
    if (run_->finished || run_->pacer.paused()) return;
    machine_->SetButton(button, down);
    run_->hold_polls = kButtonHoldPolls;
}

void Session::TogglePause() {
    RunState& run = *run_;
    if (run.finished) return;
    if (run.pacer.paused()) {
        run.pacer.Resume(Now());
    } else {
        run.pacer.Pause(Now());
    }
}

void Session::WatchSettle() {
    RunState& run = *run_;
    if (run.finished) {
        driver_.Settled();
        return;
    }
    run.settle_wanted = true;
    run.settled.Reset();
}

void Session::SetRefreshInterval(std::chrono::nanoseconds interval) {
    settings_.refresh_interval = interval;
    if (run_) run_->pacer.SetRefreshInterval(interval);
}

}  // namespace front
