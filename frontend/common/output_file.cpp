#include "frontend/common/output_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <thread>

#include "frontend/common/options.h"

namespace front {
namespace {

using Clock = std::chrono::steady_clock;

// Follows symbolic links to the file they name, so that a replacement goes where the link
// points and the link itself stays. Gives up after as many links as the system follows.
std::string ResolveLinks(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        // lstat fails on a name that does not exist, so a dangling link resolves to the missing
        // file it names, which is then created there.
        if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
        std::string link(4096, '\0');
        const ssize_t length = readlink(path.c_str(), link.data(), link.size());
        if (length <= 0 || static_cast<size_t>(length) >= link.size()) return path;
        link.resize(static_cast<size_t>(length));
        const size_t slash = path.rfind('/');
        // A relative link counts from the folder of the link itself: out/last naming a.png gives
        // out/a.png.
        path =
            link[0] == '/' || slash == std::string::npos ? link : path.substr(0, slash + 1) + link;
    }
    return path;
}

// A name for our temporary file beside `target`: hidden, and short enough for any file system.
std::string TemporaryName(const std::string& target, unsigned attempt) {
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    const auto stamp = static_cast<unsigned long>(Clock::now().time_since_epoch().count());
    char suffix[40];
    std::snprintf(suffix, sizeof suffix, ".%lx-%x.tmp",
                  static_cast<unsigned long>(getpid()) * 7919u + stamp % 1000003u, attempt);
    // At most 1 + 200 + 30 bytes, below the usual limit of 255 for a name.
    return folder + "." + name.substr(0, 200) + suffix;
}

// The hidden temporary that an exclusive output writes, one for each name: a second writer of
// the same name is refused while the first still writes.
std::string ReservedName(const std::string& target) {
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    return folder + "." + name.substr(0, 200) + ".part";
}

// Renames `from` to `to` unless `to` exists (EEXIST then); by a hard link where the file
// system has no such rename, and where it has no hard links either (FAT), by a rename after a
// look. errno set on failure.
bool PlaceWithoutReplacing(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS) return false;
#endif
    if (link(from.c_str(), to.c_str()) == 0) return true;
    if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK) return false;
    struct stat info {};
    if (lstat(to.c_str(), &info) == 0) {
        errno = EEXIST;
        return false;
    }
    return rename(from.c_str(), to.c_str()) == 0;
}

// Standard streams that were closed when the process started, and are /dev/null since.
bool g_closed_at_start[3] = {};

// The process's own streams, written where they are and never closed.
int StandardStream(const std::string& path) {
    if (path == "-" || path == "/dev/stdout") return STDOUT_FILENO;
    if (path == "/dev/stderr") return STDERR_FILENO;
    return -1;
}

// The standard stream open for writing that is the file `info` describes (/dev/fd/1,
// /proc/self/fd/2, or the file standard output was sent to), or -1.
int StandardStreamAt(const struct stat& info) {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        struct stat stream {};
        const int flags = fcntl(fd, F_GETFL);
        if (g_closed_at_start[fd] || flags < 0 || (flags & O_ACCMODE) == O_RDONLY ||
            fstat(fd, &stream) != 0) {
            continue;
        }
        if (stream.st_dev == info.st_dev && stream.st_ino == info.st_ino) return fd;
    }
    return -1;
}

}  // namespace

OutputFile::~OutputFile() {
    CloseDescriptor();
    if (!temporary_.empty()) unlink(temporary_.c_str());
}

bool OutputFile::Open(const std::string& path, const OutputOptions& options) {
    // Each Open starts afresh: a refused attempt (a name taken) leaves nothing for the next.
    CloseDescriptor();
    if (!temporary_.empty()) unlink(temporary_.c_str());
    target_.clear();
    temporary_.clear();
    own_fd_ = regular_ = exclusive_ = opened_ = false;
    reason_.clear();
    error_number_ = 0;
    path_ = path;
    options_ = options;
    if (const int stream = StandardStream(path); stream >= 0) {
        if (g_closed_at_start[stream]) return Fail(EBADF);
        return OpenInPlace(stream);
    }
    if (options.exclusive) {
        // The name stays free until the file is complete: an abrupt end leaves at most the
        // hidden temporary, never an empty or partial file that looks like a real one.
        struct stat info {};
        if (lstat(path.c_str(), &info) == 0) return Fail(EEXIST);
        if (errno != ENOENT) return Fail(errno);
        const std::string temporary = ReservedName(path);
        fd_ = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd_ < 0) return Fail(errno);
        temporary_ = temporary;
        target_ = path;
        own_fd_ = regular_ = opened_ = exclusive_ = true;
        return true;
    }
    struct stat info {};
    if (stat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return Fail(EISDIR);
        if (const int stream = StandardStreamAt(info); stream >= 0) return OpenInPlace(stream);
        if (!S_ISREG(info.st_mode)) return OpenInPlace(-1);
        // What the shell's `>` would refuse is refused too, though the folder lets us rename.
        if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES) {
            return Fail(EACCES, "the file is read-only");
        }
        // A replacement would split the file from its other names, which keep the old bytes.
        if (info.st_nlink > 1) {
            return Fail(EMLINK, "the file has " + std::to_string(info.st_nlink) +
                                    " names (hard links); write to a new name instead");
        }
        return OpenReplacement(ResolveLinks(path), &info);
    }
    if (errno != ENOENT) return Fail(errno);
    return OpenReplacement(ResolveLinks(path), nullptr);
}

bool OutputFile::OpenInPlace(int descriptor) {
    if (descriptor >= 0) {
        fd_ = descriptor;
        opened_ = true;
        return true;
    }
    // Non-blocking, so that neither the open nor a write can wait for ever for the other end.
    const Clock::time_point deadline = Clock::now() + options_.timeout;
    for (;;) {
        fd_ = open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd_ >= 0) break;
        if (errno == EINTR) continue;
        struct stat info {};
        const bool fifo = stat(path_.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
        if (errno != ENXIO || !fifo) return Fail(errno);
        if (Clock::now() >= deadline) {
            return Fail(0, "no reader within " + DurationText(options_.timeout));
        }
        if (Abandoned()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    own_fd_ = opened_ = true;
    struct stat info {};
    // Swapped for a regular file between the look and the open: writing would truncate nothing
    // but would not replace it either.
    if (fstat(fd_, &info) == 0 && S_ISREG(info.st_mode)) return Fail(EAGAIN);
    return true;
}

bool OutputFile::OpenReplacement(const std::string& target, const struct stat* replaced) {
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        const std::string name = TemporaryName(target, attempt);
        fd_ = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd_ >= 0) {
            temporary_ = name;
            break;
        }
        if (errno != EEXIST && errno != EINTR) return Fail(errno);
    }
    if (fd_ < 0) return Fail(EEXIST);
    // The replacement keeps the owner and permissions of the file it replaces, where the
    // process may give them (the owner only as root); the mode after the owner, which clears
    // set-user-ID bits.
    if (replaced != nullptr) {
        // Refused but for root: a cast to void does not quiet the C library's fortified build.
        [[maybe_unused]] const int owner_kept = fchown(fd_, replaced->st_uid, replaced->st_gid);
        (void)fchmod(fd_, replaced->st_mode & 07777);
    }
    target_ = target;
    own_fd_ = regular_ = opened_ = true;
    return true;
}

// A short write advances bytes and goes round again. Each wait starts its own timeout, so a slow
// end that keeps taking bytes is not given up. Size 0 succeeds without a system call.
bool OutputFile::Write(const void* data, size_t size) {
    if (!reason_.empty() || fd_ < 0) return false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (size > 0) {
        const ssize_t written = write(fd_, bytes, size);
        if (written > 0) {
            bytes += written;
            size -= static_cast<size_t>(written);
        } else if (written == 0 || errno == EAGAIN || errno == EWOULDBLOCK) {
            if (!WaitWritable()) return false;
        } else if (errno != EINTR) {
            return Fail(errno);
        }
    }
    return true;
}

bool OutputFile::WriteAt(uint64_t offset, const void* data, size_t size) {
    if (!reason_.empty() || !rewritable()) return reason_.empty() ? Fail(EBADF) : false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (size > 0) {
        const ssize_t written = pwrite(fd_, bytes, size, static_cast<off_t>(offset));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return Fail(written < 0 ? errno : EIO);
        bytes += written;
        offset += static_cast<uint64_t>(written);
        size -= static_cast<size_t>(written);
    }
    return true;
}

bool OutputFile::WaitWritable() {
    const Clock::time_point deadline = Clock::now() + options_.timeout;
    for (;;) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) break;
        if (Abandoned()) return false;
        pollfd entry{fd_, POLLOUT, 0};
        // In short steps, so that a run that is ending does not wait out the whole timeout.
        const int ready = poll(&entry, 1, static_cast<int>(std::min<long long>(left, 100)));
        if (ready > 0) return true;  // writable, or an error the next write reports
        if (ready < 0 && errno != EINTR) return Fail(errno);
    }
    return Fail(0, "nothing taken within " + DurationText(options_.timeout));
}

bool OutputFile::Commit() {
    if (reason_.empty() && fd_ < 0) Fail(EBADF);
    if (reason_.empty() && regular_ && fsync(fd_) != 0) Fail(errno);
    if (own_fd_ && fd_ >= 0) {
        const int closed = close(fd_);
        fd_ = -1;
        if (closed != 0 && reason_.empty()) Fail(errno);
    }
    if (!reason_.empty()) {
        if (!temporary_.empty()) unlink(temporary_.c_str());
        temporary_.clear();
        return false;
    }
    if (exclusive_) {
        if (!PlaceWithoutReplacing(temporary_, target_)) Fail(errno);
        unlink(temporary_.c_str());  // gone already when renamed; the leftover otherwise
    } else if (!target_.empty() && rename(temporary_.c_str(), target_.c_str()) != 0) {
        Fail(errno);
        unlink(temporary_.c_str());
    }
    temporary_.clear();
    return reason_.empty();
}

std::string OutputFile::error() const {
    if (reason_.empty()) return "";
    return "cannot write " + Printable(path_, kMaxQuotedPath) + ": " + reason_;
}

bool OutputFile::Abandoned() {
    if (options_.abandon == nullptr || !options_.abandon()) return false;
    Fail(EINTR, "given up: the run is ending");
    return true;
}

bool OutputFile::Fail(int number) {
    return Fail(number, std::strerror(number));
}

bool OutputFile::Fail(int number, std::string reason) {
    if (reason_.empty()) {
        error_number_ = number;
        reason_ = std::move(reason);
    }
    return false;
}

void OutputFile::CloseDescriptor() {
    if (own_fd_ && fd_ >= 0) close(fd_);
    fd_ = -1;
}

bool WriteOutputFile(const std::string& path, std::string_view bytes, const OutputOptions& options,
                     std::string* error) {
    OutputFile file;
    if (file.Open(path, options) && file.Write(bytes) && file.Commit()) return true;
    if (error) *error = file.error();
    return false;
}

bool OpenStampedFile(const std::string& folder, std::string_view extension, OutputFile& file,
                     std::string* error) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base =
        (folder.empty() || folder.ends_with('/') ? folder : folder + "/") + "glyphdemo-" + stamp;
    OutputOptions options;
    options.exclusive = true;
    for (int n = 0; n < 1000; ++n) {
        const std::string suffix = n == 0 ? "" : "-" + std::to_string(n);
        if (file.Open(base + suffix + "." + std::string(extension), options)) return true;
        *error = file.error();
        if (file.error_number() != EEXIST) return false;
    }
    return false;
}

void OpenClosedStandardStreams() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        // open() takes the lowest free descriptor: this one.
        const int null = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (null == fd) g_closed_at_start[fd] = true;
        if (null >= 0 && null != fd) close(null);
    }
}

void KeepWriteErrorsAsErrors() {
    // With these signals ignored, write fails with EPIPE or EFBIG instead, which Write records
    // like other errors. The setting holds for the whole process.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace front
