// Where a script can come from: a file, a FIFO, a device, standard input. None may hang the run.
#include "frontend/headless/script_input.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/support/runner_support.h"

namespace {

using test::ScratchDir;
using test::WriteFile;

constexpr std::chrono::milliseconds kShort{100};

TEST(ScriptInput, AFifoWithoutAWriterIsGivenUpAfterTheTimeout) {
    ScratchDir scratch;
    const std::string fifo = scratch / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const front::ScriptText script = front::ReadScriptText(fifo, kShort);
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
    const front::ScriptText script = front::ReadScriptText(fifo, std::chrono::milliseconds(5000));
    writer.join();
    EXPECT_EQ(script.error, "");
    EXPECT_EQ(script.text, "wait\nkey a\n");
}

TEST(ScriptInput, ADeviceThatNeverGivesAnythingIsGivenUp) {
    const front::ScriptText script = front::ReadScriptText("/dev/ptmx", kShort);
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
    const front::ScriptText script = front::ReadScriptText(fifo, kShort);
    writer.join();
    EXPECT_EQ(script.error, "cannot read script " + fifo + ": nothing more within 100 ms");
}

// Some editors begin a UTF-8 file with a byte-order mark: the first command is still a command,
// and the lines keep their numbers.
TEST(ScriptInput, AByteOrderMarkAtTheStartIsSkipped) {
    ScratchDir scratch;
    WriteFile(scratch / "bom.script", "\xEF\xBB\xBFwait\nbogus\n");
    EXPECT_EQ(front::ReadScriptText(scratch / "bom.script", kShort).text, "wait\nbogus\n");
    const auto result = test::RunGlyphdemo({"--headless", "--script", "bom.script"}, scratch);
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_EQ(result.err, "glyphdemo: bom.script line 2: unknown command 'bogus'\n");
    // Only at the start: elsewhere the bytes are the command's, quoted as bytes.
    WriteFile(scratch / "inner.script", "wait\n\xEF\xBB\xBFwait\n");
    EXPECT_EQ(front::ReadScriptText(scratch / "inner.script", kShort).text,
              "wait\n\xEF\xBB\xBFwait\n");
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
    ASSERT_EQ(write(ends[1], script.data(), script.size()), static_cast<ssize_t>(script.size()));
    close(ends[1]);
    launch.stdin_fd = ends[0];
    result = test::RunGlyphdemo({"--headless", "--script=-"}, scratch, launch);
    close(ends[0]);
    EXPECT_EQ(result.exit_code, 3) << result.err;
    EXPECT_NE(result.out.find("When you press a key"), std::string::npos) << result.out;
}

TEST(ScriptInput, AFifoWithoutAWriterEndsTheRunWithCodeTwoAfterTheWaitTimeout) {
    ScratchDir scratch;
    ASSERT_EQ(mkfifo((scratch / "fifo").c_str(), 0600), 0);
    const auto result = test::RunGlyphdemo({"--headless", "--script", "fifo"}, scratch);
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_EQ(result.err, "glyphdemo: cannot read script fifo: no writer within 10 s\n");
}

}  // namespace
