// Whether the program waits for input as a script's `wait` means it: the headless runner's waits,
// and the session's, which replays input and marks where the user's input found it waiting.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>

#include "frontend/session/polls.h"
#include "platform/host/machine_handle.h"
#include "platform/host/screen.h"

namespace front {

// How long a wait may take before it is given up.
constexpr std::chrono::milliseconds kWaitTimeout{10000};

class WaitWatch {
  public:
    enum class Verdict {
        Running,    // not yet
        Waiting,    // the screen showed the same for the polls, no key left unread
        MouseOnly,  // keys left while the program polls only the mouse: it waits, not for keys
    };

    WaitWatch() : WaitWatch(kSettledPolls) {}
    explicit WaitWatch(int polls) : idle_(polls), mouse_only_(polls) {}

    // Counts from what the screen shows now. One watch for the machine: a watch made for one
    // machine is not started on another.
    void Start(pc::MachineHandle& machine) {
        // A program may change the screen and change it back between two polls (the teletype
        // moves the cursor along and back, a read-out is rewritten): only what differs at a poll
        // counts. Brought up to the screen of now, the watch compares only what was written
        // since the last start instead of copying the whole screen again.
        if (screen_) {
            screen_->Changed();
        } else {
            screen_.emplace(machine.machine());
        }
        idle_.Reset();
        mouse_only_.Reset();
        keyboard_reads_ = machine.keyboard_reads();
        polls_seen_ = machine.polls();
        passed_ = passable_ = 0;
    }

    // One poll of the program.
    Verdict Poll(pc::MachineHandle& machine) {
        // The polls the machine let pass unseen since the last one brought nothing new.
        passed_ = static_cast<int>(machine.polls() - polls_seen_ - 1);
        polls_seen_ = machine.polls();
        idle_.CountQuiet(passed_);
        const bool changed = screen_->Changed().changed;
        const int keys = machine.keys_waiting();
        passable_ = 0;
        if (idle_.Count(changed || keys > 0)) return Verdict::Waiting;
        // With no key left only what shows can end the quiet: the polls that cannot change it
        // need not be seen, but the one that completes the wait must. Also after a change, which
        // this poll has taken in: the count starts again from it.
        if (keys == 0) passable_ = idle_.wanted() - 1;
        // No key comes during a wait, so once none is left the keyboard's reads no longer matter.
        bool keyboard_polled = false;
        if (keys > 0) {
            keyboard_polled = machine.keyboard_reads() != keyboard_reads_;
            keyboard_reads_ = machine.keyboard_reads();
        }
        if (mouse_only_.Count(changed || keys == 0 || keyboard_polled)) return Verdict::MouseOnly;
        return Verdict::Running;
    }
    // The polls the machine let pass unseen before the last one.
    int passed_polls() const { return std::max(passed_, 0); }
    // How many polls the machine may let pass unseen now (MachineHandle::LetQuietPollsPass)
    // without the wait missing its end; 0: none.
    int passable_polls() const { return passable_; }

  private:
    std::optional<pc::ScreenWatch> screen_;
    QuietPolls idle_;
    QuietPolls mouse_only_;        // with keys waiting and no keyboard call
    uint64_t keyboard_reads_ = 0;  // INT 16h's reads and looks for a key at the last poll
    uint64_t polls_seen_ = 0;      // the machine's polls at the last poll seen
    int passed_ = 0;
    int passable_ = 0;
};

}  // namespace front
