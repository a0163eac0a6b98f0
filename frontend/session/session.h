// The rhythm of a host, written once for every front-end: on each of the program's polls the
// stop check, the polls held after a button change, host input at its pace, the screen watch
// into blink pictures into damage, the idle count and the sleep until the next input, blink edge
// or signal; then the wait on the final screen after the program ends, and the exit code. A
// front-end is a driver of it (SessionDriver): its own events, keys and presenter.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/common/input_script.h"
#include "frontend/common/screens.h"
#include "frontend/session/pacer.h"
#include "frontend/session/pictures.h"
#include "frontend/session/polls.h"
#include "frontend/session/wait_watch.h"
#include "platform/host/host.h"
#include "platform/host/machine_handle.h"
#include "platform/host/program.h"
#include "platform/host/scanout.h"
#include "platform/host/screen.h"

namespace front {

// What a session asks its front-end to show.
struct Showing {
    pc::BlinkPhase phase;              // the picture of this phase (Session::pictures)
    bool redraw = false;               // everything must be drawn again (Session::Redraw)
    bool changed = false;              // the program changed the screen since the last showing
    FramePacer::Clock::time_point at;  // the moment it shows
};

// What a front-end does for its session. Each front-end owns its Session and hands it the input
// it takes (Session::PushKey, Button, CloseFinalScreen, ...).
class SessionDriver {
  public:
    using Clock = FramePacer::Clock;

    virtual ~SessionDriver() = default;

    // Takes the host input there is, without waiting; true when there was any. While the session
    // is holding() (a button change the program has not seen yet), the rest waits for later.
    virtual bool TakeInput() = 0;
    // Once a poll while the program runs, after the input: what the front-end keeps up to date
    // itself (the host pointer over the picture).
    virtual void Polled() {}
    // Shows the screen as `showing` says; true when something was drawn (it counts against the
    // display's pace).
    virtual bool Show(const Showing& showing) = 0;
    // Sleeps until `until` (Clock::time_point::max(): no limit), or less when an end signal comes
    // or, with `input`, when there is host input to take.
    virtual void Wait(Clock::time_point until, bool input) = 0;
    // The exit code once the host has ended the session (the window closed or quit, the terminal
    // gone); nothing while it goes on.
    virtual std::optional<int> Ended() const = 0;
    // The program has ended, with the exit code DOS was given (none when it was stopped); its
    // final screen stays until CloseFinalScreen or the end of the session.
    virtual void Finished(std::optional<int> /*exit_code*/) {}
    // The program waits for input as a script's `wait` means it, after WatchSettle.
    virtual void Settled() {}
    // The program starts afresh on another machine (SwitchMachine): what the front-end took
    // from the last one (its colours) is taken again.
    virtual void MachineChanged() {}
    // The program waits on another of the demo's screens (DemoScreens' index).
    virtual void ScreenReached(size_t /*screen*/) {}
};

class Session final : public pc::Host {
  public:
    using Clock = FramePacer::Clock;

    struct Settings {
        // How often host input is looked for while the program is busy (0: at every poll).
        std::chrono::nanoseconds input_interval{std::chrono::milliseconds(1)};
        // The display's refresh: at most one picture is shown in each (0: as often as asked).
        std::chrono::nanoseconds refresh_interval{16'666'667};
        // Whether the cursor and the blinking characters turn on the adapter's frame clock; false
        // where the front-end's display blinks them itself.
        bool blinks = true;
        // Where each picture shown costs much (the terminal writes each), a change is shown once
        // `settle_polls` polls in a row brought nothing more (the program has answered whole), or
        // `settle_time` after it came while the program keeps drawing. 0 polls: at once.
        int settle_polls = 0;
        std::chrono::nanoseconds settle_time{0};
        // The longest sleep; none: until input, a signal or the next blink edge, however long.
        std::optional<std::chrono::nanoseconds> longest_sleep = FramePacer::kLongestSleep;
        // Whether the machine lets the quiet polls pass without the session up to the one that
        // completes a count of quiet polls (MachineHandle::LetQuietPollsPass): where a poll of
        // the session's costs much against the program's own (the page).
        bool pass_quiet_polls = false;
    };

    Session(SessionDriver& driver, Settings settings) : driver_(driver), settings_(settings) {}

    // Clock::now(). In the page a call of the library's costs a round trip through the page's
    // script for its exception handling; this one asks the browser's clock directly, and is
    // read on every poll.
    [[gnu::nothrow]] static Clock::time_point Now();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Runs `entry` on `machine` with this session as its host, then keeps the final screen until
    // it is closed. The exit code: 128 + the signal when an end signal came, the driver's when the
    // host ended the session, else the program's own (0 when it was stopped). After
    // SwitchMachine the program runs on a machine of the session's own (machine()).
    int Run(pc::MachineHandle& machine, pc::ProgramEntry entry);

    // The next Run first gives the program `steps` (the walk of --start-at), each wait ended
    // when the program waits, before any input of the driver's.
    void StartWith(std::vector<InputStep> steps) { start_steps_ = std::move(steps); }
    // Stops the program and runs it afresh on a machine with `settings`, the session's input so
    // far given to it again as a script would give it, so that it shows the same screen.
    void SwitchMachine(const pc::MachineSettings& settings);
    // The input is being given again (StartWith, SwitchMachine): the driver's waits for later.
    bool replaying() const { return replay_.next < replay_.steps.size(); }

    // Recording the session as a script: the input from the program's start, so that the script
    // replays to the same screens, with a mark where the recording began.
    void StartScript();
    bool scripting() const { return script_from_.has_value(); }
    // The script so far (its header names `front_end` and the machine), ending in a wait; the
    // recording stops.
    std::string StopScript(std::string_view front_end);
    // The demo's screen the program was last seen waiting on, as far as known.
    std::optional<size_t> screen() const { return screens_.screen(); }

    void Poll(pc::Machine& machine) override;

    // What the driver works with, from Run on (the last run's after it returned).
    pc::MachineHandle& machine() const { return *machine_; }
    PhasePictures& pictures() { return run_->pictures; }
    const FramePacer& pacer() const { return run_->pacer; }
    pc::BlinkPhase PhaseAt(Clock::time_point now) const;
    bool finished() const { return run_->finished; }
    bool paused() const { return run_->pacer.paused(); }
    bool holding() const { return run_->hold_polls > 0; }

    // The input the driver took for the program. A key goes into the keyboard buffer (false when
    // it does not: paused, ended, the buffer full); a button change holds further input back for
    // a few polls, so that the program sees it. Both do nothing while paused or after the end.
    bool PushKey(uint16_t word);
    void Button(pc::MouseButton button, bool down);
    // The host pointer moved the mouse to (x, y) in driver pixels.
    void MoveMouse(int x, int y);
    pc::MouseState mouse() const { return machine_->mouse(); }
    // A key (or the page's "Run again") after the program's end: the final screen closes.
    void CloseFinalScreen() { run_->final_closed = true; }
    // The next showing draws everything (the window was resized or uncovered).
    void Redraw() { run_->redraw = true; }
    // Stops the program and its frame clock, and starts them again; not after the end.
    void TogglePause();
    // Calls the driver's Settled once the program waits for input, at once when it has ended.
    void WatchSettle();
    // The display's refresh, once the front-end knows it.
    void SetRefreshInterval(std::chrono::nanoseconds interval);

  private:
    // What one run of the program goes through.
    struct RunState {
        RunState(Clock::time_point start, const Settings& settings);
        FramePacer pacer;
        std::optional<pc::ScreenWatch> watch;
        PhasePictures pictures;
        int shown_phase = -1;      // the blink phase of the last showing
        bool scan_pending = true;  // the program changed the picture since the last showing
        Clock::time_point pending_since;
        bool changed = true;  // since the last showing
        bool redraw = true;
        int hold_polls = 0;
        Clock::time_point next_input;
        bool finished = false;
        bool final_closed = false;
        bool settle_wanted = false;
        QuietPolls settled{kSettledPolls};
        // The machine's polls at the poll that let the next ones pass; none: none pass.
        std::optional<uint64_t> passing_from;
    };

    // One run of the program on machine_; nothing when it was stopped for SwitchMachine.
    std::optional<int> RunOnce(pc::ProgramEntry entry);
    std::optional<int> Ended() const;
    // Whether the run must end: the session ended, or a switch waits.
    bool Leaving() const { return switch_to_.has_value() || Ended().has_value(); }
    // A poll while the input is given again: its next steps, the waits judged as a script's.
    void ReplayPoll();
    void EndReplay();
    // Input the program took: into the session's steps, after a wait when it came to a waiting
    // program or after a button change (which the program must see before the next input).
    void Log(const InputStep& step);
    // The program waits: which screen it shows, looked at again after a key.
    void TrackScreen();
    // The program waited after the input watched: the next input gets a wait before it.
    void InputWaited();
    // Whether what the screen shows changed since the last poll.
    bool TakeScreenChange(Clock::time_point now);
    void MarkPending(Clock::time_point now);
    // Shows the screen when the picture may have changed and a showing is due.
    void UpdateScreen(Clock::time_point now);
    // The polls the machine let pass since the last poll, counted as quiet.
    void CountPassedPolls();
    // With pass_quiet_polls: the machine lets pass the next polls in which no count of quiet
    // polls (to sleep, to the settled screen, to the wait after input) ends; `idle`: the program
    // may sleep already.
    void LetQuietPollsPass(bool idle);
    // When the picture may next change without the program: the next blink edge that changes it,
    // or the picture held back by the display's pace.
    Clock::time_point WakeTime(Clock::time_point now);
    void Sleep(Clock::time_point now);
    // While paused: the program does not run, the front-end still answers.
    void StayPaused();
    std::optional<int> WaitAfterEnd(std::optional<int> exit_code);

    SessionDriver& driver_;
    Settings settings_;
    pc::MachineHandle* machine_ = nullptr;
    std::unique_ptr<pc::MachineHandle> own_machine_;  // after a switch
    std::optional<pc::MachineSettings> switch_to_;
    std::optional<RunState> run_;

    // The input of this run of the program from its start.
    std::vector<InputStep> steps_;
    WaitWatch input_wait_;  // from the last input on, until the program waits
    bool watching_input_ = false;
    Clock::time_point input_at_;
    bool waited_ = false;                // the program waited since the last input
    std::optional<size_t> script_from_;  // where the script being recorded began in steps_
    ScreenTracker screens_;
    bool key_given_ = false;  // since the screen was last looked at

    std::vector<InputStep> start_steps_;
    struct Replay {
        std::vector<InputStep> steps;
        size_t next = 0;
        bool waiting = false;
        WaitWatch wait;
        Clock::time_point wait_started;
    } replay_;
};

}  // namespace front
