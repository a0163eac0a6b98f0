// Reading a script: from a file, a FIFO, a device or standard input, never without an end.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

namespace front {

// Far more than any script needs: 4 MiB is some 200 000 lines.
constexpr size_t kMaxScriptBytes = size_t{4} << 20;

// A script read a line at a time, twice: once to check it whole, then again from its first line
// as it runs, so that only a line at a time is held. A file is read again where it is; what
// cannot be read twice (a FIFO, a pipe, a device, a terminal) is kept in an unnamed temporary
// file on the first reading. A FIFO or device that gives nothing for `timeout` (no writer) is an
// error, as is a script of more than kMaxScriptBytes (/dev/zero); a terminal on standard input
// is waited for, as someone is typing there. A byte-order mark at the start is no command.
class ScriptReader {
  public:
    // Opens `name` ("-": standard input); a failure shows in error().
    ScriptReader(const std::string& name, std::chrono::milliseconds timeout);
    ~ScriptReader();
    ScriptReader(const ScriptReader&) = delete;
    ScriptReader& operator=(const ScriptReader&) = delete;

    // The next line, without its '\n'; false at the end of the script or on an error.
    bool NextLine(std::string& line);
    // Back to the first line, for the second reading, which reads what the first one read.
    bool Rewind();
    // One line without the program name; empty while all is well.
    const std::string& error() const { return error_; }

  private:
    // More bytes into the buffer; false at the end or on an error.
    bool Fill();
    bool FillFirst();
    bool FillAgain();
    bool ReadBlock(int fd, size_t wanted);

    std::string shown_;  // the script's name in messages
    std::chrono::milliseconds timeout_;
    int fd_ = -1;
    bool own_fd_ = false;    // opened here (not standard input)
    bool forever_ = false;   // a terminal: waited for without a timeout
    bool again_ = false;     // the second reading
    FILE* spool_ = nullptr;  // the first reading's bytes, where the input cannot be read twice
    size_t total_ = 0;       // bytes of the first reading
    size_t read_ = 0;        // bytes of the second reading so far
    off_t start_ = -1;       // where the first reading began in a file
    int lines_ = 0;          // lines given by this reading
    bool ended_ = false;
    std::unique_ptr<char[]> buffer_;
    size_t begin_ = 0, end_ = 0;  // the unread bytes in buffer_
    std::string error_;
};

// How messages name the script: its file name, or "standard input".
std::string ScriptName(const std::string& name);

}  // namespace front
