// Whether the program waits for input as a script's `wait` means it: the headless runner's waits,
// and the session's, which replays input and marks where the user's input found it waiting.
#pragma once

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
    }

    // One poll of the program.
    Verdict Poll(pc::MachineHandle& machine) {
        const bool changed = screen_->Changed().changed;
        const bool keyboard_polled = machine.keyboard_reads() != keyboard_reads_;
        keyboard_reads_ = machine.keyboard_reads();
        const int keys = machine.keys_waiting();
        if (idle_.Count(changed || keys > 0)) return Verdict::Waiting;
        if (mouse_only_.Count(changed || keys == 0 || keyboard_polled)) return Verdict::MouseOnly;
        return Verdict::Running;
    }

  private:
    std::optional<pc::ScreenWatch> screen_;
    QuietPolls idle_;
    QuietPolls mouse_only_;        // with keys waiting and no keyboard call
    uint64_t keyboard_reads_ = 0;  // INT 16h's reads and looks for a key at the last poll
};

}  // namespace front
