// Where a dump can go, through the real binary: every kind of target with its exit code, its
// message and what is left of it afterwards. No run may delete or truncate what it did not mean
// to replace, nor leave a temporary file behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/runner_support.h"

namespace {

using test::ReadFile;
using test::ScratchDir;
using test::WriteFile;

using test::Launch;

test::ProcessResult RunWith(const ScratchDir& scratch, const std::string& script,
                            const Launch& launch = {}) {
    return test::RunScript(scratch, script, {}, launch);
}

// Names in the scratch folder other than the test's own (script, captured streams).
std::set<std::string> Leftovers(const ScratchDir& scratch) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch.path())) {
        const std::string name = entry.path().lexically_relative(scratch.path()).string();
        if (name != "test.script" && name != ".stdout" && name != ".stderr") names.insert(name);
    }
    return names;
}

// The text dump of the screen at power-on: 25 blank lines of 80. Over 1 KiB.
const std::string kBlankText = [] {
    std::string text;
    for (int row = 0; row < 25; ++row) text += std::string(80, ' ') + "\n";
    return text;
}();

struct TargetCase {
    std::string name;
    std::string target;                             // as the script names it
    std::function<void(const ScratchDir&)> before;  // makes the target
    Launch launch;
    int exit_code;        // 3 when written: the script then ends while the program runs
    std::string message;  // the line on stderr, after "glyphdemo: script line 1: "; "" for none
    std::set<std::string> left;  // what the folder holds afterwards
    std::function<void(const ScratchDir&, const test::ProcessResult&)> after;
};

void ExpectFile(const ScratchDir& scratch, const std::string& name, const std::string& bytes) {
    EXPECT_EQ(ReadFile(scratch / name), bytes) << name;
}

const std::string kOld = "the old good bytes\n";

std::vector<TargetCase> TargetCases() {
    const auto old_file = [](const std::string& name) {
        return [name](const ScratchDir& scratch) { WriteFile(scratch / name, kOld); };
    };
    const auto nothing = [](const ScratchDir&) {};
    return {
        {"a new file",
         "new.txt",
         nothing,
         {},
         3,
         "",
         {"new.txt"},
         [](const ScratchDir& s, const auto&) { ExpectFile(s, "new.txt", kBlankText); }},
        {"an existing file is replaced",
         "old.txt",
         old_file("old.txt"),
         {},
         3,
         "",
         {"old.txt"},
         [](const ScratchDir& s, const auto&) { ExpectFile(s, "old.txt", kBlankText); }},
        {"an existing file, the write fails at 1 KiB",
         "old.txt",
         old_file("old.txt"),
         Launch{-1, -1, -1, 1024, false},
         2,
         "cannot write old.txt: File too large",
         {"old.txt"},
         [](const ScratchDir& s, const auto&) { ExpectFile(s, "old.txt", kOld); }},
        {"a read-only folder",
         "ro/old.txt",
         [](const ScratchDir& s) {
             std::filesystem::create_directory(s / "ro");
             WriteFile(s / "ro/old.txt", kOld);
             chmod((s / "ro/old.txt").c_str(), 0666);
             chmod((s / "ro").c_str(), 0555);
             chmod(s.path().c_str(), 0711);  // nobody may pass through
         },
         Launch{-1, -1, -1, 0, true},
         2,
         "cannot write ro/old.txt: Permission denied",
         {"ro", "ro/old.txt"},
         [](const ScratchDir& s, const auto&) {
             ExpectFile(s, "ro/old.txt", kOld);
             chmod((s / "ro").c_str(), 0755);
         }},
        {"a read-only file in a folder that lets it be renamed over",
         "ro.txt",
         [](const ScratchDir& s) {
             WriteFile(s / "ro.txt", kOld);
             chmod((s / "ro.txt").c_str(), 0444);
             chmod(s.path().c_str(), 0777);
         },
         Launch{-1, -1, -1, 0, true},
         2,
         "cannot write ro.txt: the file is read-only",
         {"ro.txt"},
         [](const ScratchDir& s, const auto&) { ExpectFile(s, "ro.txt", kOld); }},
        {"a file with a second name stays one file",
         "a.txt",
         [](const ScratchDir& s) {
             WriteFile(s / "a.txt", kOld);
             link((s / "a.txt").c_str(), (s / "b.txt").c_str());
         },
         {},
         2,
         "cannot write a.txt: the file has 2 names (hard links); write to a new name instead",
         {"a.txt", "b.txt"},
         [](const ScratchDir& s, const auto&) {
             ExpectFile(s, "a.txt", kOld);
             ExpectFile(s, "b.txt", kOld);
         }},
        {"a directory",
         "dir",
         [](const ScratchDir& s) { std::filesystem::create_directory(s / "dir"); },
         {},
         2,
         "cannot write dir: Is a directory",
         {"dir"},
         nullptr},
        {"a path in a missing folder",
         "missing/new.txt",
         nothing,
         {},
         2,
         "cannot write missing/new.txt: No such file or directory",
         {},
         nullptr},
        {"standard output as -",
         "-",
         nothing,
         {},
         3,
         "",
         {},
         [](const ScratchDir&, const auto& result) { EXPECT_EQ(result.out, kBlankText); }},
        {"/dev/stdout",
         "/dev/stdout",
         nothing,
         {},
         3,
         "",
         {},
         [](const ScratchDir&, const auto& result) { EXPECT_EQ(result.out, kBlankText); }},
        {"a device that is full",
         "/dev/full",
         nothing,
         {},
         2,
         "cannot write /dev/full: No space left on device",
         {},
         [](const ScratchDir&, const auto&) {
             struct stat info {};
             ASSERT_EQ(stat("/dev/full", &info), 0) << "the device node is gone";
             EXPECT_TRUE(S_ISCHR(info.st_mode));
         }},
        {"a link to a file replaces the file, not the link",
         "link.txt",
         [](const ScratchDir& s) {
             WriteFile(s / "real.txt", kOld);
             symlink("real.txt", (s / "link.txt").c_str());
         },
         {},
         3,
         "",
         {"link.txt", "real.txt"},
         [](const ScratchDir& s, const auto&) {
             EXPECT_TRUE(std::filesystem::is_symlink(s / "link.txt"));
             ExpectFile(s, "real.txt", kBlankText);
         }},
    };
}

TEST(OutputTargets, EachKindEndsWithItsCodeItsMessageAndTheTargetAsItShouldBe) {
    for (const TargetCase& test : TargetCases()) {
        SCOPED_TRACE(test.name);
        ScratchDir scratch;
        test.before(scratch);
        const auto result = RunWith(scratch, "text " + test.target + "\n", test.launch);
        EXPECT_EQ(result.exit_code, test.exit_code) << result.err;
        const std::string ran_out =
            "glyphdemo: the script ended while the program was still running\n";
        EXPECT_EQ(result.err, test.message.empty()
                                  ? ran_out
                                  : "glyphdemo: script line 1: " + test.message + "\n");
        if (test.after) test.after(scratch, result);
        EXPECT_EQ(Leftovers(scratch), test.left);
    }
}

// Every dump command goes through the same writer: none leaves a cut file behind.
// A path to the file that a standard stream writes (a log it is appended to) goes through the
// stream, as - does: the log keeps its lines and gets the dump after them.
TEST(OutputTargets, APathToAStandardStreamIsWrittenThroughIt) {
    const std::string kEarlier = "earlier lines\n";
    const std::string kRanOut = "glyphdemo: the script ended while the program was still running\n";
    const struct {
        const char* target;
        bool on_stderr;
    } kCases[] = {{"/dev/fd/1", false}, {"/proc/self/fd/1", false}, {"/proc/self/fd/2", true}};
    for (const auto& test : kCases) {
        SCOPED_TRACE(test.target);
        ScratchDir scratch;
        WriteFile(scratch / "app.log", kEarlier);
        const int log = open((scratch / "app.log").c_str(), O_WRONLY | O_APPEND);
        ASSERT_GE(log, 0);
        Launch launch;
        (test.on_stderr ? launch.stderr_fd : launch.stdout_fd) = log;
        const auto result = RunWith(scratch, std::string("text ") + test.target + "\n", launch);
        close(log);
        EXPECT_EQ(result.exit_code, 3);
        ExpectFile(scratch, "app.log", kEarlier + kBlankText + (test.on_stderr ? kRanOut : ""));
        EXPECT_EQ(Leftovers(scratch), std::set<std::string>{"app.log"});
    }
}

// A stream closed at the start is no free descriptor for the recording's file to take: its
// messages or dumps never land in the GIF, and - on a closed standard output still fails.
TEST(OutputTargets, AClosedStandardStreamNeverWritesIntoARecording) {
    std::string keys;
    for (int n = 0; n < 16; ++n) keys += "key a\n";  // the 16th is dropped, with a message
    const struct {
        const char* close;
        std::string script;
        int exit_code;
    } kCases[] = {
        {"2>&-", "record r.gif\n" + keys + "stop\n", 3},
        {">&-", "record r.gif\n" + keys + "text -\nstop\n", 2},
        {"<&- >&- 2>&-", "record r.gif\n" + keys + "stop\n", 3},
    };
    for (const auto& test : kCases) {
        SCOPED_TRACE(test.close);
        ScratchDir scratch;
        WriteFile(scratch / "test.script", test.script);
        const auto result = test::RunShell(std::string("exec ") + GLYPHDEMO_BINARY +
                                               " --headless --script test.script " + test.close,
                                           scratch);
        EXPECT_EQ(result.exit_code, test.exit_code);
        const std::string gif = ReadFile(scratch / "r.gif");
        EXPECT_EQ(gif.substr(0, 6), "GIF89a");
        EXPECT_EQ(gif.find("glyphdemo"), std::string::npos);
        EXPECT_EQ(gif.find("When you press"), std::string::npos);
        EXPECT_EQ(gif.back(), ';');  // the trailer: the file is whole
        EXPECT_EQ(Leftovers(scratch), std::set<std::string>{"r.gif"});
    }
}

// A catchable end signal ends a headless run as a failure does: the recording so far is written
// whole under its name, no hidden temporary stays, and the exit code is 128 + the signal.
TEST(OutputTargets, AnEndSignalWritesTheRecordingSoFarAndLeavesNoTemporary) {
    // Long enough to be under way when the signal comes: moves over the grid, each waited for.
    std::string script = "record r.gif\nwait\nkey Enter\nwait\nkey Enter\nwait\ntext started\n";
    for (int n = 0; n < 100000; ++n) {
        script += "mouse " + std::to_string(n % 640) + " " + std::to_string(n % 200) + "\nwait\n";
    }
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM}) {
        SCOPED_TRACE(strsignal(signal));
        ScratchDir scratch;
        Launch launch;
        launch.signal = signal;
        launch.signal_once = "started";
        const auto result = RunWith(scratch, script, launch);
        EXPECT_EQ(result.exit_code, 128 + signal) << result.err;
        const std::string gif = ReadFile(scratch / "r.gif");
        EXPECT_EQ(gif.substr(0, 6), "GIF89a");
        EXPECT_FALSE(gif.empty() || gif.back() != ';');  // the trailer: the file is whole
        EXPECT_EQ(Leftovers(scratch), (std::set<std::string>{"r.gif", "started"}));
    }
}

// A recording written frame by frame that meets a full disk (here the file-size limit) leaves no
// broken file under its name, nor a temporary: the run fails with the file's reason.
TEST(OutputTargets, ARecordingThatCannotBeWrittenWholeLeavesNothing) {
    std::string script = "record r.gif\nwait\nkey Enter\nwait\nkey Enter\nwait\n";
    for (int n = 0; n < 200; ++n) script += "cell " + std::to_string(n % 25 + 1) + " 40\nwait\n";
    script += "stop\n";
    ScratchDir scratch;
    const auto result = RunWith(scratch, script, Launch{-1, -1, -1, 4096, false});
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_NE(result.err.find("script line 1: cannot write r.gif: File too large"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(Leftovers(scratch), std::set<std::string>{});
}

// A dump waiting for a FIFO's reader is given up on an end signal, not waited out.
TEST(OutputTargets, AnEndSignalGivesUpADumpThatWaits) {
    ScratchDir scratch;
    ASSERT_EQ(mkfifo((scratch / "fifo").c_str(), 0600), 0);
    Launch launch;
    launch.signal = SIGTERM;
    launch.signal_once = "started";
    const auto start = std::chrono::steady_clock::now();
    const auto result = RunWith(scratch, "wait\ntext started\ntext fifo\n", launch);
    EXPECT_EQ(result.exit_code, 128 + SIGTERM);
    EXPECT_EQ(result.err,
              "glyphdemo: script line 3: cannot write fifo: given up: the run is ending\n");
    // Well within the 10 s the dump would wait for a reader.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
    EXPECT_EQ(Leftovers(scratch), (std::set<std::string>{"fifo", "started"}));
}

TEST(OutputTargets, EveryDumpKeepsTheOldFileWhenItsWriteFails) {
    for (const char* command : {"screenshot", "text", "attrs", "state"}) {
        SCOPED_TRACE(command);
        ScratchDir scratch;
        WriteFile(scratch / "old", kOld);
        // Less than any dump, more than the old file and the message.
        const auto result =
            RunWith(scratch, std::string(command) + " old\n", Launch{-1, -1, -1, 100, false});
        EXPECT_EQ(result.exit_code, 2);
        EXPECT_NE(result.err.find("script line 1: cannot write old: File too large"),
                  std::string::npos)
            << result.err;
        ExpectFile(scratch, "old", kOld);
        EXPECT_EQ(Leftovers(scratch), std::set<std::string>{"old"});
    }
}

TEST(OutputTargets, AFifoGetsTheDumpWhenItHasAReader) {
    ScratchDir scratch;
    ASSERT_EQ(mkfifo((scratch / "fifo").c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] { received = ReadFile(scratch / "fifo"); });
    const auto result = RunWith(scratch, "text fifo\n");
    reader.join();
    EXPECT_EQ(result.exit_code, 3) << result.err;
    EXPECT_EQ(received, kBlankText);
    EXPECT_EQ(Leftovers(scratch), std::set<std::string>{"fifo"});
}

TEST(OutputTargets, AFifoWithoutAReaderEndsTheRunAfterTheWaitTimeout) {
    ScratchDir scratch;
    ASSERT_EQ(mkfifo((scratch / "fifo").c_str(), 0600), 0);
    const auto result = RunWith(scratch, "text fifo\n");
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_EQ(result.err, "glyphdemo: script line 1: cannot write fifo: no reader within 10 s\n");
    EXPECT_EQ(Leftovers(scratch), std::set<std::string>{"fifo"});
}

// A pipe whose reader has quit: for a dump, the usual error; for the messages on stderr
// (glyphdemo ... 2>&1 | head -1), the run goes on and ends with its own code, not SIGPIPE's.
TEST(OutputTargets, APipeWhoseReaderQuitIsAnErrorNotASignal) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    close(ends[0]);
    ScratchDir scratch;
    auto result = RunWith(scratch, "text -\n", Launch{-1, ends[1], -1, 0, false});
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_EQ(result.err, "glyphdemo: script line 1: cannot write -: Broken pipe\n");

    result = RunWith(scratch, "text t\nkey Enter\n", Launch{-1, -1, ends[1], 0, false});
    EXPECT_EQ(result.exit_code, 3);
    close(ends[1]);
}

}  // namespace
