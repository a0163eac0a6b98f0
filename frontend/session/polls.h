// How every front-end reads the program's polls.
#pragma once

#include <algorithm>

namespace front {

// Polls in a row that bring nothing new (no host input, no change on screen) before a front-end
// lets the program wait for the next input or timer: a waiting program polls millions of times a
// second, a busy one only between its steps.
constexpr int kIdlePolls = 64;
// After a mouse button changes, the program gets this many polls to see it before the next host
// input is taken, so that a quick click is never lost between two polls.
constexpr int kButtonHoldPolls = 4;
// Polls in a row with the screen showing the same and no key left unread after which the program
// counts as waiting for input: where a script's `wait` ends, and the page says it is ready.
constexpr int kSettledPolls = 200;

// The one rule by which a front-end judges that the program waits: `polls` polls in a row that
// brought nothing new. What counts as new is the caller's: input, a change on screen, a key left
// in the buffer.
class QuietPolls {
  public:
    explicit constexpr QuietPolls(int polls) : polls_(polls) {}

    // Counts a poll; true once `polls` in a row brought nothing new.
    bool Count(bool news) {
        if (news) {
            quiet_ = 0;
            return false;
        }
        quiet_ = std::min(quiet_ + 1, polls_);
        return quiet_ >= polls_;
    }
    // Counts `polls` polls known to have brought nothing new.
    void CountQuiet(int polls) { quiet_ = std::min(quiet_ + std::max(polls, 0), polls_); }
    void Reset() { quiet_ = 0; }
    // The quiet polls still wanted (0 once counted).
    int wanted() const { return polls_ - quiet_; }
    // The polls in a row without news so far (at most `polls`).
    int quiet() const { return quiet_; }

  private:
    int polls_;
    int quiet_ = 0;
};

}  // namespace front
