#include "frontend/headless/runner.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "frontend/common/output_file.h"
#include "frontend/common/png.h"
#include "platform/host/program.h"
#include "platform/host/scanout.h"
#include "platform/machine/machine.h"
#include "platform/seam/bios_data.h"

namespace front {
namespace {

constexpr const char* kPrefix = "glyphdemo: ";
// Far more than any script needs: 4 MiB is some 200 000 lines.
constexpr size_t kMaxScriptBytes = size_t{4} << 20;

// The bytes behind what the screen shows: the mode, the displayed text page or the planes, the
// character generator, the text cursor and the mouse cursor. A program may change the screen and
// change it back between two polls (the teletype moves the cursor along and back, a read-out is
// rewritten): comparing these at polls tells whether it shows anything new.
std::vector<uint8_t> ShownState(const pc::Machine& machine) {
    std::vector<uint8_t> bytes;
    auto add = [&bytes](int value) {
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<uint8_t>(value >> shift));
    };
    const pc::VideoAdapter& adapter = machine.adapter();
    const pc::DisplayMode& mode = adapter.mode;
    add(mode.bios_mode);
    add(mode.graphics);
    add(mode.columns);
    add(mode.rows);
    add(mode.cell_width);
    add(mode.cell_height);
    add(mode.text_segment);
    if (mode.graphics) {
        const size_t plane_bytes = std::min<size_t>(
            static_cast<size_t>(std::max(mode.width, 0) / 8 * std::max(mode.height, 0)),
            pc::VideoAdapter::kPlaneSize);
        for (int p = 0; p < 4; ++p)
            bytes.insert(bytes.end(), adapter.plane(p), adapter.plane(p) + plane_bytes);
    } else {
        const uint16_t page_start =
            machine.memory().ReadWord(pc::kBiosDataSegment, pc::kBdaPageStart);
        const int cells = std::clamp(mode.columns, 0, 132) * std::clamp(mode.rows, 0, 60);
        for (int i = 0; i < cells * 2; ++i) {
            bytes.push_back(
                machine.memory().Read(mode.text_segment, static_cast<uint16_t>(page_start + i)));
        }
        add(adapter.sequencer.character_map);
        for (int block = 0; block < pc::VideoAdapter::kBlocks; ++block) {
            for (int code = 0; code < 256; ++code) {
                const uint8_t* glyph = adapter.glyph(block, code);
                bytes.insert(bytes.end(), glyph, glyph + pc::VideoAdapter::kGlyphBytes);
            }
        }
        add(adapter.crtc.cursor_start);
        add(adapter.crtc.cursor_end);
        add(adapter.crtc.cursor_location);
    }
    const pc::MouseDriver& mouse = machine.mouse();
    add(mouse.visible());
    if (mouse.visible()) {
        add(mouse.x());
        add(mouse.y());
        add(mouse.screen_mask());
        add(mouse.cursor_mask());
    }
    return bytes;
}

std::string LinePrefix(const Command& command) {
    return std::string(kPrefix) + "script line " + std::to_string(command.line) + ": ";
}

}  // namespace

Runner::Runner(std::vector<Command> commands, std::ostream& errors, Settings settings)
    : commands_(std::move(commands)), errors_(errors), settings_(settings) {}

int Runner::Run(pc::Machine& machine, pc::ProgramEntry entry) {
    phase_ = Phase::Commands;
    next_ = 0;
    status_ = {};
    failure_ = 0;

    // The program runs only in waits: what comes before the first one acts on the machine as it
    // stands at power-on (keys typed ahead, dumps of the start-up screen).
    RunCommands(machine);
    if (failure_ != 0) return failure_;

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
    wait_shown_ = ShownState(machine);
    idle_polls_ = 0;
    wait_started_ = std::chrono::steady_clock::now();
}

bool Runner::WaitHolds(pc::Machine& machine) {
    // Only when the generation moved is it worth comparing what the screen shows.
    bool changed = false;
    const uint64_t generation = machine.display_generation();
    if (generation != wait_generation_) {
        wait_generation_ = generation;
        std::vector<uint8_t> shown = ShownState(machine);
        changed = shown != wait_shown_;
        if (changed) wait_shown_ = std::move(shown);
    }
    if (changed || machine.keyboard().waiting() > 0) {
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
    const OutputOptions output{settings_.wait_timeout, false};
    std::string error;
    bool written = true;
    switch (command.kind) {
        case CommandKind::Screenshot: {
            pc::Frame frame;
            pc::Scanout(machine, frame, pc::BlinkPhase{true, true});
            written = WritePngFile(frame, command.path, &error, output);
            break;
        }
        case CommandKind::Text:
            written = WriteOutputFile(command.path, TextDump(machine), output, &error);
            break;
        case CommandKind::Attrs:
            written = WriteOutputFile(command.path, AttrsDump(machine), output, &error);
            break;
        case CommandKind::State:
            written = WriteOutputFile(command.path, StateDump(machine, status_), output, &error);
            break;
        default:
            break;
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

int RunHeadless(const Options& options, pc::ProgramEntry entry, std::ostream& errors) {
    std::error_code ignored;
    std::ifstream file;
    if (!std::filesystem::is_directory(options.script, ignored)) {
        file.open(options.script, std::ios::binary);
    }
    // Read in blocks up to a bound, so that a device or a pipe that never ends (/dev/zero) is
    // refused instead of filling the memory.
    std::string text;
    bool too_large = false;
    if (file.is_open()) {
        char block[1 << 16];
        while (!too_large && (file.read(block, sizeof block) || file.gcount() > 0)) {
            text.append(block, static_cast<size_t>(file.gcount()));
            too_large = text.size() > kMaxScriptBytes;
        }
    }
    if (!file.is_open() || file.bad()) {
        errors << kPrefix << "cannot read script " << Printable(options.script) << "\n";
        return kExitUsage;
    }
    if (too_large) {
        errors << kPrefix << "script " << Printable(options.script) << " is larger than "
               << kMaxScriptBytes / (1 << 20) << " MiB\n";
        return kExitUsage;
    }
    auto parsed = ParseScript(text);
    if (const auto* error = std::get_if<ScriptError>(&parsed)) {
        errors << kPrefix << Printable(options.script) << " line " << error->line << ": "
               << error->message << "\n";
        return kExitUsage;
    }

    pc::Machine machine(pc::Machine::Options{options.adapter, options.mouse});
    Runner runner(std::get<std::vector<Command>>(std::move(parsed)), errors);
    return runner.Run(machine, entry);
}

}  // namespace front
