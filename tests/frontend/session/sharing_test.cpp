// Sessions people share: the walk of --start-at, in the headless runner and in a session, shows
// what a person walking the demo sees; a live switch shows what a fresh run to the same point
// on the new adapter shows; a session's input written as a script reads back as the same input.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "driver/driver.h"
#include "frontend/common/input_script.h"
#include "frontend/common/png.h"
#include "frontend/common/screens.h"
#include "frontend/headless/script.h"
#include "frontend/session/session.h"
#include "platform/host/frame.h"
#include "platform/host/machine_handle.h"
#include "platform/host/scanout.h"
#include "tests/support/runner_support.h"

namespace {

using front::InputStep;
using Clock = front::Session::Clock;

// The key a person types to leave each screen of the demo, in the order the demo shows them.
const char* const kWalkKeys[] = {"Enter", "Space", "Esc",   "Esc",  "Enter",
                                 "Enter", "Enter", "Enter", "Enter"};
const char* const kAdapters[] = {"vga", "ega"};

// The headless screenshot of each screen on `adapter`, walking the whole demo.
std::vector<std::string> WalkScreenshots(const std::string& adapter) {
    test::ScratchDir scratch;
    // The first picture is taken before a key is typed, so there is one more picture than keys:
    // nine keys give 0.png to 9.png, and picture i shows the screen reached after i keys.
    std::string script = "wait\nscreenshot 0.png\n";
    for (size_t i = 0; i < std::size(kWalkKeys); ++i) {
        script += std::string("key ") + kWalkKeys[i] + "\nwait\nscreenshot " +
                  std::to_string(i + 1) + ".png\n";
    }
    const test::ProcessResult run = test::RunScript(scratch, script, {"--adapter", adapter});
    // The walk stops on the closing screen, where a run exits with 0; the tests below expect 3
    // from scripts that stop on an earlier screen.
    EXPECT_EQ(run.exit_code, 0) << run.err;
    std::vector<std::string> shots;
    for (size_t i = 0; i <= std::size(kWalkKeys); ++i) {
        shots.push_back(test::ReadFile(scratch / (std::to_string(i) + ".png")));
    }
    return shots;
}

// Makes a PNG that can be compared byte for byte with a headless screenshot: the fixed blink phase
// keeps the moment of the call out of the picture, and the encoder's output is gathered in the
// order it is handed over.
std::string Screenshot(const pc::MachineHandle& machine) {
    pc::Frame frame;
    pc::Scanout(machine.machine(), frame, pc::BlinkPhase{true, true});
    std::string png;
    EXPECT_TRUE(front::EncodePng(frame, [&png](const uint8_t* data, size_t size) {
        png.append(reinterpret_cast<const char*>(data), size);
    }));
    return png;
}

// Runs a session with `start` given first; `act` is called at each TakeInput once nothing is
// being given again, until it returns true, which ends the session.
class Driver final : public front::SessionDriver {
  public:
    using Act = bool (*)(Driver& driver);
    // Act is a plain function pointer, so a lambda given here cannot capture; what a test has to
    // remember between calls or bring out lives in acts and screenshot.
    explicit Driver(Act act) : act_(act) {}
    front::Session session{*this, {}};
    int acts = 0;
    std::string screenshot;

    bool TakeInput() override {
        // Testing ended_ first means the act is not called again once it has returned true. While
        // the steps given to StartWith are still replaying, the act is held back, so it starts on
        // the screen they lead to.
        if (!ended_ && !session.replaying()) ended_ = act_(*this);
        return false;
    }
    bool Show(const front::Showing&) override { return false; }
    void Wait(Clock::time_point, bool) override {}
    std::optional<int> Ended() const override {
        return ended_ ? std::optional<int>(0) : std::nullopt;
    }

  private:
    Act act_;
    bool ended_ = false;
};

TEST(StartAt, EveryScreenShowsWhatTheWalkShowsThereHeadlessAndInASession) {
    for (const char* adapter : kAdapters) {
        const std::vector<std::string> walk = WalkScreenshots(adapter);
        // Fatal, because the loop uses an index into the walk for DemoScreens() too; lists of
        // different length would run past the end or leave screens untested.
        ASSERT_EQ(walk.size(), front::DemoScreens().size());
        for (size_t screen = 0; screen < walk.size(); ++screen) {
            const std::string name(front::DemoScreens()[screen].name);
            SCOPED_TRACE(std::string(adapter) + " " + name);
            test::ScratchDir scratch;
            const test::ProcessResult run = test::RunScript(
                scratch, "wait\nscreenshot s.png\n", {"--adapter", adapter, "--start-at", name});
            EXPECT_EQ(run.exit_code, name == "closing" ? 0 : 3) << run.err;
            EXPECT_TRUE(test::ReadFile(scratch / "s.png") == walk[screen]) << "headless";

            Driver driver([](Driver& d) {
                d.screenshot = Screenshot(d.session.machine());
                return true;
            });
            pc::MachineHandle machine(
                pc::MachineSettings{*pc::ParseAdapterProfile(adapter), true, pc::Phosphor::kWhite});
            // The steps are handed over before Run, which replays them from the program's start;
            // the act then takes its picture at the first TakeInput after the replay and ends the
            // session.
            driver.session.StartWith(front::WalkTo(screen, true));
            driver.session.Run(machine, demo::ProgramStart);
            EXPECT_TRUE(driver.screenshot == walk[screen]) << "in a session";
            EXPECT_EQ(driver.session.screen(), screen) << "the screen the session says";
        }
    }
}

TEST(LiveSwitch, OnTheGridWithTheButtonHeldShowsAFreshRunToThatPoint) {
    // On the grid, the mouse moved and the left button pressed and held; then the switch.
    Driver driver([](Driver& d) {
        front::Session& session = d.session;
        // One step a call, and each return of false lets the session go on before the next: call 0
        // moves the mouse, 1 presses, 2 gives nothing, 3 switches the adapter, and call 4 takes
        // the picture and ends.
        switch (d.acts++) {
            case 0:
                // Started before the mouse moves, so that the move and the press are in the text;
                // the fresh run below gets no --start-at, so the text must also lead it to the
                // grid.
                session.StartScript();
                session.MoveMouse(472, 136);
                return false;
            case 1:
                session.Button(pc::MouseButton::kLeft, true);
                return false;
            case 2:
                return false;  // the press seen
            case 3:
                session.SwitchMachine(
                    pc::MachineSettings{pc::AdapterProfile::Ega, true, pc::Phosphor::kWhite});
                return false;
            default:
                d.screenshot = Screenshot(session.machine());
                EXPECT_EQ(session.machine().settings().adapter, pc::AdapterProfile::Ega);
                EXPECT_EQ(session.mouse().buttons & 1, 1) << "the button is still held";
                d.screenshot += "\n--script--\n" + session.StopScript("test");
                return true;
        }
    });
    pc::MachineHandle machine(pc::MachineSettings{});
    driver.session.StartWith(front::WalkTo(*front::FindScreen("grid"), true));
    driver.session.Run(machine, demo::ProgramStart);
    const size_t split = driver.screenshot.find("\n--script--\n");
    ASSERT_NE(split, std::string::npos);
    const std::string shown = driver.screenshot.substr(0, split);
    // The act put the picture, a marker line and the script into one string; 12 is the length of
    // the marker, ten characters and a newline on each side.
    const std::string script = driver.screenshot.substr(split + 12);
    EXPECT_NE(script.find("--adapter ega"), std::string::npos) << script;
    EXPECT_NE(script.find("mouse 472 136\nwait\npress left\nwait\n"), std::string::npos) << script;

    test::ScratchDir scratch;
    // The screenshot command is added at the end of the script, where the button is still held.
    // This run starts on the EGA, so equal pictures mean that the switch left no trace of the
    // first adapter on the screen.
    const test::ProcessResult fresh =
        test::RunScript(scratch, script + "screenshot fresh.png\n", {"--adapter", "ega"});
    EXPECT_EQ(fresh.exit_code, 3) << fresh.err;
    EXPECT_TRUE(test::ReadFile(scratch / "fresh.png") == shown);
}

InputStep Step(InputStep::Kind kind, uint16_t key = 0, int x = 0, int y = 0,
               pc::MouseButton button = pc::MouseButton::kLeft) {
    InputStep step;
    step.kind = kind;
    step.key = key;
    step.x = x;
    step.y = y;
    step.button = button;
    return step;
}

TEST(SessionScript, ReadsBackAsTheSameInputWithClicksFolded) {
    using Kind = InputStep::Kind;
    // The right button's press, wait, release and the wait after it fold into the one line "click
    // right", and reading that line must give the four commands back. The middle press is followed
    // by a release of the left button, so those two stay separate lines.
    const std::vector<InputStep> steps = {
        Step(Kind::Wait),
        Step(Kind::Key, 0x1C0D),  // Enter
        Step(Kind::Key, 0x1E01),  // Ctrl+A
        Step(Kind::Key, 0x0F00),  // Shift+Tab
        Step(Kind::Key, 0x0221),  // !
        Step(Kind::Mouse, 0, 633, 7),
        Step(Kind::Press, 0, 0, 0, pc::MouseButton::kRight),
        Step(Kind::Wait),
        Step(Kind::Release, 0, 0, 0, pc::MouseButton::kRight),
        Step(Kind::Wait),
        Step(Kind::Press, 0, 0, 0, pc::MouseButton::kMiddle),
        Step(Kind::Wait),
        Step(Kind::Release, 0, 0, 0, pc::MouseButton::kLeft),
    };
    const std::string text = front::ScriptFor("first line\nsecond line", steps);
    // rfind from position 0 can match only at the start, so this is a starts-with test; each line
    // of the two-line title has become a comment of its own.
    EXPECT_EQ(text.rfind("# first line\n# second line\nwait\nkey Enter\nkey Ctrl+A\n", 0), 0u)
        << text;
    EXPECT_NE(text.find("\nclick right\npress middle\n"), std::string::npos) << text;
    auto parsed = front::ParseScript(text);
    ASSERT_TRUE(std::holds_alternative<std::vector<front::Command>>(parsed));
    const auto& commands = std::get<std::vector<front::Command>>(parsed);
    ASSERT_EQ(commands.size(), steps.size());
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        const front::Command& command = commands[i];
        switch (steps[i].kind) {
            case Kind::Wait:
                EXPECT_EQ(command.kind, front::CommandKind::Wait);
                break;
            case Kind::Key:
                EXPECT_EQ(command.kind, front::CommandKind::Key);
                EXPECT_EQ(command.key, steps[i].key);
                break;
            case Kind::Mouse:
                EXPECT_EQ(command.kind, front::CommandKind::Mouse);
                EXPECT_EQ(command.x, steps[i].x);
                EXPECT_EQ(command.y, steps[i].y);
                break;
            case Kind::Press:
            case Kind::Release:
                EXPECT_EQ(command.kind, steps[i].kind == Kind::Press ? front::CommandKind::Press
                                                                     : front::CommandKind::Release);
                EXPECT_EQ(command.button, steps[i].button);
                break;
        }
    }
}

TEST(SessionScript, AKeypadKeyNoCommandNamesIsItsCharacterAfterAComment) {
    // 0x372A is scan code 37h with the character 2Ah, a *. The script can give only the main
    // keyboard's *, so the keypad's scan code does not survive, and a comment line in the text
    // says so.
    const std::string text = front::ScriptFor("", {Step(InputStep::Kind::Key, 0x372A)});
    EXPECT_EQ(text, "# the keypad's *, given as the main keyboard's\nkey *\n");
}

}  // namespace
