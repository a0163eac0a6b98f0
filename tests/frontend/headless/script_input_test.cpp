// Where a script can come from: a file, a FIFO, a device, standard input. None may hang the run.
#include "frontend/headless/script_input.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/support/runner_support.h"

namespace {

using test::ScratchDir;
using test::WriteFile;

// Used where the reader is expected to give up. The expected messages spell it out as "100 ms", so
// changing the value means changing those strings too.
constexpr std::chrono::milliseconds kShort{100};

// The script's lines as both readings give them, each ended by '\n', and the first's error.
struct Reading {
    Reading() {}  // not an aggregate: GCC 12 at -O3 takes its strings for uninitialised
    std::string text, error, again;
};

Reading ReadScriptText(const std::string& name, std::chrono::milliseconds timeout) {
    front::ScriptReader reader(name, timeout);
    Reading reading;
    for (std::string line; reader.NextLine(line);) reading.text += line + "\n";
    reading.error = reader.error();
    if (reading.error.empty() && reader.Rewind()) {
        for (std::string line; reader.NextLine(line);) reading.again += line + "\n";
        EXPECT_EQ(reader.error(), "");
    }
    return reading;
}

TEST(ScriptInput, AFifoWithoutAWriterIsGivenUpAfterTheTimeout) {
    ScratchDir scratch;
    const std::string fifo = scratch / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const Reading script = ReadScriptText(fifo, kShort);
    EXPECT_EQ(script.error, "cannot read script " + fifo + ": no writer within 100 ms");
}

TEST(ScriptInput, AFifoIsReadToItsWritersEnd) {
    ScratchDir scratch;
    const std::string fifo = scratch / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The writer comes late, writes in two goes and leaves.
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        const int fd = open(fifo.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(write(fd, "wait\n", 5), 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_EQ(write(fd, "key a\n", 6), 6);
        close(fd);
    });
    const Reading script = ReadScriptText(fifo, std::chrono::milliseconds(5000));
    writer.join();
    EXPECT_EQ(script.error, "");
    EXPECT_EQ(script.text, "wait\nkey a\n");
    // Read again from what the first reading kept: the FIFO itself is empty now.
    EXPECT_EQ(script.again, script.text);
}

TEST(ScriptInput, ADeviceThatNeverGivesAnythingIsGivenUp) {
    const Reading script = ReadScriptText("/dev/ptmx", kShort);
    EXPECT_EQ(script.error, "cannot read script /dev/ptmx: no writer within 100 ms");
}

TEST(ScriptInput, AWriterThatStopsHalfWayIsGivenUp) {
    ScratchDir scratch;
    const std::string fifo = scratch / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&] {
        const int fd = open(fifo.c_str(), O_WRONLY);
        EXPECT_EQ(write(fd, "wait\n", 5), 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        close(fd);
    });
    const Reading script = ReadScriptText(fifo, kShort);
    writer.join();
    EXPECT_EQ(script.error, "cannot read script " + fifo + ": nothing more within 100 ms");
}

// Some editors begin a UTF-8 file with a byte-order mark: the first command is still a command,
// and the lines keep their numbers.
TEST(ScriptInput, AByteOrderMarkAtTheStartIsSkipped) {
    ScratchDir scratch;
    WriteFile(scratch / "bom.script", "\xEF\xBB\xBFwait\nbogus\n");
    const Reading bom = ReadScriptText(scratch / "bom.script", kShort);
    EXPECT_EQ(bom.text, "wait\nbogus\n");
    EXPECT_EQ(bom.again, bom.text);
    const auto result = test::RunGlyphdemo({"--headless", "--script", "bom.script"}, scratch);
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_EQ(result.err, "glyphdemo: bom.script line 2: unknown command 'bogus'\n");
    // Only at the start: elsewhere the bytes are the command's, quoted as bytes.
    WriteFile(scratch / "inner.script", "wait\n\xEF\xBB\xBFwait\n");
    EXPECT_EQ(ReadScriptText(scratch / "inner.script", kShort).text, "wait\n\xEF\xBB\xBFwait\n");
}

// Through the binary: "-" reads the script from standard input, a file or a pipe.
TEST(ScriptInput, StandardInputHoldsTheScript) {
    ScratchDir scratch;
    WriteFile(scratch / "in.script", "wait\ntext t\nbogus\n");
    const int file = open((scratch / "in.script").c_str(), O_RDONLY);
    ASSERT_GE(file, 0);
    test::Launch launch;
    launch.stdin_fd = file;
    auto result = test::RunGlyphdemo({"--headless", "--script", "-"}, scratch, launch);
    close(file);
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_EQ(result.err, "glyphdemo: standard input line 3: unknown command 'bogus'\n");

    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const std::string script = "wait\ntext -\nkey Enter\nwait\n";
    // The 27 bytes fit in the pipe's buffer, so this write returns although nothing is reading
    // yet.
    ASSERT_EQ(write(ends[1], script.data(), script.size()), static_cast<ssize_t>(script.size()));
    // Closed before the launch, so that the program meets the end of the file after the last line.
    close(ends[1]);
    launch.stdin_fd = ends[0];
    result = test::RunGlyphdemo({"--headless", "--script=-"}, scratch, launch);
    close(ends[0]);
    EXPECT_EQ(result.exit_code, 3) << result.err;
    EXPECT_NE(result.out.find("When you press a key"), std::string::npos) << result.out;
}

// The cap is on the whole script, read a line at a time: one line longer than it, or short lines
// that together pass it.
TEST(ScriptInput, AScriptLargerThanTheCapIsRefused) {
    ScratchDir scratch;
    const std::string line(front::kMaxScriptBytes + 1, '#');
    std::string lines;
    while (lines.size() <= front::kMaxScriptBytes) lines += "mouse 1 2\nwait\n";
    for (const std::string& text : {line, lines}) {
        WriteFile(scratch / "big.script", text);
        EXPECT_EQ(ReadScriptText(scratch / "big.script", kShort).error,
                  "script " + (scratch / "big.script") + " is larger than 4 MiB");
        const auto result =
            test::RunGlyphdemo({"--headless", "--script", "big.script", "--version"}, scratch);
        EXPECT_EQ(result.exit_code, 2);
        EXPECT_EQ(result.err, "glyphdemo: script big.script is larger than 4 MiB\n");
    }
    // At the cap it is a script.
    WriteFile(scratch / "big.script", lines.substr(0, front::kMaxScriptBytes));
    EXPECT_EQ(ReadScriptText(scratch / "big.script", kShort).error, "");
}

// The whole script is checked before anything runs: a bad line late in it names its line, and
// the dump before it writes nothing.
TEST(ScriptInput, ABadLineAfterManyIsFoundBeforeTheRun) {
    ScratchDir scratch;
    std::string text = "wait\ntext early.txt\n";
    for (int i = 0; i < 5000; ++i) text += "mouse 8 8\nwait\n";
    WriteFile(scratch / "late.script", text + "click sideways\n");
    const auto result = test::RunGlyphdemo({"--headless", "--script", "late.script"}, scratch);
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_EQ(result.err,
              "glyphdemo: late.script line 10003: click takes one button: left, right or middle\n");
    EXPECT_FALSE(std::filesystem::exists(scratch / "early.txt"));
}

// No shorter timeout is passed, so this test takes about ten seconds.
TEST(ScriptInput, AFifoWithoutAWriterEndsTheRunWithCodeTwoAfterTheWaitTimeout) {
    ScratchDir scratch;
    ASSERT_EQ(mkfifo((scratch / "fifo").c_str(), 0600), 0);
    const auto result = test::RunGlyphdemo({"--headless", "--script", "fifo"}, scratch);
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_EQ(result.err, "glyphdemo: cannot read script fifo: no writer within 10 s\n");
}

}  // namespace
