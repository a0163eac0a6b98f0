#include "frontend/headless/script_input.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "frontend/common/options.h"

namespace front {
namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kBlock = size_t{1} << 14;

// Waits until `fd` has something to read or has ended; false after `timeout` of nothing.
bool WaitReadable(int fd, std::chrono::milliseconds timeout, bool forever) {
    // Set once, so signals that interrupt poll do not prolong the wait.
    const Clock::time_point deadline = Clock::now() + timeout;
    for (;;) {
        // Rounded up: with 0.4 ms left, rounding down would pass 0 to poll and end the wait early.
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (!forever && left <= 0) return false;
        pollfd entry{fd, POLLIN, 0};
        const int ready = poll(&entry, 1, forever ? -1 : static_cast<int>(left));
        if (ready != 0 && !(ready < 0 && errno == EINTR)) return true;  // an error reads as one
    }
}

}  // namespace

// A file really called "-" has to be given as "./-".
std::string ScriptName(const std::string& name) {
    return name == "-" ? "standard input" : Printable(name, kMaxQuotedPath);
}

ScriptReader::ScriptReader(const std::string& name, std::chrono::milliseconds timeout)
    : shown_(ScriptName(name)), timeout_(timeout), buffer_(new char[kBlock]) {
    if (name == "-") {
        fd_ = STDIN_FILENO;
        forever_ = isatty(STDIN_FILENO) != 0;
    } else {
        // Without O_NONBLOCK, opening a FIFO waits for a writer for as long as there is none.
        fd_ = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd_ < 0) {
            error_ = "cannot read script " + shown_ + ": " + std::strerror(errno);
            return;
        }
        own_fd_ = true;
    }
    struct stat info {};
    const bool status = fstat(fd_, &info) == 0;
    if (status && S_ISDIR(info.st_mode)) {
        error_ = "cannot read script " + shown_ + ": " + std::strerror(EISDIR);
        return;
    }
    // A file is read again from where its first reading began (standard input may stand inside
    // one); anything else is kept aside.
    start_ = status && S_ISREG(info.st_mode) ? lseek(fd_, 0, SEEK_CUR) : -1;
    if (start_ < 0) {
        spool_ = std::tmpfile();
        if (spool_ == nullptr)
            error_ = "cannot read script " + shown_ + ": " + std::strerror(errno);
    }
}

ScriptReader::~ScriptReader() {
    if (spool_ != nullptr) std::fclose(spool_);
    if (own_fd_) close(fd_);
}

bool ScriptReader::NextLine(std::string& line) {
    line.clear();
    bool whole = false;  // ended by its '\n'
    for (;;) {
        if (begin_ == end_ && !Fill()) break;
        const char* from = buffer_.get() + begin_;
        const auto* newline = static_cast<const char*>(std::memchr(from, '\n', end_ - begin_));
        const size_t taken = newline ? static_cast<size_t>(newline - from) : end_ - begin_;
        line.append(from, taken);
        begin_ += taken;
        if (newline) {
            ++begin_;
            whole = true;
            break;
        }
    }
    if (!error_.empty()) return false;
    if (!whole && line.empty()) return false;  // the end
    // Editors on some systems begin a UTF-8 file with a byte-order mark: it is no command.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (lines_ == 0 && line.compare(0, kByteOrderMark.size(), kByteOrderMark) == 0) {
        line.erase(0, kByteOrderMark.size());
    }
    ++lines_;
    return true;
}

bool ScriptReader::Rewind() {
    if (!error_.empty()) return false;
    int fd = fd_;
    off_t at = start_;
    if (spool_ != nullptr) {
        if (std::fflush(spool_) != 0) {
            error_ = "cannot read script " + shown_ + ": " + std::strerror(errno);
            return false;
        }
        fd = fileno(spool_);
        at = 0;
    }
    if (lseek(fd, at, SEEK_SET) < 0) {
        error_ = "cannot read script " + shown_ + ": " + std::strerror(errno);
        return false;
    }
    again_ = true;
    read_ = 0;
    lines_ = 0;
    ended_ = false;
    begin_ = end_ = 0;
    return true;
}

bool ScriptReader::Fill() {
    if (ended_ || !error_.empty()) return false;
    begin_ = end_ = 0;
    return again_ ? FillAgain() : FillFirst();
}

// One read of at most `wanted` bytes into the buffer; false at the end or on an error. The first
// reading waits for each, as a FIFO or device may give nothing.
bool ScriptReader::ReadBlock(int fd, size_t wanted) {
    for (;;) {
        if (!again_ && !WaitReadable(fd, timeout_, forever_)) {
            error_ = "cannot read script " + shown_ + ": " +
                     (total_ == 0 ? "no writer" : "nothing more") + " within " +
                     DurationText(timeout_);
            return false;
        }
        const ssize_t got = wanted == 0 ? 0 : read(fd, buffer_.get(), wanted);
        if (got == 0) {
            ended_ = true;
            return false;
        }
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
            error_ = "cannot read script " + shown_ + ": " + std::strerror(errno);
            return false;
        }
        end_ = static_cast<size_t>(got);
        return true;
    }
}

bool ScriptReader::FillFirst() {
    if (!ReadBlock(fd_, kBlock)) return false;
    total_ += end_;
    if (total_ > kMaxScriptBytes) {
        error_ = "script " + shown_ + " is larger than " + std::to_string(kMaxScriptBytes >> 20) +
                 " MiB";
        return false;
    }
    if (spool_ != nullptr && std::fwrite(buffer_.get(), 1, end_, spool_) != end_) {
        error_ = "cannot read script " + shown_ + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

// The bytes of the first reading, from the file or from where they were kept.
bool ScriptReader::FillAgain() {
    if (!ReadBlock(spool_ != nullptr ? fileno(spool_) : fd_, std::min(kBlock, total_ - read_))) {
        return false;
    }
    read_ += end_;
    return true;
}

}  // namespace front
