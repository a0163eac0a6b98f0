#include "frontend/headless/script_input.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "frontend/common/options.h"

namespace front {
namespace {

using Clock = std::chrono::steady_clock;

// Waits until `fd` has something to read or has ended; false after `timeout` of nothing.
bool WaitReadable(int fd, std::chrono::milliseconds timeout, bool forever) {
    const Clock::time_point deadline = Clock::now() + timeout;
    for (;;) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (!forever && left <= 0) return false;
        pollfd entry{fd, POLLIN, 0};
        const int ready = poll(&entry, 1, forever ? -1 : static_cast<int>(left));
        if (ready != 0 && !(ready < 0 && errno == EINTR)) return true;  // an error reads as one
    }
}

// Reads `fd` to its end into `out.text`, or sets `out.error`.
void ReadAll(int fd, const std::string& shown, std::chrono::milliseconds timeout, bool forever,
             ScriptText& out) {
    char block[1 << 16];
    for (;;) {
        if (!WaitReadable(fd, timeout, forever)) {
            out.error = "cannot read script " + shown + ": " +
                        (out.text.empty() ? "no writer" : "nothing more") + " within " +
                        DurationText(timeout);
            return;
        }
        const ssize_t got = read(fd, block, sizeof block);
        if (got == 0) return;
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
            out.error = "cannot read script " + shown + ": " + std::strerror(errno);
            return;
        }
        out.text.append(block, static_cast<size_t>(got));
        if (out.text.size() > kMaxScriptBytes) {
            out.error = "script " + shown + " is larger than " +
                        std::to_string(kMaxScriptBytes >> 20) + " MiB";
            return;
        }
    }
}

}  // namespace

std::string ScriptName(const std::string& name) {
    return name == "-" ? "standard input" : Printable(name, kMaxQuotedPath);
}

namespace {

// Reads the script from a file, a FIFO, a device or standard input.
void ReadScriptFrom(const std::string& name, std::chrono::milliseconds timeout, ScriptText& out) {
    if (name == "-") {
        ReadAll(STDIN_FILENO, ScriptName(name), timeout, isatty(STDIN_FILENO) != 0, out);
        return;
    }
    const std::string shown = ScriptName(name);
    // Without O_NONBLOCK, opening a FIFO waits for a writer for as long as there is none.
    const int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        out.error = "cannot read script " + shown + ": " + std::strerror(errno);
        return;
    }
    struct stat info {};
    if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        out.error = "cannot read script " + shown + ": " + std::strerror(EISDIR);
    } else {
        ReadAll(fd, shown, timeout, false, out);
    }
    close(fd);
}

}  // namespace

ScriptText ReadScriptText(const std::string& name, std::chrono::milliseconds timeout) {
    ScriptText out;
    ReadScriptFrom(name, timeout, out);
    // Editors on some systems begin a UTF-8 file with a byte-order mark: it is no command.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (out.text.compare(0, kByteOrderMark.size(), kByteOrderMark) == 0) {
        out.text.erase(0, kByteOrderMark.size());
    }
    return out;
}

}  // namespace front
