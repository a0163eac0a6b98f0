// Every file the program writes (screenshots, dumps, recordings) goes through OutputFile, so that
// no run can delete or truncate a file it did not mean to replace:
// - a regular file, or a path that does not exist yet, is written to a new temporary file in the
//   same folder, which replaces the target only once it is complete and flushed; a failure leaves
//   the old file as it was and no temporary behind;
// - an existing path that is not a regular file (a FIFO, a terminal, /dev/null) is written in
//   place and never removed; "-", /dev/stdout and /dev/stderr are the process's own streams,
//   as is any path to the file a standard stream writes (/dev/fd/1, or the log that standard
//   output is appended to), written through the stream;
// - a file this user may not write, or one with other names (hard links), is refused and kept;
// - a FIFO without a reader, or an end that stops taking bytes, is given up after a timeout.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct stat;

namespace front {

struct OutputOptions {
    // Real time that opening a FIFO or device, or one write to it, may wait for the other end.
    std::chrono::milliseconds timeout{10000};
    // Create the file, never replace one: an existing path fails with EEXIST, at the open or
    // when the file is put in place. The bytes go into a hidden temporary beside it (".NAME.part",
    // which also refuses a second writer of the name) until Commit.
    bool exclusive = false;
    // Asked while opening or writing waits for the other end: true gives the output up at once
    // (the run is ending).
    bool (*abandon)() = nullptr;
};

class OutputFile {
  public:
    OutputFile() = default;
    // Abandons an output that was not committed: removes only the program's own file.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // False on failure, with the reason in error(). Another Open abandons what this one opened
    // and starts afresh.
    bool Open(const std::string& path, const OutputOptions& options = {});
    // Once a write has failed, later ones do nothing and return false.
    bool Write(const void* data, size_t size);
    bool Write(std::string_view bytes) { return Write(bytes.data(), bytes.size()); }
    // Whether bytes already written can be written over (a file of ours, not a stream or a FIFO),
    // and that: `size` bytes at `offset` from the start. False on failure, as Write.
    bool rewritable() const { return regular_ && fd_ >= 0; }
    bool WriteAt(uint64_t offset, const void* data, size_t size);
    // Flushes and closes, then puts the file in place. False on failure (also an earlier one).
    bool Commit();

    bool opened() const { return opened_; }
    // The name as given to Open.
    const std::string& path() const { return path_; }
    // "cannot write PATH: REASON", one line (control characters shown as \xNN); empty while
    // nothing failed.
    std::string error() const;
    // The reason alone, and errno of the failure (0 for a timeout).
    const std::string& reason() const { return reason_; }
    int error_number() const { return error_number_; }

  private:
    bool OpenInPlace(int descriptor_or_minus_one);
    // `replaced`: the file there now, or nullptr.
    bool OpenReplacement(const std::string& target, const struct stat* replaced);
    bool WaitWritable();
    // Whether the options say to give the output up now; it then has failed.
    bool Abandoned();
    bool Fail(int number);
    bool Fail(int number, std::string reason);
    void CloseDescriptor();

    // What one Open sets up, from scratch each time.
    std::string path_;       // as the caller named it, for messages
    std::string target_;     // the file a temporary replaces, or that an exclusive open makes
    std::string temporary_;  // our temporary file while it exists
    OutputOptions options_;
    int fd_ = -1;
    bool own_fd_ = false;     // false for standard output and standard error
    bool regular_ = false;    // a file of ours: fsync before it is put in place
    bool exclusive_ = false;  // put in place only where nothing has the name
    bool opened_ = false;
    std::string reason_;
    int error_number_ = 0;
};

// Writes all of `bytes` to `path` through an OutputFile; on failure false, with its error() in
// `*error` (if given).
bool WriteOutputFile(const std::string& path, std::string_view bytes, const OutputOptions& options,
                     std::string* error);

// Opens a new file in `folder` (empty: the working folder), glyphdemo-YYYYMMDD-HHMMSS.EXT by the
// local time, or with -1, -2 ... before the extension where the name is taken (also by another
// process writing there), exclusive as above; its name is then file.path(). On failure false,
// with the message of the last attempt in `*error`.
bool OpenStampedFile(const std::string& folder, std::string_view extension, OutputFile& file,
                     std::string* error);

// Opens /dev/null on each of standard input, output and error that is closed, so that no file
// the program opens takes its place (and receives its messages). A stream closed so still
// refuses "-" (EBADF), as the closed one did. Call first at start-up.
void OpenClosedStandardStreams();

// Makes a reader that has gone (a pipe, a FIFO) and a file-size limit ordinary write errors
// instead of signals that end the process. Call once at start-up.
void KeepWriteErrorsAsErrors();

}  // namespace front
