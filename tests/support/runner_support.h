// Helpers for tests that run the glyphdemo binary: a scratch directory, running the program
// with arguments, and reading what it wrote.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace test {

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::filesystem::path& path, const std::string& contents) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << contents;
}

// A fresh directory under the system's temporary directory, removed with everything in it.
class ScratchDir {
  public:
    ScratchDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "glyphdemo-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~ScratchDir() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

struct ProcessResult {
    int exit_code = -1;  // -1 when the process did not exit normally
    std::string out;
    std::string err;
};

// How the binary is started: where its standard streams go and what limits it runs under.
struct Launch {
    int stdin_fd = -1;             // -1: /dev/null
    int stdout_fd = -1;            // -1: the file .stdout in the scratch directory
    int stderr_fd = -1;            // -1: the file .stderr
    rlim_t file_limit = 0;         // bytes a file may grow to (ulimit -f); 0: no limit
    bool as_nobody = false;        // when started as root, run as nobody, whom permissions stop
    int signal = 0;                // sent, if not 0, once `signal_once` is in the scratch folder
    const char* signal_once = "";  // a file the program writes when it is under way
};

// Runs `argv_strings` (the program first) in the scratch directory.
inline ProcessResult RunProgram(std::vector<std::string> argv_strings, const ScratchDir& scratch,
                                const Launch& launch = {}) {
    constexpr uid_t kNobody = 65534;
    const std::string out_path = scratch / ".stdout";
    const std::string err_path = scratch / ".stderr";
    // Nobody may not reach the program where it was built (a tree under /root, say): a copy in a
    // folder that nobody may pass through runs instead.
    std::optional<ScratchDir> reachable;
    if (launch.as_nobody && geteuid() == 0) {
        reachable.emplace();
        const std::filesystem::path copy =
            reachable->path() / std::filesystem::path(argv_strings[0]).filename();
        std::error_code error;
        std::filesystem::copy_file(argv_strings[0], copy, error);
        if (!error) {
            chmod(copy.c_str(), 0755);
            chmod(reachable->path().c_str(), 0711);
            argv_strings[0] = copy.string();
        }
    }
    std::vector<char*> argv;
    for (std::string& arg : argv_strings) argv.push_back(arg.data());
    argv.push_back(nullptr);

    ProcessResult result;
    const pid_t pid = fork();
    if (pid == 0) {
        const int in = launch.stdin_fd >= 0 ? launch.stdin_fd : open("/dev/null", O_RDONLY);
        const int out = launch.stdout_fd >= 0
                            ? launch.stdout_fd
                            : open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = launch.stderr_fd >= 0
                            ? launch.stderr_fd
                            : open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0 || chdir(scratch.path().c_str()) != 0) _exit(127);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        if (launch.file_limit != 0) {
            const rlimit limit{launch.file_limit, launch.file_limit};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(127);
        }
        if (launch.as_nobody && geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0))
            _exit(127);
        // As the program would find it started from a terminal, not ignored by the test runner.
        if (launch.signal != 0) std::signal(launch.signal, SIG_DFL);
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (pid > 0 && launch.signal != 0) {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!std::filesystem::exists(scratch.path() / launch.signal_once) &&
               std::chrono::steady_clock::now() < give_up && waitpid(pid, nullptr, WNOHANG) == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        kill(pid, launch.signal);
    }
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
        result.exit_code = WEXITSTATUS(status);
    }
    result.out = ReadFile(out_path);
    result.err = ReadFile(err_path);
    return result;
}

// Runs the glyphdemo binary with `args` in the scratch directory.
inline ProcessResult RunGlyphdemo(const std::vector<std::string>& args, const ScratchDir& scratch,
                                  const Launch& launch = {}) {
    std::vector<std::string> argv{GLYPHDEMO_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv, scratch, launch);
}

// Runs a shell command line in the scratch directory.
inline ProcessResult RunShell(const std::string& command, const ScratchDir& scratch) {
    return RunProgram({"/bin/sh", "-c", command}, scratch);
}

// Runs a script (given as text) headless, from the scratch directory, with extra options.
inline ProcessResult RunScript(const ScratchDir& scratch, const std::string& script,
                               const std::vector<std::string>& options = {},
                               const Launch& launch = {}) {
    WriteFile(scratch / "test.script", script);
    std::vector<std::string> args{"--headless", "--script", "test.script"};
    args.insert(args.end(), options.begin(), options.end());
    return RunGlyphdemo(args, scratch, launch);
}

// Splits a dump into its lines, without the line ends.
inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

}  // namespace test
