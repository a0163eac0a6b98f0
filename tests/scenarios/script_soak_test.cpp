// The whole program under random scripts that hold buttons, type keys while they are held, move
// and click: every run must end by itself, with 0 (the program ended) or 3 (the script ran out),
// never with a wait that times out because keys wait while the program reads only the mouse.
//
// Short by default; GLYPHDEMO_SOAK_RUNS=N runs N seeds (GLYPHDEMO_SOAK_SEED=S starts at S).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <variant>

#include "driver/driver.h"
#include "frontend/headless/runner.h"
#include "frontend/headless/script.h"
#include "platform/host/machine_handle.h"

namespace {

uint32_t EnvNumber(const char* name, uint32_t fallback) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') return fallback;
    return static_cast<uint32_t>(std::strtoul(text, nullptr, 10));
}

// A script of `lines` random commands, with a wait after most of them.
std::string RandomScript(uint32_t seed, int lines) {
    std::mt19937 random(seed);
    auto below = [&random](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    const char* const keys[] = {"Enter", "Esc", "Space", "a", "Q", "Shift+Tab", "Ctrl+C", "F1"};
    const char* const buttons[] = {"left", "right", "middle"};
    std::string script = "wait\n";
    for (int n = 0; n < lines; ++n) {
        switch (below(10)) {
            case 0:
            case 1:
                script += "key " + std::string(keys[below(8)]) + "\n";
                break;
            case 2:
                script +=
                    "type " + std::string(1 + below(4), static_cast<char>('a' + below(26))) + "\n";
                break;
            case 3:
            case 4:
                script += "press " + std::string(buttons[below(3)]) + "\n";
                break;
            case 5:
                script += "release " + std::string(buttons[below(3)]) + "\n";
                break;
            case 6:
                script += "click " + std::string(buttons[below(3)]) + "\n";
                break;
            case 7:
                script += "cell " + std::to_string(1 + below(25)) + " " +
                          std::to_string(1 + below(80)) + "\n";
                break;
            default:
                script +=
                    "mouse " + std::to_string(below(640)) + " " + std::to_string(below(350)) + "\n";
                break;
        }
        if (below(4) != 0) script += "wait\n";
    }
    return script;
}

TEST(ScriptSoak, HeldButtonsAndKeysEndEveryRunByItself) {
    const uint32_t runs = EnvNumber("GLYPHDEMO_SOAK_RUNS", 24);
    const uint32_t first_seed = EnvNumber("GLYPHDEMO_SOAK_SEED", 1);
    int ended = 0, ran_out = 0, kept_keys = 0;
    for (uint32_t seed = first_seed; seed < first_seed + runs; ++seed) {
        const std::string script = RandomScript(seed, 120);
        auto parsed = front::ParseScript(script);
        ASSERT_TRUE(std::holds_alternative<std::vector<front::Command>>(parsed)) << script;
        std::ostringstream errors;
        front::Runner runner(std::get<std::vector<front::Command>>(std::move(parsed)), errors);
        pc::MachineHandle machine(pc::MachineSettings{});
        const int code = runner.Run(machine, demo::ProgramStart);
        SCOPED_TRACE("seed " + std::to_string(seed) + "\n" + errors.str());
        ASSERT_TRUE(code == 0 || code == front::kExitScriptRanOut) << code << "\n" << script;
        EXPECT_EQ(errors.str().find("wait not reached"), std::string::npos);
        ended += code == 0;
        ran_out += code == front::kExitScriptRanOut;
        kept_keys += errors.str().find("polls only the mouse") != std::string::npos;
    }
    // The scripts must reach what they are about: keys left while a button is held.
    EXPECT_GT(kept_keys, 0);
    std::printf("script soak: %u runs, %d ended by the program, %d ran out, %d with keys kept\n",
                runs, ended, ran_out, kept_keys);
}

}  // namespace
