// The live switch of the adapter: the program stopped, a fresh machine, and the session's input
// so far given to it again up to the same screen, as the window's Ctrl+Shift+F11 does it; beside
// it, the way there without it: the headless runner's fresh run of the same input as a script on
// the other adapter. The session's input: the walk to the grid, then moves over the grid's cells
// (each after the program waits) with the left button pressed and released on the way.
#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "driver/driver.h"
#include "frontend/common/input_script.h"
#include "frontend/common/screens.h"
#include "frontend/headless/runner.h"
#include "frontend/headless/script.h"
#include "frontend/session/session.h"
#include "platform/host/machine_handle.h"

namespace {

using Clock = front::Session::Clock;

// `inputs` inputs in all: the walk's two keys, then the grid's moves and buttons.
std::vector<front::InputStep> GridSession(int inputs) {
    std::vector<front::InputStep> steps = front::WalkTo(*front::FindScreen("grid"), true);
    for (int i = 0; i < inputs - 2; ++i) {
        front::InputStep step;
        if (i % 10 == 4 || i % 10 == 9) {
            step.kind =
                i % 10 == 4 ? front::InputStep::Kind::Press : front::InputStep::Kind::Release;
        } else {
            step.kind = front::InputStep::Kind::Mouse;
            step.x = (i * 37) % 640;
            step.y = (i * 13) % 200;
        }
        steps.insert(steps.end(), {step, front::InputStep{}});
    }
    return steps;
}

// Switches once the start's input has been given, and ends the session once the switch's has.
class Switcher final : public front::SessionDriver {
  public:
    front::Session session{*this, {}};
    std::optional<Clock::duration> took;

    bool TakeInput() override {
        if (session.replaying()) return false;
        if (!switched_at_) {
            switched_at_ = Clock::now();
            pc::MachineSettings settings = session.machine().settings();
            settings.adapter = front::NextDemoAdapter(settings.adapter);
            session.SwitchMachine(settings);
        } else if (!took) {
            took = Clock::now() - *switched_at_;
        }
        return false;
    }
    bool Show(const front::Showing&) override { return false; }
    void Wait(Clock::time_point, bool) override {}
    std::optional<int> Ended() const override {
        return took ? std::optional<int>(0) : std::nullopt;
    }

  private:
    std::optional<Clock::time_point> switched_at_;
};

void BM_LiveSwitch(benchmark::State& state) {
    const std::vector<front::InputStep> steps = GridSession(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Switcher switcher;
        pc::MachineHandle machine(pc::MachineSettings{});
        switcher.session.StartWith(steps);
        switcher.session.Run(machine, demo::ProgramStart);
        state.SetIterationTime(std::chrono::duration<double>(switcher.took.value()).count());
    }
    state.counters["inputs"] = static_cast<double>(state.range(0));
}
void BM_FreshHeadlessRun(benchmark::State& state) {
    const std::string script = front::ScriptFor("", GridSession(static_cast<int>(state.range(0))));
    const auto commands = std::get<std::vector<front::Command>>(front::ParseScript(script));
    std::ostringstream errors;
    for (auto _ : state) {
        pc::MachineHandle machine(
            pc::MachineSettings{pc::AdapterProfile::Ega, true, pc::Phosphor::kWhite});
        front::Runner runner(commands, errors);
        benchmark::DoNotOptimize(runner.Run(machine, demo::ProgramStart));
    }
    state.counters["inputs"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_FreshHeadlessRun)->Arg(10)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LiveSwitch)
    ->Arg(10)
    ->Arg(100)
    ->Arg(400)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
