// How every front-end reads the program's polls.
#pragma once

namespace front {

// Polls in a row that bring nothing new (no host input, no change on screen) before a front-end
// lets the program wait for the next input or timer: a waiting program polls millions of times a
// second, a busy one only between its steps.
constexpr int kIdlePolls = 64;
// After a mouse button changes, the program gets this many polls to see it before the next host
// input is taken, so that a quick click is never lost between two polls.
constexpr int kButtonHoldPolls = 4;

}  // namespace front
