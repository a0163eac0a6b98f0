#include "frontend/headless/runner.h"

#include <algorithm>
#include <csignal>
#include <ctime>
#include <optional>
#include <utility>

#include "frontend/common/glyph_export.h"
#include "frontend/common/input_script.h"
#include "frontend/common/output_file.h"
#include "frontend/common/png.h"
#include "frontend/common/screens.h"
#include "frontend/common/spot_facts.h"
#include "frontend/headless/script_input.h"
#include "frontend/session/signals.h"
#include "platform/host/machine_handle.h"
#include "platform/host/program.h"
#include "platform/host/scanout.h"

namespace front {
namespace {

constexpr const char* kPrefix = "glyphdemo: ";

std::string LinePrefix(int line) {
    return std::string(kPrefix) + "script line " + std::to_string(line) + ": ";
}

std::string LinePrefix(const Command& command) {
    // Line 0: the walk of --start-at, before the script's first line.
    if (command.line == 0) return std::string(kPrefix) + "--start-at: ";
    return LinePrefix(command.line);
}

// The screen as the screenshot shows it (cursor and blinking characters lit), scanned out a cell
// row at a time as the encoder asks: the whole frame is never held.
PngBands ScreenBands(const pc::Machine& machine, const pc::ScreenGeometry& geo) {
    return {
        geo.width, geo.height,
        [&machine, cell_height = geo.cell_height, band = pc::Frame{}](int first_line,
                                                                      int& lines) mutable {
            pc::ScanoutBand(machine, band, pc::BlinkPhase{true, true}, first_line / cell_height);
            lines = band.height;
            return band.pixels.data();
        },
        ScreenShape(geo.width, geo.height)};
}

// Keys, mouse moves and buttons.
void GiveInput(pc::MachineHandle& handle, const Command& command, std::ostream& errors) {
    switch (command.kind) {
        case CommandKind::Key:
            if (!handle.PushKey(command.key)) {
                errors << LinePrefix(command) << "keyboard buffer full, key dropped\n";
            }
            break;
        case CommandKind::Mouse:
            handle.MoveMouse(command.x, command.y);
            break;
        case CommandKind::Cell: {
            const pc::ScreenGeometry screen = handle.geometry();
            handle.MoveMouse((command.col - 1) * screen.mouse_cell_width,
                             (command.row - 1) * screen.mouse_cell_height);
            break;
        }
        case CommandKind::Press:
        case CommandKind::Release:
            handle.SetButton(command.button, command.kind == CommandKind::Press);
            break;
        default:
            break;
    }
}

// The clock of the wait's timeout: the coarse clock costs a few nanoseconds where the precise one
// costs as much as the rest of a quiet poll, and a timeout of seconds needs no finer steps than
// its milliseconds.
std::chrono::nanoseconds CoarseNow() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// An end signal has come: outputs that wait for the other end give up.
bool EndSignalPending() {
    return HostSignals::Pending() != 0;
}

// The commands that give `steps`.
std::vector<Command> StepCommands(const std::vector<InputStep>& steps) {
    std::vector<Command> commands;
    for (const InputStep& step : steps) {
        Command command;
        switch (step.kind) {
            case InputStep::Kind::Wait:
                command.kind = CommandKind::Wait;
                break;
            case InputStep::Kind::Key:
                command.kind = CommandKind::Key;
                command.key = step.key;
                break;
            case InputStep::Kind::Mouse:
                command.kind = CommandKind::Mouse;
                command.x = step.x;
                command.y = step.y;
                break;
            case InputStep::Kind::Press:
            case InputStep::Kind::Release:
                command.kind =
                    step.kind == InputStep::Kind::Press ? CommandKind::Press : CommandKind::Release;
                command.button = step.button;
                break;
        }
        commands.push_back(command);
    }
    return commands;
}

// The walk of --start-at, then the script.
class AfterWalk final : public CommandSource {
  public:
    AfterWalk(std::vector<Command> walk, std::unique_ptr<CommandSource> script)
        : walk_(std::move(walk)), script_(std::move(script)) {}
    const Command* Current() override {
        return next_ < walk_.size() ? &walk_[next_] : script_->Current();
    }
    void Advance() override {
        if (next_ < walk_.size()) {
            ++next_;
        } else {
            script_->Advance();
        }
    }
    std::string error() const override { return script_->error(); }

  private:
    std::vector<Command> walk_;
    size_t next_ = 0;
    std::unique_ptr<CommandSource> script_;
};

}  // namespace

Runner::Runner(std::unique_ptr<CommandSource> commands, std::ostream& errors, Settings settings)
    : commands_(std::move(commands)),
      errors_(errors),
      settings_(settings),
      wait_(settings.idle_polls) {}

int Runner::Run(pc::MachineHandle& machine, pc::ProgramEntry entry) {
    phase_ = Phase::Commands;
    status_ = {};
    failure_ = 0;

    // The program runs only in waits: what comes before the first one acts on the machine as it
    // stands at power-on (keys typed ahead, dumps of the start-up screen).
    RunCommands(machine);
    if (failure_ != 0) {
        FinishRecording(machine);  // what was recorded up to the failure is kept
        return failure_;
    }

    machine_ = &machine;
    machine.SetHost(this);
    const pc::ProgramOutcome outcome = pc::RunProgram(machine.machine(), entry);
    machine.SetHost(nullptr);
    machine_ = nullptr;
    if (failure_ != 0) {
        FinishRecording(machine);  // what was recorded up to the failure is kept
        return failure_;
    }

    // The program ended on its own (through DOS, or by returning from its entry point).
    status_.ended = true;
    status_.exit_code = outcome.exit_code;
    if (phase_ == Phase::Waiting) commands_->Advance();  // the program's end completes the wait
    phase_ = Phase::Finished;
    int ignored_line = 0;  // one warning for a line, also for the keys of one `type`
    TakePicture(machine);
    for (const Command* next; !EndSignalled(machine) && (next = Current(machine)) != nullptr;
         commands_->Advance()) {
        const Command& command = *next;
        if (IsInput(command.kind)) {
            if (command.line == ignored_line) continue;
            ignored_line = command.line;
            errors_ << LinePrefix(command) << "the program has ended; " << CommandName(command.kind)
                    << " ignored\n";
        } else if (IsDump(command.kind) && !Dump(machine, command)) {
            return failure_;
        } else if (IsRecording(command.kind) && !Recording(machine, command)) {
            return failure_;
        }
    }
    // A recording the script did not stop ends with the program.
    const bool recorded = FinishRecording(machine);
    if (failure_ != 0 || !recorded) return failure_;
    return outcome.exit_code.value_or(0);
}

void Runner::Poll(pc::Machine&) {
    pc::MachineHandle& machine = *machine_;
    if (phase_ == Phase::Finished || EndSignalled(machine)) return;
    if (phase_ == Phase::Waiting) {
        if (!WaitHolds(machine)) return;
        phase_ = Phase::Commands;
        // What the wait left on screen shows for its frames, until the next command changes it.
        TakePicture(machine);
        const int fps = std::max(1, machine.mode().frames_per_second);
        clock_ += std::chrono::nanoseconds((kWaitFrames * 1'000'000'000LL + fps / 2) / fps);
        commands_->Advance();
    }
    RunCommands(machine);
}

void Runner::RunCommands(pc::MachineHandle& machine) {
    for (const Command* next; !EndSignalled(machine); commands_->Advance()) {
        if ((next = Current(machine)) == nullptr) {
            if (failure_ == 0) {
                errors_ << kPrefix << "the script ended while the program was still running\n";
                Fail(machine, kExitScriptRanOut);
            }
            return;
        }
        const Command& command = *next;
        if (command.kind == CommandKind::Wait) {
            StartWait(machine);
            return;
        }
        if (!Execute(machine, command)) return;
        TakePicture(machine);
    }
}

const Command* Runner::Current(pc::MachineHandle& machine) {
    const Command* command = commands_->Current();
    if (command == nullptr && failure_ == 0) {
        if (const std::string error = commands_->error(); !error.empty()) {
            errors_ << kPrefix << error << "\n";
            Fail(machine, kExitUsage);
        }
    }
    return command;
}

void Runner::StartWait(pc::MachineHandle& machine) {
    phase_ = Phase::Waiting;
    wait_.Start(machine);
    wait_started_ = CoarseNow();
    polls_unclocked_ = 0;
}

bool Runner::WaitHolds(pc::MachineHandle& machine) {
    const WaitWatch::Verdict verdict = wait_.Poll(machine);
    polls_unclocked_ += wait_.passed_polls();
    switch (verdict) {
        case WaitWatch::Verdict::Waiting:
            return true;
        case WaitWatch::Verdict::MouseOnly: {
            // Keys waiting while the program asks only the mouse (a loop that waits for the
            // buttons to come up): it waits for input, just not for keys. The keys stay for later.
            const int keys = machine.keys_waiting();
            errors_ << LinePrefix(*commands_->Current()) << "wait ended with " << keys
                    << (keys == 1 ? " key" : " keys")
                    << " left in the buffer: the program polls only the mouse\n";
            return true;
        }
        case WaitWatch::Verdict::Running:
            // The polls that cannot end the wait need not come here.
            if (wait_.passable_polls() > 0) machine.LetQuietPollsPass(wait_.passable_polls());
            break;
    }
    // A timeout of seconds is seen soon enough at every kClockPolls-th poll.
    if (++polls_unclocked_ < kClockPolls) return false;
    polls_unclocked_ = 0;
    if (CoarseNow() - wait_started_ > settings_.wait_timeout) {
        errors_ << LinePrefix(*commands_->Current()) << "wait not reached within "
                << DurationText(settings_.wait_timeout) << ": the program "
                << (machine.keys_waiting() > 0 ? "left keys unread" : "kept changing the screen")
                << "\n";
        Fail(machine, kExitWaitTimedOut);
    }
    return false;
}

bool Runner::Execute(pc::MachineHandle& machine, const Command& command) {
    switch (ClassOf(command.kind)) {
        case CommandClass::Input:
            GiveInput(machine, command, errors_);
            return true;
        case CommandClass::Wait:
            return true;
        case CommandClass::Dump:
            return Dump(machine, command);
        case CommandClass::Recording:
            return Recording(machine, command);
    }
    return true;
}

bool Runner::Recording(pc::MachineHandle& machine, const Command& command) {
    if (command.kind == CommandKind::Stop) return FinishRecording(machine);
    auto recording = std::make_unique<Record>();
    recording->line = command.line;
    recording->started = clock_;
    if (!recording->file.Open(command.path,
                              OutputOptions{settings_.wait_timeout, false, EndSignalPending})) {
        errors_ << LinePrefix(command) << recording->file.error() << "\n";
        Fail(machine, kExitUsage);
        return false;
    }
    recording_ = std::move(recording);
    TakePicture(machine);
    return true;
}

void Runner::TakePicture(pc::MachineHandle& machine) {
    if (recording_ == nullptr) return;
    pc::Frame frame;
    pc::Scanout(machine.machine(), frame, pc::BlinkPhase{true, true});
    recording_->gif.Add(frame, clock_ - recording_->started);
}

bool Runner::FinishRecording(pc::MachineHandle& machine) {
    if (recording_ == nullptr) return true;
    const std::unique_ptr<Record> recording = std::move(recording_);
    if (recording->gif.Finish(clock_ - recording->started) && recording->file.Commit()) {
        return true;
    }
    const std::string& encoder = recording->gif.error();
    errors_ << LinePrefix(recording->line)
            << (encoder.empty() ? recording->file.error() : "recording not written: " + encoder)
            << "\n";
    if (failure_ == 0) Fail(machine, kExitUsage);
    return false;
}

bool Runner::Dump(pc::MachineHandle& machine, const Command& command) {
    const OutputOptions output{settings_.wait_timeout, false, EndSignalPending};
    std::string error;
    bool written = true;
    switch (command.kind) {
        case CommandKind::Screenshot:
            written = WritePngFile(ScreenBands(machine.machine(), machine.geometry()), command.path,
                                   &error, output);
            break;
        case CommandKind::Text:
            written = WriteOutputFile(command.path, TextDump(machine), output, &error);
            break;
        case CommandKind::Attrs:
            written = WriteOutputFile(command.path, AttrsDump(machine), output, &error);
            break;
        case CommandKind::State:
            written = WriteOutputFile(command.path, StateDump(machine, status_), output, &error);
            break;
        case CommandKind::Glyphs:
            written = WriteGlyphs(machine, command, output, &error);
            break;
        case CommandKind::Inspect:
            written = Inspection(machine, command, output, &error);
            break;
        default:
            break;
    }
    if (written) return true;
    errors_ << LinePrefix(command) << error << "\n";
    Fail(machine, kExitUsage);
    return false;
}

bool Runner::WriteGlyphs(const pc::MachineHandle& machine, const Command& command,
                         const OutputOptions& output, std::string* error) {
    const std::optional<std::string> bytes =
        EncodeGlyphs(LoadedGlyphs(machine), *GlyphFormatOf(command.path));
    if (!bytes) {
        *error = "glyphs not written: the sheet cannot be encoded";
        return false;
    }
    return WriteOutputFile(command.path, *bytes, output, error);
}

bool Runner::Inspection(const pc::MachineHandle& machine, const Command& command,
                        const OutputOptions& output, std::string* error) {
    const pc::ScreenGeometry& screen = machine.geometry();
    const std::optional<PicturePoint> point = PointOfSpot(screen, command.row - 1, command.col - 1);
    if (!point) {
        *error = "inspect " + std::to_string(command.row) + " " + std::to_string(command.col) +
                 ": outside the screen of " +
                 (screen.graphics ? std::to_string(screen.height) + " lines of " +
                                        std::to_string(screen.width) + " pixels"
                                  : std::to_string(screen.rows) + " rows of " +
                                        std::to_string(screen.columns) + " columns");
        return false;
    }
    return WriteOutputFile(command.path, InspectionJson(Inspect(machine, point->x, point->y)),
                           output, error);
}

bool Runner::EndSignalled(pc::MachineHandle& machine) {
    if (HostSignals::Pending() == 0) return false;
    if (failure_ == 0) Fail(machine, 0);
    return true;
}

void Runner::Fail(pc::MachineHandle& machine, int code) {
    // A run ended by a signal ends with the signal's code, whatever failed on the way.
    const int signal = HostSignals::Pending();
    failure_ = signal != 0 ? 128 + signal : code;
    phase_ = Phase::Finished;
    if (!status_.ended) machine.Stop();
}

namespace {

// A checked script, read again as it runs: a line's commands at a time.
class ScriptCommands : public CommandSource {
  public:
    explicit ScriptCommands(const std::string& name)
        : name_(name), reader_(name, Runner::Settings{}.wait_timeout) {}

    // Reads the whole script through; its first fault, after a one-line message on `errors`.
    bool Check(std::ostream& errors) {
        // To the end even past a bad line: a script that cannot be read says so first.
        std::optional<ScriptError> fault;
        while (reader_.NextLine(line_)) {
            commands_.clear();
            if (auto error = parser_.Parse(line_, commands_); error && !fault) fault = error;
        }
        commands_.clear();
        if (reader_.error().empty() && !fault) {
            parser_ = {};
            if (reader_.Rewind()) return true;
        }
        errors << kPrefix << (!reader_.error().empty() ? reader_.error() : ErrorText(*fault))
               << "\n";
        return false;
    }

    const Command* Current() override {
        while (next_ == commands_.size()) {
            commands_.clear();
            next_ = 0;
            if (!error_.empty() || !reader_.NextLine(line_)) return nullptr;
            // A file changed since it was checked.
            if (auto fault = parser_.Parse(line_, commands_)) {
                error_ = ErrorText(*fault);
                return nullptr;
            }
        }
        return &commands_[next_];
    }
    void Advance() override { ++next_; }
    std::string error() const override {
        return !reader_.error().empty() ? reader_.error() : error_;
    }

  private:
    std::string ErrorText(const ScriptError& fault) const {
        return ScriptName(name_) + " line " + std::to_string(fault.line) + ": " + fault.message;
    }

    std::string name_;
    ScriptReader reader_;
    ScriptParser parser_;
    std::string line_;
    std::vector<Command> commands_;  // of the line at hand
    size_t next_ = 0;
    std::string error_;
};

}  // namespace

std::unique_ptr<CommandSource> LoadScript(const Options& options, std::ostream& errors) {
    auto script = std::make_unique<ScriptCommands>(options.script);
    if (!script->Check(errors)) return nullptr;
    return script;
}

int RunHeadless(const Options& options, pc::ProgramEntry entry, std::ostream& errors) {
    std::unique_ptr<CommandSource> commands = LoadScript(options, errors);
    if (!commands) return kExitUsage;
    commands = std::make_unique<AfterWalk>(StepCommands(StartWalk(options)), std::move(commands));
    // Every catchable end ends the run as a failure does: the command under way completes or is
    // given up, the recording so far is written, no temporary file stays behind.
    const HostSignals signals({SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM}, false);
    pc::MachineHandle machine(MachineOptions(options));
    Runner runner(std::move(commands), errors);
    return runner.Run(machine, entry);
}

}  // namespace front
