#include "frontend/headless/runner.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "driver/driver.h"
#include "frontend/headless/png.h"
#include "platform/machine.h"
#include "platform/program.h"
#include "platform/scanout.h"

namespace front {
namespace {

constexpr const char* kPrefix = "glyphdemo: ";

bool WriteTextFile(const std::string& path, const std::string& contents, std::string& error) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (file) file.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    if (file) file.close();
    if (!file) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

std::string LinePrefix(const Command& command) {
    return std::string(kPrefix) + "script line " + std::to_string(command.line) + ": ";
}

}  // namespace

Runner::Runner(std::vector<Command> commands, std::ostream& errors, Settings settings)
    : commands_(std::move(commands)), errors_(errors), settings_(settings) {}

int Runner::Run(pc::Machine& machine, void (*entry)()) {
    phase_ = Phase::Commands;
    next_ = 0;
    status_ = {};
    failure_ = 0;

    machine.SetHost(this);
    const pc::ProgramOutcome outcome = pc::RunProgram(machine, entry);
    machine.SetHost(nullptr);
    if (failure_ != 0) return failure_;

    // The program ended on its own (through DOS, or by returning from its entry point).
    status_.ended = true;
    status_.exit_code = outcome.exit_code;
    if (phase_ == Phase::Waiting) ++next_;  // the program's end completes the wait
    phase_ = Phase::Finished;
    for (; next_ < commands_.size(); ++next_) {
        const Command& command = commands_[next_];
        if (IsInput(command.kind)) {
            errors_ << LinePrefix(command) << "the program has ended; " << CommandName(command.kind)
                    << " ignored\n";
        } else if (IsDump(command.kind) && !Dump(machine, command)) {
            return failure_;
        }
    }
    return outcome.exit_code.value_or(0);
}

void Runner::Poll(pc::Machine& machine) {
    if (phase_ == Phase::Finished) return;
    if (phase_ == Phase::Waiting) {
        if (!WaitHolds(machine)) return;
        phase_ = Phase::Commands;
        ++next_;
    }
    RunCommands(machine);
}

void Runner::RunCommands(pc::Machine& machine) {
    for (; next_ < commands_.size(); ++next_) {
        const Command& command = commands_[next_];
        if (command.kind == CommandKind::Wait) {
            StartWait(machine);
            return;
        }
        if (!Execute(machine, command)) return;
    }
    errors_ << kPrefix << "the script ended while the program was still running\n";
    Fail(machine, kExitScriptRanOut);
}

void Runner::StartWait(pc::Machine& machine) {
    phase_ = Phase::Waiting;
    wait_generation_ = machine.display_generation();
    idle_polls_ = 0;
    wait_started_ = std::chrono::steady_clock::now();
}

bool Runner::WaitHolds(pc::Machine& machine) {
    const uint64_t generation = machine.display_generation();
    if (machine.keyboard().waiting() > 0 || generation != wait_generation_) {
        wait_generation_ = generation;
        idle_polls_ = 0;
    } else if (++idle_polls_ >= settings_.idle_polls) {
        return true;
    }
    if (std::chrono::steady_clock::now() - wait_started_ > settings_.wait_timeout) {
        const Command& command = commands_[next_];
        const auto ms = settings_.wait_timeout.count();
        errors_ << LinePrefix(command) << "wait not reached within "
                << (ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms")
                << ": the program "
                << (machine.keyboard().waiting() > 0 ? "left keys unread"
                                                     : "kept changing the screen")
                << "\n";
        Fail(machine, kExitWaitTimedOut);
    }
    return false;
}

bool Runner::Execute(pc::Machine& machine, const Command& command) {
    pc::MouseDriver& mouse = machine.mouse();
    switch (command.kind) {
        case CommandKind::Key:
            if (!machine.keyboard().Push(command.key)) {
                errors_ << LinePrefix(command) << "keyboard buffer full, key dropped\n";
            }
            return true;
        case CommandKind::Mouse:
            mouse.MoveTo(machine, command.x, command.y);
            return true;
        case CommandKind::Cell:
            mouse.MoveTo(machine, (command.col - 1) * 8,
                         (command.row - 1) * MouseCellHeight(machine));
            return true;
        case CommandKind::Press:
        case CommandKind::Release:
            mouse.SetButton(command.button, command.kind == CommandKind::Press);
            return true;
        case CommandKind::Wait:
            return true;
        case CommandKind::Screenshot:
        case CommandKind::Text:
        case CommandKind::Attrs:
        case CommandKind::State:
            return Dump(machine, command);
    }
    return true;
}

bool Runner::Dump(pc::Machine& machine, const Command& command) {
    std::string error;
    bool written = false;
    switch (command.kind) {
        case CommandKind::Screenshot: {
            pc::Frame frame;
            pc::Scanout(machine, frame, pc::BlinkPhase{true, true});
            written = WritePngFile(frame, command.path, &error);
            if (!written && error.empty()) error = "cannot write " + command.path;
            break;
        }
        case CommandKind::Text:
            written = WriteTextFile(command.path, TextDump(machine), error);
            break;
        case CommandKind::Attrs:
            written = WriteTextFile(command.path, AttrsDump(machine), error);
            break;
        case CommandKind::State:
            written = WriteTextFile(command.path, StateDump(machine, status_), error);
            break;
        default:
            return true;
    }
    if (written) return true;
    errors_ << LinePrefix(command) << error << "\n";
    Fail(machine, kExitUsage);
    return false;
}

void Runner::Fail(pc::Machine& machine, int code) {
    failure_ = code;
    phase_ = Phase::Finished;
    if (!status_.ended) machine.Stop();
}

int RunHeadless(const Options& options, std::ostream& errors) {
    std::error_code ignored;
    std::ifstream file;
    if (!std::filesystem::is_directory(options.script, ignored)) {
        file.open(options.script, std::ios::binary);
    }
    std::string text;
    if (file.is_open()) {
        text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    if (!file.is_open() || file.bad()) {
        errors << kPrefix << "cannot read script " << options.script << "\n";
        return kExitUsage;
    }
    auto parsed = ParseScript(text);
    if (const auto* error = std::get_if<ScriptError>(&parsed)) {
        errors << kPrefix << options.script << " line " << error->line << ": " << error->message
               << "\n";
        return kExitUsage;
    }

    pc::Machine machine(pc::Machine::Options{options.adapter, options.mouse});
    Runner runner(std::get<std::vector<Command>>(std::move(parsed)), errors);
    return runner.Run(machine, demo::ProgramStart);
}

}  // namespace front
