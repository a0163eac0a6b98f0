// The one writer of the program's files, on the targets whose handling a timeout or an option
// decides: FIFOs that nobody reads, exclusive creation, an output given up half way.
#include "frontend/common/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/runner_support.h"

namespace {

using test::ReadFile;
using test::ScratchDir;
using test::WriteFile;

// The wait limit, then the exclusive flag: false lets an existing file be replaced. The 100 ms
// come back in the error messages checked below.
constexpr front::OutputOptions kShortTimeout{std::chrono::milliseconds(100), false};

// Counts links and leftover temporary files too, so a test can tell that a write left nothing
// beside its target.
size_t EntriesIn(const ScratchDir& scratch) {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(scratch.path()))
        ++count;
    return count;
}

TEST(OutputFile, AFifoWithoutAReaderIsGivenUpAfterTheTimeoutAndStays) {
    ScratchDir scratch;
    const std::string fifo = scratch / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string error;
    EXPECT_FALSE(front::WriteOutputFile(fifo, "bytes", kShortTimeout, &error));
    // The message names the path and the limit that was given in the options.
    EXPECT_EQ(error, "cannot write " + fifo + ": no reader within 100 ms");
    struct stat info {};
    ASSERT_EQ(stat(fifo.c_str(), &info), 0);
    // Still a FIFO and alone in the folder: the failed write neither put a regular file in its
    // place nor left a temporary.
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_EQ(EntriesIn(scratch), 1u);
}

TEST(OutputFile, AReaderThatStopsTakingBytesIsGivenUpAfterTheTimeout) {
    ScratchDir scratch;
    const std::string fifo = scratch / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // O_NONBLOCK lets this open return without a writer. A blocking one would hang here, as the
    // writer comes later in the same thread. With a reader present the writer gets past its open,
    // and the timeout falls in the writing instead.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // opens, never reads
    ASSERT_GE(reader, 0);
    std::string error;
    // More than any pipe buffer holds.
    EXPECT_FALSE(
        front::WriteOutputFile(fifo, std::string(size_t{8} << 20, 'x'), kShortTimeout, &error));
    // Another message than without a reader: somebody is there, but takes nothing.
    EXPECT_EQ(error, "cannot write " + fifo + ": nothing taken within 100 ms");
    // Closed only after the write. Without any reader the pipe would be broken, which is another
    // failure than the timeout wanted here.
    close(reader);
}

TEST(OutputFile, AFifoWithAReaderGetsEveryByte) {
    ScratchDir scratch;
    const std::string fifo = scratch / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string bytes(size_t{1} << 20, 'y');  // many pipe buffers' worth
    std::string received;
    // The two ends of a FIFO wait for each other, and the bytes do not fit its buffer, so the
    // reader needs a thread of its own.
    std::thread reader([&] { received = ReadFile(fifo); });
    std::string error;
    // EXPECT and not ASSERT: returning early would destroy a thread not yet joined, which ends the
    // whole process.
    EXPECT_TRUE(front::WriteOutputFile(fifo, bytes, front::OutputOptions{}, &error)) << error;
    // received belongs to the reader thread until this join and may be looked at only afterwards.
    reader.join();
    EXPECT_EQ(received, bytes);
}

TEST(OutputFile, ExclusiveCreationNeverReplacesAFile) {
    ScratchDir scratch;
    const std::string path = scratch / "shot.png";
    // The same limit as kShortTimeout, but with the exclusive flag set.
    const front::OutputOptions exclusive{std::chrono::milliseconds(100), true};

    front::OutputFile first;
    ASSERT_TRUE(first.Open(path, exclusive));
    // A second writer of the same name (another window in the same folder) is refused while the
    // first one is still writing, and after.
    front::OutputFile second;
    EXPECT_FALSE(second.Open(path, exclusive));
    // The system's own number for a name already taken, so a caller can tell this case from other
    // failures.
    EXPECT_EQ(second.error_number(), EEXIST);
    EXPECT_TRUE(first.Write("first"));
    EXPECT_TRUE(first.Commit());
    // The first writer has committed by now, so this time the finished file is in the way. The
    // caller wants no message and passes null.
    EXPECT_FALSE(front::WriteOutputFile(path, "second", exclusive, nullptr));
    EXPECT_EQ(ReadFile(path), "first");
    EXPECT_EQ(EntriesIn(scratch), 1u);
}

// Until it is complete an exclusive output is only a hidden temporary: a process that dies
// (SIGKILL, a lost display) leaves nothing under the name that looks like a real file.
TEST(OutputFile, AnExclusiveOutputHasNoNameUntilItIsCommitted) {
    ScratchDir scratch;
    const std::string path = scratch / "take.gif";
    front::OutputFile file;
    ASSERT_TRUE(file.Open(path, front::OutputOptions{std::chrono::milliseconds(100), true}));
    EXPECT_TRUE(file.Write("GIF89a"));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(std::filesystem::exists(scratch / ".take.gif.part"));
    // Another writer put a file there meanwhile: it is kept, and this output fails.
    WriteFile(path, "theirs");
    EXPECT_FALSE(file.Commit());
    EXPECT_EQ(file.error_number(), EEXIST);
    EXPECT_EQ(ReadFile(path), "theirs");
    EXPECT_EQ(EntriesIn(scratch), 1u);
}

// Captures in the same second: each gets a name of its own, -1, -2 ... after the first; a name
// taken between the open and the commit moves on too.
TEST(OutputFile, StampedFilesInOneSecondAreAllWritten) {
    ScratchDir scratch;
    std::vector<std::string> names;
    std::string error;
    for (int i = 0; i < 3; ++i) {
        front::OutputFile file;
        ASSERT_TRUE(front::OpenStampedFile(scratch.path().string(), "png", file, &error)) << error;
        ASSERT_TRUE(file.Write("shot " + std::to_string(i)));
        ASSERT_TRUE(file.Commit()) << file.error();
        names.push_back(file.path());
    }
    if (names[0].substr(0, names[0].size() - 4) != names[2].substr(0, names[2].size() - 6)) {
        GTEST_SKIP() << "the clock's second changed between the captures";
    }
    const std::string stem = names[0].substr(0, names[0].size() - 4);
    EXPECT_EQ(names[1], stem + "-1.png");
    EXPECT_EQ(names[2], stem + "-2.png");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ReadFile(names[i]), "shot " + std::to_string(i));
    EXPECT_EQ(EntriesIn(scratch), 3u);
}

// A refused Open leaves nothing behind for the next: the file opened then is written.
TEST(OutputFile, AnOpenAfterARefusedOneWrites) {
    ScratchDir scratch;
    WriteFile(scratch / "taken", "theirs");
    const front::OutputOptions exclusive{std::chrono::milliseconds(100), true};
    front::OutputFile file;
    EXPECT_FALSE(file.Open(scratch / "taken", exclusive));
    ASSERT_TRUE(file.Open(scratch / "free", exclusive));
    EXPECT_TRUE(file.Write("ours"));
    EXPECT_TRUE(file.Commit()) << file.error();
    EXPECT_EQ(ReadFile(scratch / "free"), "ours");
}

TEST(OutputFile, AnOutputGivenUpLeavesTheOldFileAndNoTemporary) {
    for (const bool exclusive : {false, true}) {
        SCOPED_TRACE(exclusive ? "exclusive" : "replacing");
        ScratchDir scratch;
        const std::string path = scratch / "out.txt";
        // Only the replacing run starts with an old file; in the exclusive run it would make Open
        // fail.
        if (!exclusive) WriteFile(path, "old bytes");
        {
            // The inner block ends the life of the writer without Commit, and the checks after it
            // see what its destructor leaves: the old file alone when replacing, an empty folder
            // when exclusive.
            front::OutputFile file;
            ASSERT_TRUE(
                file.Open(path, front::OutputOptions{std::chrono::milliseconds(100), exclusive}));
            EXPECT_TRUE(file.Write("half of the new"));
        }  // never committed
        EXPECT_EQ(EntriesIn(scratch), exclusive ? 0u : 1u);
        EXPECT_EQ(ReadFile(path), exclusive ? "" : "old bytes");
    }
}

TEST(OutputFile, AReplacementKeepsTheModeAndALinkStaysALink) {
    ScratchDir scratch;
    const std::string real = scratch / "real.txt";
    const std::string link = scratch / "link.txt";
    WriteFile(real, "old");
    // A mode set by hand, so that the check below shows whether it was carried over to the new
    // content.
    ASSERT_EQ(chmod(real.c_str(), 0640), 0);
    // The target is a relative name, which counts from the folder of the link and not from the
    // working directory of the test.
    ASSERT_EQ(symlink("real.txt", link.c_str()), 0);
    std::string error;
    ASSERT_TRUE(front::WriteOutputFile(link, "new", front::OutputOptions{}, &error)) << error;
    // is_symlink looks at the link itself. Putting the new file at the link's own path would have
    // turned it into a regular file and left real.txt old.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadFile(real), "new");
    struct stat info {};
    ASSERT_EQ(stat(real.c_str(), &info), 0);
    // The mask drops the file type bits and keeps the permissions with the setuid, setgid and
    // sticky bits.
    EXPECT_EQ(info.st_mode & 07777, 0640u);

    // A link to a file not there yet creates that file.
    const std::string dangling = scratch / "dangling.txt";
    ASSERT_EQ(symlink("later.txt", dangling.c_str()), 0);
    ASSERT_TRUE(front::WriteOutputFile(dangling, "later", front::OutputOptions{}, &error)) << error;
    EXPECT_TRUE(std::filesystem::is_symlink(dangling));
    EXPECT_EQ(ReadFile(scratch / "later.txt"), "later");
    // real.txt, link.txt, dangling.txt and later.txt; a temporary left over would be the fifth.
    EXPECT_EQ(EntriesIn(scratch), 4u);
}

}  // namespace
