// The headless front-end: runs the program under a script, on the program's own polls.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

#include "frontend/common/dumps.h"
#include "frontend/common/gif.h"
#include "frontend/common/options.h"
#include "frontend/common/output_file.h"
#include "frontend/headless/script.h"
#include "frontend/session/polls.h"
#include "frontend/session/wait_watch.h"
#include "platform/host/host.h"
#include "platform/host/machine_handle.h"
#include "platform/host/program.h"
#include "platform/host/screen.h"

namespace front {

// Process exit codes of the headless runs, besides the program's own.
constexpr int kExitUsage = 2;         // bad command line, script or output file
constexpr int kExitScriptRanOut = 3;  // the script ended while the program still ran
constexpr int kExitWaitTimedOut = 4;  // a wait was not reached in time

// The commands of a script, one at a time.
class CommandSource {
  public:
    virtual ~CommandSource() = default;
    // The command at hand; nullptr at the end of the script, or after an error (error()).
    virtual const Command* Current() = 0;
    virtual void Advance() = 0;
    // One line without the program name; empty while all is well.
    virtual std::string error() const { return ""; }
};

// Commands held whole, as a test parses them.
class CommandList : public CommandSource {
  public:
    explicit CommandList(std::vector<Command> commands) : commands_(std::move(commands)) {}
    const Command* Current() override {
        return next_ < commands_.size() ? &commands_[next_] : nullptr;
    }
    void Advance() override { ++next_; }

  private:
    std::vector<Command> commands_;
    size_t next_ = 0;
};

class Runner : public pc::Host {
  public:
    struct Settings {
        // Real time a wait may take before the run is given up.
        std::chrono::milliseconds wait_timeout = kWaitTimeout;
        // Polls in a row with the screen showing the same that end a wait: with the keyboard
        // buffer empty, or with keys in it while the program polls only the mouse.
        int idle_polls = kSettledPolls;
    };

    Runner(std::vector<Command> commands, std::ostream& errors)
        : Runner(std::move(commands), errors, Settings{}) {}
    Runner(std::vector<Command> commands, std::ostream& errors, Settings settings)
        : Runner(std::make_unique<CommandList>(std::move(commands)), errors, settings) {}
    Runner(std::unique_ptr<CommandSource> commands, std::ostream& errors)
        : Runner(std::move(commands), errors, Settings{}) {}
    Runner(std::unique_ptr<CommandSource> commands, std::ostream& errors, Settings settings);

    // Executes the commands up to the first wait, runs `entry` on `machine` under the rest of the
    // script, then executes the commands left on the final screen.
    // Returns the process exit code: the program's own, or one of the kExit codes above.
    int Run(pc::MachineHandle& machine, pc::ProgramEntry entry);

    // Steps the script: executes commands up to the next wait, then lets each poll go back to
    // the program until the wait holds.
    void Poll(pc::Machine& machine) override;

  private:
    enum class Phase { Commands, Waiting, Finished };

    void RunCommands(pc::MachineHandle& machine);
    void StartWait(pc::MachineHandle& machine);
    bool WaitHolds(pc::MachineHandle& machine);
    // Input and dump commands; false when the run must end (set failure_).
    bool Execute(pc::MachineHandle& machine, const Command& command);
    bool Dump(pc::MachineHandle& machine, const Command& command);
    // The character generator in the format of the command's file name; false with the reason
    // in `*error`.
    static bool WriteGlyphs(const pc::MachineHandle& machine, const Command& command,
                            const OutputOptions& output, std::string* error);
    // The inspector's facts at the command's spot; false with the reason in `*error`.
    static bool Inspection(const pc::MachineHandle& machine, const Command& command,
                           const OutputOptions& output, std::string* error);
    // Record and stop; a recording takes the picture after every command.
    bool Recording(pc::MachineHandle& machine, const Command& command);
    void TakePicture(pc::MachineHandle& machine);
    bool FinishRecording(pc::MachineHandle& machine);
    // Whether an end signal has come; the run then fails with 128 + its number.
    bool EndSignalled(pc::MachineHandle& machine);
    void Fail(pc::MachineHandle& machine, int code);

    // The command at hand, or nullptr at the script's end; a script that cannot be read on
    // fails the run (after its message).
    const Command* Current(pc::MachineHandle& machine);

    std::unique_ptr<CommandSource> commands_;
    std::ostream& errors_;
    Settings settings_;
    pc::MachineHandle* machine_ = nullptr;  // while the program runs

    Phase phase_ = Phase::Commands;
    ProgramStatus status_;
    int failure_ = 0;  // non-zero: the exit code of a run given up

    WaitWatch wait_;
    std::chrono::nanoseconds wait_started_{0};  // on the coarse monotonic clock
    // The wait's clock is read once in this many polls, even a cheap clock costing as much as
    // the rest of a runner's quiet poll.
    static constexpr int kClockPolls = 64;
    int polls_unclocked_ = 0;

    // The runner's frame clock, for recordings: each wait takes kWaitFrames display frames.
    std::chrono::nanoseconds clock_{0};
    struct Record {
        int line = 0;  // of the record command
        OutputFile file;
        GifRecorder gif{file};  // written into the file frame by frame
        std::chrono::nanoseconds started{0};
    };
    std::unique_ptr<Record> recording_;
};

// Reads and checks the whole script named in `options`: its commands, to be read again one at a
// time from its start; nothing, after a one-line message on `errors`, when it cannot be read or
// is not a script.
std::unique_ptr<CommandSource> LoadScript(const Options& options, std::ostream& errors);

// Reads and checks the script named in `options`, then runs the program `entry` under it on a
// machine built from `options`. Messages go to `errors`; returns the process exit code.
int RunHeadless(const Options& options, pc::ProgramEntry entry, std::ostream& errors);

}  // namespace front
