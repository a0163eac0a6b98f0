// The runner driving small programs of its own through the machine: when a wait ends, what
// the exit codes are, and what dumps show before and after the program's end.
#include "frontend/headless/runner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>

#include "platform/machine/machine.h"
#include "platform/seam/bios_data.h"
#include "platform/seam/registers.h"
#include "platform/seam/seam.h"
#include "tests/support/runner_support.h"
#include "tests/support/script_run.h"

namespace {

using test::Lines;
using test::ReadFile;
using test::ScratchDir;

// INT 16h function 01h: the key waiting, or 0 for none. Each call is one poll.
uint16_t PeekKey() {
    pc::Registers regs;
    regs.ax = 0x0100;
    pc::Interrupt(0x16, regs);
    return (regs.flags & pc::Registers::kZero) ? 0 : regs.ax;
}

uint16_t TakeKey() {
    pc::Registers regs;
    regs.ax = 0x0000;
    pc::Interrupt(0x16, regs);
    return regs.ax;
}

[[noreturn]] void Exit(uint8_t code) {
    pc::Registers regs;
    regs.ax = static_cast<uint16_t>(0x4C00 | code);
    pc::Interrupt(0x21, regs);
    throw "INT 21h function 4Ch returned";
}

void PutChar(int cell, uint8_t character) {
    pc::PokeByte(pc::kColourTextSegment, static_cast<uint16_t>(cell * 2), character);
    pc::PokeByte(pc::kColourTextSegment, static_cast<uint16_t>(cell * 2 + 1), 0x17);
}

// Polls the keyboard and changes nothing, forever.
void Idle() {
    for (;;) PeekKey();
}

// Changes the screen between every two polls, forever.
void Busy() {
    for (uint8_t n = 0;; ++n) {
        PutChar(0, n);
        PeekKey();
    }
}

// Rewrites a cell with what it holds between every two polls, forever.
void Rewrite() {
    for (;;) {
        PutChar(0, 'z');
        PeekKey();
    }
}

// Changes the screen at its 150th poll, then again at its 375th: a wait from the start settles
// 200 polls after the first change, before the second.
void ChangeTwiceApart() {
    for (int poll = 1;; ++poll) {
        if (poll == 150) PutChar(0, 'A');
        if (poll == 375) PutChar(0, 'B');
        PeekKey();
    }
}

void SetCursor(uint8_t row, uint8_t col) {
    pc::Registers regs;
    regs.ax = 0x0200;
    regs.dx = static_cast<uint16_t>(row << 8 | col);
    pc::Interrupt(0x10, regs);
}

// Between every two polls writes a cell and moves the cursor, then puts both back: at the
// polls the screen always shows the same.
void ChangeAndRestore() {
    const uint8_t held = pc::PeekByte(pc::kColourTextSegment, 0);
    for (;;) {
        PutChar(0, 'T');
        SetCursor(5, 5);
        PutChar(0, held);
        SetCursor(0, 0);
        PeekKey();
    }
}

// INT 33h function 3: the buttons held. Each call is one poll.
uint16_t MouseButtons() {
    pc::Registers regs;
    regs.ax = 0x0003;
    pc::Interrupt(0x33, regs);
    return regs.bx;
}

// Polls only the mouse until the buttons come up, then echoes keys (see Echo).
void Echo();
void WaitForButtonsUp() {
    while (MouseButtons() != 0) {
    }
    Echo();
}

// Polls the mouse and peeks at the keyboard without ever taking a key.
void PeekWithoutTaking() {
    for (;;) {
        MouseButtons();
        PeekKey();
    }
}

// Writes each key it reads into the next cell; 'q' ends the program with exit code 7.
void Echo() {
    for (int cell = 0;; cell = (cell + 1) % 2000) {
        while (PeekKey() == 0) {
        }
        const uint8_t character = static_cast<uint8_t>(TakeKey());
        PutChar(cell, character);
        if (character == 'q') Exit(7);
    }
}

// Draws ten cells, one every 150 polls, then idles.
void SlowDraw() {
    for (int cell = 0; cell < 10; ++cell) {
        for (int poll = 0; poll < 150; ++poll) PeekKey();
        PutChar(cell, 'x');
    }
    Idle();
}

// Ends at once, without a poll.
void EndAtOnce() {
    PutChar(0, 'E');
    Exit(0);
}

// Switches to the 640x350 graphics mode, resets the mouse driver there, then idles.
void GraphicsIdle() {
    pc::Registers regs;
    regs.ax = 0x0010;
    pc::Interrupt(0x10, regs);
    regs = {};
    pc::Interrupt(0x33, regs);
    Idle();
}

class RunnerTest : public ::testing::Test {
  protected:
    // Runs `entry` under `script`; returns the exit code, leaves messages in errors.
    int Run(void (*entry)(), const std::string& script,
            std::chrono::milliseconds timeout = std::chrono::milliseconds(10000)) {
        machine = std::make_unique<pc::Machine>();
        return test::RunUnderScript(*machine, entry, script, errors,
                                    front::Runner::Settings{timeout, 200});
    }
    std::string Path(const std::string& name) const { return scratch / name; }
    std::string FirstChars(const std::string& name, size_t count) const {
        return ReadFile(Path(name)).substr(0, count);
    }

    ScratchDir scratch;
    std::unique_ptr<pc::Machine> machine;
    std::ostringstream errors;
};

TEST_F(RunnerTest, ScriptRunningOutStopsTheProgramWithCodeThree) {
    EXPECT_EQ(Run(Idle, "wait\nwait\n"), front::kExitScriptRanOut);
    EXPECT_EQ(errors.str(), "glyphdemo: the script ended while the program was still running\n");
    EXPECT_EQ(Run(Idle, ""), front::kExitScriptRanOut);
}

TEST_F(RunnerTest, WaitOnAProgramThatNeverSettlesTimesOutWithCodeFour) {
    EXPECT_EQ(Run(Busy, "# busy\nwait\ntext " + Path("t") + "\n", std::chrono::milliseconds(50)),
              front::kExitWaitTimedOut);
    EXPECT_NE(errors.str().find("script line 2: wait not reached within 50 ms"), std::string::npos)
        << errors.str();
    EXPECT_EQ(errors.str().find('\n'), errors.str().size() - 1);
    EXPECT_FALSE(std::filesystem::exists(Path("t")));
}

TEST_F(RunnerTest, RewritingTheScreenWithTheSameContentsIsNoChange) {
    EXPECT_EQ(Run(Rewrite, "wait\ntext " + Path("t") + "\n", std::chrono::milliseconds(5000)),
              front::kExitScriptRanOut);
    EXPECT_EQ(FirstChars("t", 1), "z");
}

TEST_F(RunnerTest, ChangesUndoneBeforeTheNextPollAreNoChange) {
    EXPECT_EQ(Run(ChangeAndRestore, "wait\n", std::chrono::milliseconds(5000)),
              front::kExitScriptRanOut);
}

// Quiet polls pass without the runner's look, but a change among them starts the count again
// at that poll, not at the runner's next look.
TEST_F(RunnerTest, AWaitSettlesCountingFromTheLastChange) {
    EXPECT_EQ(Run(ChangeTwiceApart, "wait\ntext " + Path("t") + "\n"), front::kExitScriptRanOut);
    EXPECT_EQ(FirstChars("t", 1), "A");
}

TEST_F(RunnerTest, WaitLastsUntilEveryKeyIsTakenAndTheScreenSettles) {
    EXPECT_EQ(Run(Echo, "key a\nkey b\nkey c\nwait\ntext " + Path("t") + "\n"),
              front::kExitScriptRanOut);
    EXPECT_EQ(FirstChars("t", 4), "abc ");
    EXPECT_EQ(Run(SlowDraw, "wait\ntext " + Path("t") + "\n"), front::kExitScriptRanOut);
    EXPECT_EQ(FirstChars("t", 11), "xxxxxxxxxx ");
}

TEST_F(RunnerTest, DumpsShowTheScreenAsTheLastWaitLeftIt) {
    // The key goes in at once, but the program has not run since.
    EXPECT_EQ(Run(Echo, "key a\ntext " + Path("before") + "\nwait\ntext " + Path("after") + "\n"),
              front::kExitScriptRanOut);
    EXPECT_EQ(FirstChars("before", 1), " ");
    EXPECT_EQ(FirstChars("after", 1), "a");
}

TEST_F(RunnerTest, AfterTheProgramEndsDumpsRunAndInputIsIgnored) {
    const std::string script = "key x\nwait\ntext " + Path("t1") + "\nkey q\nwait\nwait\ntext " +
                               Path("t2") + "\nkey b\nmouse 1 1\nstate " + Path("s") + "\n";
    EXPECT_EQ(Run(Echo, script), 7);
    EXPECT_EQ(FirstChars("t1", 2), "x ");
    EXPECT_EQ(FirstChars("t2", 3), "xq ");
    EXPECT_NE(ReadFile(Path("s")).find("\"ended\": true, \"exitCode\": 7}"), std::string::npos);
    EXPECT_EQ(errors.str(),
              "glyphdemo: script line 8: the program has ended; key ignored\n"
              "glyphdemo: script line 9: the program has ended; mouse ignored\n");
}

// A line that makes several commands gets one warning.
TEST_F(RunnerTest, AfterTheProgramEndsTypeAndClickAreIgnoredOnceALine) {
    EXPECT_EQ(Run(Echo, "key q\nwait\ntype abc\nclick left\ntext " + Path("t") + "\n"), 7);
    EXPECT_EQ(errors.str(),
              "glyphdemo: script line 3: the program has ended; key ignored\n"
              "glyphdemo: script line 4: the program has ended; press ignored\n");
    EXPECT_EQ(FirstChars("t", 2), "q ");
}

TEST_F(RunnerTest, TypedKeysReachTheProgramInOrder) {
    EXPECT_EQ(Run(Echo, "wait\ntype Hi, you!\nkey Shift+1\nwait\ntext " + Path("t") + "\n"),
              front::kExitScriptRanOut);
    EXPECT_EQ(FirstChars("t", 10), "Hi, you!! ");
}

TEST_F(RunnerTest, AProgramThatEndsBeforeItsFirstPollStillGetsItsDumps) {
    EXPECT_EQ(Run(EndAtOnce, "wait\ntext " + Path("t") + "\nattrs " + Path("a") + "\n"), 0);
    EXPECT_EQ(FirstChars("t", 2), "E ");
    EXPECT_EQ(FirstChars("a", 2), "17");
    EXPECT_EQ(errors.str(), "");
}

TEST_F(RunnerTest, AFileThatCannotBeWrittenEndsTheRunWithCodeTwo) {
    const std::string bad = Path("no-such-dir/t.txt");
    EXPECT_EQ(Run(Idle, "wait\ntext " + bad + "\nwait\n"), front::kExitUsage);
    EXPECT_EQ(errors.str(),
              "glyphdemo: script line 2: cannot write " + bad + ": No such file or directory\n");

    for (const char* command : {"attrs", "state", "screenshot"}) {
        errors.str("");
        EXPECT_EQ(Run(EndAtOnce, std::string(command) + " " + bad + "\n"), front::kExitUsage);
        EXPECT_NE(errors.str().find(bad), std::string::npos) << command;
    }
}

TEST_F(RunnerTest, AWaitEndsWhenTheProgramPollsOnlyTheMouseWithKeysWaiting) {
    const std::string script = "press left\nwait\nkey x\nkey y\nwait\nstate " + Path("s1") +
                               "\nrelease left\nwait\nstate " + Path("s2") + "\ntext " + Path("t") +
                               "\n";
    EXPECT_EQ(Run(WaitForButtonsUp, script), front::kExitScriptRanOut);
    EXPECT_EQ(errors.str(),
              "glyphdemo: script line 5: wait ended with 2 keys left in the buffer: the program "
              "polls only the mouse\n"
              "glyphdemo: the script ended while the program was still running\n");
    EXPECT_NE(ReadFile(Path("s1")).find("\"keysWaiting\": 2,"), std::string::npos);
    EXPECT_NE(ReadFile(Path("s2")).find("\"keysWaiting\": 0,"), std::string::npos);
    EXPECT_EQ(FirstChars("t", 3), "xy ");
}

// A program that asks the keyboard and leaves the keys there is not waiting for input.
TEST_F(RunnerTest, KeysPeekedAtAndLeftStillTimeOut) {
    EXPECT_EQ(Run(PeekWithoutTaking, "key x\nwait\n", std::chrono::milliseconds(50)),
              front::kExitWaitTimedOut);
    EXPECT_EQ(errors.str(),
              "glyphdemo: script line 2: wait not reached within 50 ms: the program left keys "
              "unread\n");
}

TEST_F(RunnerTest, KeysBeyondTheBufferAreDroppedWithAWarning) {
    std::string script;
    for (int n = 0; n < 16; ++n) script += "key k\n";
    EXPECT_EQ(Run(Idle, script + "text " + Path("t") + "\n"), front::kExitScriptRanOut);
    EXPECT_NE(errors.str().find("script line 16: keyboard buffer full, key dropped"),
              std::string::npos)
        << errors.str();
}

TEST_F(RunnerTest, MouseCommandsMoveAndPressTheMouse) {
    const std::string script = "wait\nmouse 100 50\npress left\npress middle\nstate " + Path("s1") +
                               "\nrelease left\ncell 3 5\nstate " + Path("s2") + "\n";
    EXPECT_EQ(Run(Idle, script), front::kExitScriptRanOut);
    const std::string s1 = ReadFile(Path("s1"));
    EXPECT_NE(s1.find("\"x\": 100, \"y\": 50, \"row\": 7, \"col\": 13, \"buttons\": 5"),
              std::string::npos)
        << s1;
    const std::string s2 = ReadFile(Path("s2"));
    EXPECT_NE(s2.find("\"x\": 32, \"y\": 16, \"row\": 3, \"col\": 5, \"buttons\": 4"),
              std::string::npos)
        << s2;
}

TEST_F(RunnerTest, CellsAreFourteenLinesHighInTheGraphicsMode) {
    EXPECT_EQ(Run(GraphicsIdle, "wait\ncell 25 80\nstate " + Path("s") + "\n"),
              front::kExitScriptRanOut);
    const std::string state = ReadFile(Path("s"));
    EXPECT_NE(state.find("\"x\": 632, \"y\": 336, \"row\": 25, \"col\": 80"), std::string::npos)
        << state;
}

}  // namespace
