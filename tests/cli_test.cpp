// The command line of the glyphdemo binary: errors end the process with code 2 before anything
// runs; --help and --version answer on stdout.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/runner_support.h"

namespace {

using runner_test::RunGlyphdemo;
using runner_test::ScratchDir;

// One command line and the text its error must contain. The message is searched for as a
// substring, so a row may give just the part that differs, as "not '17'" does for --scale.
struct CliErrorCase {
    std::vector<std::string> args;
    std::string message;  // a part of the one-line message
};

// Every case has a valid script "s" at hand that would write ran.txt if it ran.
const CliErrorCase kCliErrors[] = {
    {{"--frobnicate"}, "unknown option '--frobnicate'"},
    {{"-x"}, "unknown option '-x'"},
    {{"--headless", "--script", "s", "--adapter", "vgaa"}, "unknown adapter 'vgaa'"},
    {{"--adapter", "VGA"}, "unknown adapter 'VGA'"},
    {{"--headless", "--script", "missing.script"}, "cannot read script missing.script"},
    {{"--headless", "--script", "."}, "cannot read script ."},
    {{"--headless"}, "--headless needs --script FILE"},
    {{"--headless", "--script"}, "--script needs a file name"},
    {{"--headless", "--script", "--no-mouse"}, "--script needs a file name"},
    {{"--headless", "--script="}, "--script needs a file name"},
    {{"--headless", "--script", "s", "--adapter"}, "--adapter needs an adapter name"},
    {{"--scale"}, "--scale needs a number"},
    {{"--scale", "0"}, "--scale wants a whole number from 1 to 16, not '0'"},
    {{"--scale", "17"}, "not '17'"},
    {{"--scale", "2x"}, "not '2x'"},
    {{"--scale", "-1"}, "not '-1'"},
    {{"extra"}, "unexpected argument 'extra'"},
    {{"--headless", "--script", "s", "extra"}, "unexpected argument 'extra'"},
    {{"--headless", "--script", "s", "--scale", "2"}, "--scale is for the window"},
    {{"--headless", "--script", "s", "--fullscreen"}, "--fullscreen is for the window"},
    {{"--script", "s"}, "--script is only used with --headless"},
    {{"--headless", "--script", "s", "--no-mouse=yes"}, "--no-mouse takes no value"},
    {{"--headless", "--script", "s", "--adapter", "ega", "--adapter=vga"}, "--adapter given twice"},
};

TEST(Cli, ErrorsEndWithCodeTwoAndOneLineBeforeAnythingRuns) {
    // The scratch directory is made anew for each row, so a ran.txt left by one command line
    // cannot fail the next.
    for (const CliErrorCase& test : kCliErrors) {
        ScratchDir scratch;
        runner_test::WriteFile(scratch / "s", "wait\ntext ran.txt\n");
        const runner_test::ProcessResult result = RunGlyphdemo(test.args, scratch);
        // The rows carry no names, so the joined arguments go into the trace to tell which one
        // failed.
        std::string joined;
        for (const std::string& arg : test.args) joined += arg + " ";
        SCOPED_TRACE(joined);
        EXPECT_EQ(result.exit_code, 2);
        EXPECT_NE(result.err.find(test.message), std::string::npos) << result.err;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(result.err.rfind("glyphdemo: ", 0), 0u) << result.err;
        // This must come before the newline check: on an empty string size() - 1 wraps to npos,
        // which is also what find returns, and the comparison would pass.
        ASSERT_FALSE(result.err.empty());
        // The first newline has to be the last character, which proves both that the line is ended
        // and that there is just one.
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << "more than one line";
        EXPECT_EQ(result.out, "");
        EXPECT_FALSE(std::filesystem::exists(scratch / "ran.txt"));
    }
}

TEST(Cli, HelpListsEveryOption) {
    ScratchDir scratch;
    const runner_test::ProcessResult result = RunGlyphdemo({"--help"}, scratch);
    EXPECT_EQ(result.exit_code, 0);
    // The last two entries are adapter names rather than options, so the help must also show
    // values that --adapter takes.
    for (const char* option :
         {"--headless", "--script FILE", "--adapter NAME", "--no-mouse", "--scale N",
          "--fullscreen", "--square-pixels", "--help", "--version", "vga-mono", "hercules"}) {
        EXPECT_NE(result.out.find(option), std::string::npos) << option;
    }
    EXPECT_EQ(result.err, "");
}

TEST(Cli, VersionNamesTheProgram) {
    ScratchDir scratch;
    const runner_test::ProcessResult result = RunGlyphdemo({"--version"}, scratch);
    EXPECT_EQ(result.exit_code, 0);
    // The whole output is compared, so any extra line or blank fails; the version comes from the
    // GLYPHDEMO_VERSION macro, not from a copy here.
    EXPECT_EQ(result.out, std::string("glyphdemo ") + GLYPHDEMO_VERSION + "\n");
}

}  // namespace
