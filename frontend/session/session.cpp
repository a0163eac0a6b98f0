/*
 * Runs a program on a machine with the session as its host: in Poll it takes input from the
 * driver, shows changed pictures, and sleeps or lets polls pass while nothing happens. Live input
 * is logged in steps_, with waits where the program was found waiting. ReplayPoll gives such steps
 * back, from the start steps or after a switch of machine, and StopScript turns them into text.
 * RunOnce sets up run_, which the input calls read unchecked, so they need a run to have begun.
 * Once the program ends, WaitAfterEnd goes on serving input and display.
 */
#include "frontend/session/session.h"

#include <algorithm>
#include <utility>

#include "frontend/session/signals.h"

namespace front {
namespace {

// Packs the two flags into 0 to 3, so that phases compare as one number: a lit cursor with
// blinking text hidden gives 2.
int PhaseIndex(pc::BlinkPhase phase) {
    return (phase.cursor_lit ? 2 : 0) + (phase.blink_visible ? 1 : 0);
}

}  // namespace

// Input is due from the start, so the first poll outside a replay takes it at once.
Session::RunState::RunState(Clock::time_point start, const Settings& settings)
    : pacer(start), pending_since(start), next_input(start) {
    pacer.SetRefreshInterval(settings.refresh_interval);
    pacer.SetBlinks(settings.blinks);
    pacer.SetLongestSleep(settings.longest_sleep);
}

// Goes round once for each machine. RunOnce gives the code to leave with, or nothing when a switch
// was asked for; the input so far is then replayed on the new machine.
int Session::Run(pc::MachineHandle& machine, pc::ProgramEntry entry) {
    machine_ = &machine;
    own_machine_.reset();
    steps_.clear();
    script_from_.reset();
    replay_ = Replay{};
    // The exchange empties start_steps_, so a later Run doesn't replay them again.
    replay_.steps = std::exchange(start_steps_, {});
    for (;;) {
        screens_ = {};
        key_given_ = false;
        if (const std::optional<int> code = RunOnce(entry)) return *code;
        // A fresh machine, given the input so far: it ends where the program waits.
        auto next = std::make_unique<pc::MachineHandle>(*switch_to_);
        switch_to_.reset();
        // machine_ moves to the new machine before the next line destroys the one owned until now.
        // The caller's machine is never owned here.
        machine_ = next.get();
        own_machine_ = std::move(next);
        if (steps_.empty() || steps_.back().kind != InputStep::Kind::Wait) {
            steps_.push_back(InputStep{});
        }
        replay_ = Replay{};
        replay_.steps = steps_;
        // ReplayPoll logs each step again as it gives it; left in place, the old steps would be
        // doubled.
        steps_.clear();
        driver_.MachineChanged();
    }
}

std::optional<int> Session::RunOnce(pc::ProgramEntry entry) {
    pc::MachineHandle& machine = *machine_;
    const Clock::time_point start = Now();
    // Counters, pacing and the screen watch begin afresh with each machine.
    run_.emplace(start, settings_);
    run_->watch.emplace(machine.machine());
    run_->pictures.ScreenChanged({true, true, {}}, machine.geometry());
    input_wait_ = WaitWatch{};  // a watch of this machine's
    input_wait_.Start(machine);
    watching_input_ = true;
    input_at_ = start;
    waited_ = false;
    machine.SetHost(this);
    const pc::ProgramOutcome outcome = pc::RunProgram(machine.machine(), entry);
    machine.SetHost(nullptr);
    // Tested first: SwitchMachine stops the program itself, so its outcome must not end the
    // session.
    if (switch_to_) return std::nullopt;
    if (const std::optional<int> ended = Ended()) return *ended;
    return WaitAfterEnd(outcome.exit_code);
}

// Only notes the settings and stops the program. Run builds the new machine after RunOnce has
// returned, so the present one isn't destroyed while its program still runs. After the program's
// end there is nothing to stop, and WaitAfterEnd finds switch_to_ on its next round.
void Session::SwitchMachine(const pc::MachineSettings& settings) {
    if (machine_ == nullptr || !run_) return;
    switch_to_ = settings;
    if (!run_->finished) machine_->Stop();
}

// Gives all steps up to the next wait within one poll. For Key, Key, Wait, Key, the first poll
// pushes two keys and starts the wait; the third key follows at the poll that finds the wait over.
void Session::ReplayPoll() {
    Replay& replay = replay_;
    while (replay.next < replay.steps.size()) {
        const InputStep& step = replay.steps[replay.next];
        if (step.kind == InputStep::Kind::Wait) {
            if (!replay.waiting) {
                replay.waiting = true;
                replay.wait.Start(*machine_);
                replay.wait_started = Now();
                return;
            }
            // A wait the program never reaches (it keeps drawing) gives the rest up.
            if (replay.wait.Poll(*machine_) == WaitWatch::Verdict::Running &&
                Now() - replay.wait_started < kWaitTimeout) {
                return;
            }
            replay.waiting = false;
            TrackScreen();
        } else {
            switch (step.kind) {
                case InputStep::Kind::Key:
                    machine_->PushKey(step.key);
                    key_given_ = true;
                    break;
                case InputStep::Kind::Mouse:
                    machine_->MoveMouse(step.x, step.y);
                    break;
                default:
                    machine_->SetButton(step.button, step.kind == InputStep::Kind::Press);
                    break;
            }
        }
        // Logging replayed steps keeps steps_ complete from the program's start, for another
        // switch or a script.
        steps_.push_back(step);
        ++replay.next;
    }
    EndReplay();
}

void Session::EndReplay() {
    replay_ = Replay{};
    RunState& run = *run_;
    // What the replay drew shows whole.
    run.watch.emplace(machine_->machine());
    run.pictures.ScreenChanged({true, true, {}}, machine_->geometry());
    run.changed = true;
    run.redraw = true;
    MarkPending(Now());
    // After a closing wait the program is known to be waiting, so there is nothing left to watch
    // for.
    waited_ = !steps_.empty() && steps_.back().kind == InputStep::Kind::Wait;
    watching_input_ = false;
    run.next_input = Now();
}

void Session::TrackScreen() {
    const std::optional<size_t> before = screens_.screen();
    // The demo moves on to another screen only at a key (or its end, which looks again): what
    // the mouse does leaves the screen it is on.
    if (before && !key_given_ && !run_->finished) return;
    const std::optional<size_t> now =
        screens_.Update(*machine_, key_given_ && machine_->keys_waiting() == 0);
    key_given_ = false;
    // A screen that isn't recognised, or is still the same one, is not reported.
    if (now && now != before) driver_.ScreenReached(*now);
}

// Clearing watching_input_ makes this happen at most once for each input logged; the next Log then
// puts a wait before its step.
void Session::InputWaited() {
    watching_input_ = false;
    waited_ = true;
    TrackScreen();
}

// Adds a live step, with a wait before it if the program was found waiting since the last one. Two
// keys with a wait between them are logged as Key, Wait, Key; typed faster than that, as Key, Key.
// A button step is always followed by a wait, or a replay would give press and release within one
// poll.
void Session::Log(const InputStep& step) {
    const bool after_button = !steps_.empty() && (steps_.back().kind == InputStep::Kind::Press ||
                                                  steps_.back().kind == InputStep::Kind::Release);
    if ((waited_ || after_button) &&
        (steps_.empty() || steps_.back().kind != InputStep::Kind::Wait)) {
        steps_.push_back(InputStep{});
    }
    steps_.push_back(step);
    if (step.kind == InputStep::Kind::Key) key_given_ = true;
    waited_ = false;
    watching_input_ = true;
    input_wait_.Start(*machine_);
    input_at_ = Now();
}

// Marks a position rather than clearing the log: a replay needs the earlier steps too, to reach
// the screen where the recording began.
void Session::StartScript() {
    if (!run_) return;
    script_from_ = steps_.size();
}

std::string Session::StopScript(std::string_view front_end) {
    // A copy, so that the closing wait added here stays out of the live log.
    std::vector<InputStep> steps = steps_;
    if (steps.empty() || steps.back().kind != InputStep::Kind::Wait) steps.push_back(InputStep{});
    // A switch of machine empties steps_ until the replay has filled it again, so the mark can lie
    // past the end. With 8 steps and a mark at 5, five go before the remark and three after it.
    const size_t from = std::min(script_from_.value_or(0), steps.size());
    script_from_.reset();
    const pc::MachineSettings& machine = machine_->settings();
    const std::string header =
        "glyphdemo: a session recorded in the " + std::string(front_end) + ", replayed with\n" +
        "  glyphdemo --headless --script FILE " + MachineArguments(machine) + "\n" +
        "The input from the program's start. The last wait ends on the screen where the\n"
        "recording stopped, the program still running: dumps added after it show that screen\n"
        "(the run then ends with exit code 3, the script having run out).";
    const std::vector<InputStep> before(steps.begin(), steps.begin() + from);
    const std::vector<InputStep> recorded(steps.begin() + from, steps.end());
    std::string text = ScriptFor(header, before);
    if (from > 0) text += "# The recording began here.\n";
    return text + ScriptFor("", recorded);
}

// A signal goes before the driver's own code and follows the shell's convention: signal 2 gives
// 130.
std::optional<int> Session::Ended() const {
    if (const int signal = HostSignals::Pending(); signal != 0) return 128 + signal;
    return driver_.Ended();
}

// The order matters: a pause holds the program inside this call, and a replay shuts out live input
// and display until it is done. Only then come input, the screen, and the choice between sleeping
// and letting polls pass.
void Session::Poll(pc::Machine&) {
    RunState& run = *run_;
    if (run.pacer.paused() && !Leaving()) StayPaused();
    if (Leaving()) {
        machine_->Stop();
        return;
    }
    if (replaying()) {
        ReplayPoll();
        return;
    }
    CountPassedPolls();
    const Clock::time_point now = Now();
    bool news = false;
    // After a button step the driver isn't asked for input for some polls, which gives the program
    // time to see a press before its release. These polls count as news, so the session doesn't
    // sleep through them.
    if (run.hold_polls > 0) {
        --run.hold_polls;
        news = true;
    } else if (now >= run.next_input) {
        run.next_input = now + settings_.input_interval;
        news = driver_.TakeInput();
    }
    // The input just taken may have ended the session or paused it, so both are tested again.
    if (Leaving()) {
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
    // Where the input found the program waiting, for the steps; a program that never waits is
    // not watched for ever.
    if (watching_input_ && (input_wait_.Poll(*machine_) != WaitWatch::Verdict::Running ||
                            now - input_at_ > kWaitTimeout)) {
        InputWaited();
    }
    // Counting the polls to the settled screen needs them all.
    if (idle && !run.settle_wanted) {
        // A program quiet enough to sleep for waits for input.
        if (watching_input_) InputWaited();
        // The time is read again because showing a picture may have taken a while.
        Sleep(Now());
    } else {
        LetQuietPollsPass(idle);
    }
}

// Credits the polls that went by without the session to the quiet counts. If passing began at poll
// 100 and this is poll 104, three passed; the present one is left out, as CountPoll counts it.
void Session::CountPassedPolls() {
    RunState& run = *run_;
    if (!run.passing_from) return;
    const int passed = static_cast<int>(machine_->polls() - *run.passing_from - 1);
    run.passing_from.reset();
    run.pacer.CountQuietPolls(passed);
    if (run.settle_wanted) run.settled.CountQuiet(passed);
}

// Picks the smallest number of polls that no running count objects to, each count keeping its last
// poll for the session.
void Session::LetQuietPollsPass(bool idle) {
    RunState& run = *run_;
    if (!settings_.pass_quiet_polls || run.hold_polls > 0) return;
    // The machine ends a pass at anything that may change what shows, so the polls passed are
    // quiet; the one that completes a count is the session's. Idle, the program only polls on
    // to the settled screen.
    int polls = idle ? kSettledPolls : run.pacer.quiet_polls_wanted() - 1;
    if (run.settle_wanted) {
        // A key left unread keeps the screen from counting as settled at each poll.
        polls = machine_->keys_waiting() > 0 ? 0 : std::min(polls, run.settled.wanted() - 1);
    }
    // With settle_polls at 5 and 2 quiet polls so far, at most 2 may pass: they make 4, and the
    // session itself sees the fifth and can show the picture.
    if (run.scan_pending && settings_.settle_polls > 0) {
        polls = std::min(polls, settings_.settle_polls - run.pacer.quiet_polls() - 1);
    }
    if (watching_input_) polls = std::min(polls, input_wait_.passable_polls());
    if (polls <= 0) return;
    machine_->LetQuietPollsPass(polls);
    run.passing_from = machine_->polls();
}

// Loops inside a single poll, so the program stands still. Input is still taken, since that is
// what can resume it, and the screen is drawn only on request.
void Session::StayPaused() {
    RunState& run = *run_;
    while (run.pacer.paused() && !Leaving()) {
        driver_.Wait(run.pacer.WakeTime(machine_->mode(), Now(), false), true);
        driver_.TakeInput();
        if (run.redraw) UpdateScreen(Now());
    }
    // Input is due at once after the pause, whatever time was set before it.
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

// Keeps the time of the first change not yet shown. Were it moved at each change, a program that
// draws steadily would never reach the settle_time limit.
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
    // Nothing new to show: no change, the same blink phase and no redraw asked for.
    if (!run.scan_pending && index == run.shown_phase && !run.redraw) return;
    // At most one picture a display refresh, but for a key's answer.
    if (!run.pacer.FrameDue(now, run.scan_pending)) return;
    // Holds back a picture that is still being drawn until enough quiet polls have gone by or
    // settle_time is over. A redraw, or a program that has ended, doesn't wait.
    const bool settling = run.scan_pending && !run.redraw && !run.finished &&
                          run.pacer.quiet_polls() < settings_.settle_polls &&
                          now < run.pending_since + settings_.settle_time;
    if (settling) return;
    run.shown_phase = index;
    run.scan_pending = false;
    const Showing showing{phase, run.redraw, run.changed, now};
    // Cleared before Show, so that a redraw asked for during the call is kept for the next round.
    run.redraw = false;
    run.changed = false;
    if (driver_.Show(showing)) run.pacer.Presented(now, showing.changed);
}

// The callback lets the pacer ask whether a blink change would alter the picture at all.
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
    // If the next wake is 40 ms away and input is held for 10 ms, the wait lasts 10 ms and input
    // doesn't cut it short.
    const bool holding_input = held > now;
    driver_.Wait(holding_input ? held : until, !holding_input);
    if (driver_.TakeInput()) run.pacer.Woken();
    run.next_input = Now() + settings_.input_interval;
}

// Returns nothing for a switch of machine, the code from Ended if there is one, and otherwise the
// program's exit code, or 0 where it has none.
std::optional<int> Session::WaitAfterEnd(std::optional<int> exit_code) {
    RunState& run = *run_;
    // Input not given yet finds the program ended.
    if (replaying()) EndReplay();
    // Set before TrackScreen, which would otherwise not look again without a key.
    run.finished = true;
    run.pacer.ProgramEnded();
    TrackScreen();
    driver_.Finished(exit_code);
    // No more polls will come to complete the count, so the wish is answered now.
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
        // Tested again after the input, which may have ended the session; otherwise the loop would
        // first go into another wait.
        if (const std::optional<int> ended = Ended()) return *ended;
        if (switch_to_) return std::nullopt;
        if (run.final_closed) break;
        const Clock::time_point now = Now();
        TakeScreenChange(now);
        UpdateScreen(now);
        driver_.Wait(WakeTime(now), true);
    }
    return exit_code.value_or(0);
}

// Returns false and logs nothing when the key isn't taken, so a script holds no live key the
// machine refused.
bool Session::PushKey(uint16_t word) {
    if (run_->finished || run_->pacer.paused() || replaying()) return false;
    if (!machine_->PushKey(word)) return false;
    run_->pacer.KeyGiven(Now());
    InputStep step;
    step.kind = InputStep::Kind::Key;
    step.key = word;
    Log(step);
    return true;
}

void Session::Button(pc::MouseButton button, bool down) {
    if (run_->finished || run_->pacer.paused() || replaying()) return;
    machine_->SetButton(button, down);
    run_->hold_polls = kButtonHoldPolls;
    InputStep step;
    step.kind = down ? InputStep::Kind::Press : InputStep::Kind::Release;
    step.button = button;
    Log(step);
}

// Unlike keys and buttons, moves are taken during a pause. A move that leaves the position as it
// was isn't logged: at the right edge of the range, pushing further right adds no step.
void Session::MoveMouse(int x, int y) {
    if (run_->finished || replaying()) return;
    const pc::MouseState before = machine_->mouse();
    machine_->MoveMouse(x, y);
    // Where the driver keeps it (inside its range): the script moves it there.
    const pc::MouseState moved = machine_->mouse();
    if (moved.x == before.x && moved.y == before.y) return;
    InputStep step;
    step.kind = InputStep::Kind::Mouse;
    step.x = moved.x;
    step.y = moved.y;
    Log(step);
}

// A pause takes hold in Poll, and StayPaused ends once Resume has been called.
void Session::TogglePause() {
    RunState& run = *run_;
    if (run.finished) return;
    if (run.pacer.paused()) {
        run.pacer.Resume(Now());
    } else {
        run.pacer.Pause(Now());
    }
}

// Asks for one Settled call. Asking again before it comes starts the count over.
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
    // Kept in the settings as well, so that the next machine's RunState starts with it.
    settings_.refresh_interval = interval;
    if (run_) run_->pacer.SetRefreshInterval(interval);
}

}  // namespace front
