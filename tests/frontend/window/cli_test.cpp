// glyphdemo without options opens a window; where there is no display to open it on, it says so
// in one line, names the headless way, and ends with exit code 1.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/runner_support.h"

#if GLYPHDEMO_HAVE_WINDOW

namespace {

using test::RunGlyphdemo;
using test::ScratchDir;

// Takes the display variables out of the environment for one test, and puts them back after.
class NoDisplayEnvironment : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
    }
    void TearDown() override {
        for (size_t i = 0; i < saved_.size(); ++i) {
            if (saved_[i]) setenv(kNames[i], saved_[i]->c_str(), 1);
        }
    }

  private:
    static constexpr const char* kNames[] = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    std::vector<std::optional<std::string>> saved_;
};

TEST_F(NoDisplayEnvironment, OneLineNamingTheHeadlessWayAndExitCode1) {
    const std::vector<std::vector<std::string>> runs = {
        {}, {"--no-mouse", "--scale", "2"}, {"--fullscreen", "--adapter", "ega"}};
    for (const std::vector<std::string>& args : runs) {
        ScratchDir scratch;
        const auto result = RunGlyphdemo(args, scratch);
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_EQ(result.out, "");
        ASSERT_FALSE(result.err.empty());
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;  // one line
        EXPECT_NE(result.err.find("no X11 or Wayland"), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("--headless --script FILE"), std::string::npos) << result.err;
    }
}

// Bad options are refused before any display is looked for.
TEST_F(NoDisplayEnvironment, BadOptionsStillExitWithCode2) {
    ScratchDir scratch;
    const auto result = RunGlyphdemo({"--scale", "0"}, scratch);
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_EQ(result.err.find("display"), std::string::npos) << result.err;
}

}  // namespace

#endif  // GLYPHDEMO_HAVE_WINDOW
