// What the command line parser makes of valid arguments (the errors are in cli_test.cpp).
#include "frontend/common/options.h"

#include <gtest/gtest.h>

#include <string_view>
#include <variant>
#include <vector>

namespace {

// For command lines that must be valid. An error fails the test with the parser's own message, and
// default options come back so that the caller can go on without std::get throwing.
front::Options Parse(const std::vector<std::string_view>& args) {
    auto parsed = front::ParseOptions(args);
    // get_if gives null when the variant holds options, so the body runs for an error only.
    if (const auto* error = std::get_if<front::OptionError>(&parsed)) {
        // ADD_FAILURE and not FAIL, which returns without a value and so cannot stand in a
        // function that has a result.
        ADD_FAILURE() << error->message;
        return {};
    }
    return std::get<front::Options>(parsed);
}

TEST(Options, NoArgumentsOpenTheWindowOnAVgaWithAMouse) {
    const front::Options options = Parse({});
    EXPECT_FALSE(options.headless);
    EXPECT_EQ(options.adapter, pc::AdapterProfile::Vga);
    EXPECT_TRUE(options.mouse);
    EXPECT_EQ(options.scale, 0);
    EXPECT_FALSE(options.fullscreen);
    EXPECT_FALSE(options.square_pixels);
}

TEST(Options, HeadlessTakesScriptAdapterAndMouse) {
    // The script name has a blank in it and must come back whole: each element of the vector is
    // already one argument and is not split again.
    const front::Options options =
        Parse({"--headless", "--script", "a b.script", "--adapter", "ega", "--no-mouse"});
    EXPECT_TRUE(options.headless);
    EXPECT_EQ(options.script, "a b.script");
    EXPECT_EQ(options.adapter, pc::AdapterProfile::Ega);
    EXPECT_FALSE(options.mouse);
    // Option order is free, and values may follow an '='.
    const front::Options reordered = Parse({"--script=x", "--adapter=mda", "--headless"});
    EXPECT_EQ(reordered.script, "x");
    EXPECT_EQ(reordered.adapter, pc::AdapterProfile::Mda);
}

TEST(Options, EveryAdapterName) {
    const std::pair<std::string_view, pc::AdapterProfile> names[] = {
        {"vga", pc::AdapterProfile::Vga},           {"vga-mono", pc::AdapterProfile::VgaMono},
        {"ega", pc::AdapterProfile::Ega},           {"ega-mono", pc::AdapterProfile::EgaMono},
        {"mcga", pc::AdapterProfile::Mcga},         {"cga", pc::AdapterProfile::Cga},
        {"hercules", pc::AdapterProfile::Hercules}, {"mda", pc::AdapterProfile::Mda},
    };
    // Vga is also the default that Parse returns after an error, but such an error has already
    // failed the test through ADD_FAILURE, so the first row cannot pass by accident.
    for (const auto& [name, profile] : names) {
        EXPECT_EQ(Parse({"--adapter", name}).adapter, profile) << name;
    }
    // Whatever the case.
    EXPECT_EQ(Parse({"--adapter", "EGA"}).adapter, pc::AdapterProfile::Ega);
    // The '=' form and the mixed case together, with the hyphen inside the name kept.
    EXPECT_EQ(Parse({"--adapter=Vga-Mono"}).adapter, pc::AdapterProfile::VgaMono);
    EXPECT_EQ(Parse({"--adapter", "HERCULES"}).adapter, pc::AdapterProfile::Hercules);
}

// Every front-end takes the colour; in any case, like adapter names; white when not given.
TEST(Options, MonoColourForEveryFrontEnd) {
    using Phosphor = pc::Phosphor;
    EXPECT_EQ(Parse({}).mono_colour, Phosphor::kWhite);
    EXPECT_EQ(Parse({"--mono-colour", "green", "--adapter", "hercules"}).mono_colour,
              Phosphor::kGreen);
    EXPECT_EQ(Parse({"--mono-colour=AMBER", "--adapter", "mda"}).mono_colour, Phosphor::kAmber);
    EXPECT_EQ(Parse({"--adapter", "mda", "--mono-colour", "White"}).mono_colour, Phosphor::kWhite);
    const front::Options headless =
        Parse({"--headless", "--script", "s", "--mono-colour", "green", "--adapter", "ega-mono"});
    EXPECT_EQ(headless.mono_colour, Phosphor::kGreen);
    EXPECT_EQ(front::MachineOptions(headless).phosphor, Phosphor::kGreen);
    EXPECT_EQ(front::MachineOptions(headless).adapter, pc::AdapterProfile::EgaMono);
    EXPECT_EQ(Parse({"--terminal", "--mono-colour", "amber", "--adapter=mda"}).mono_colour,
              Phosphor::kAmber);
    // Spelt either way.
    EXPECT_EQ(Parse({"--mono-color", "green", "--adapter=ega-mono"}).mono_colour, Phosphor::kGreen);
    EXPECT_EQ(Parse({"--terminal", "--mono-color=amber", "--adapter=mda"}).mono_colour,
              Phosphor::kAmber);
}

// "--" ends the options: what comes before it counts, and a line may end with it.
TEST(Options, DoubleDashEndsTheOptions) {
    const front::Options options = Parse({"--headless", "--script", "s", "--no-mouse", "--"});
    EXPECT_TRUE(options.headless);
    EXPECT_EQ(options.script, "s");
    EXPECT_FALSE(options.mouse);
    EXPECT_FALSE(Parse({"--"}).headless);
    // A script named "--" is given with '='.
    EXPECT_EQ(Parse({"--headless", "--script=--"}).script, "--");
}

TEST(Options, WindowOptions) {
    const front::Options options =
        Parse({"--scale", "3", "--fullscreen", "--square-pixels", "--crt"});
    EXPECT_EQ(options.scale, 3);
    EXPECT_TRUE(options.fullscreen);
    EXPECT_TRUE(options.square_pixels);
    EXPECT_TRUE(options.crt);
    EXPECT_FALSE(Parse({}).crt);
    EXPECT_EQ(Parse({"--scale=1"}).scale, 1);
    EXPECT_EQ(Parse({"--scale", "16"}).scale, 16);
    const front::Options captures = Parse({"--integer-scaling", "--capture-dir", "shots"});
    EXPECT_TRUE(captures.integer_scaling);
    EXPECT_EQ(captures.capture_dir, "shots");
}

TEST(Options, TerminalGraphics) {
    using front::TerminalGraphics;
    EXPECT_EQ(Parse({"--terminal"}).terminal_graphics, TerminalGraphics::Auto);
    EXPECT_EQ(Parse({"--terminal", "--terminal-graphics", "sextants"}).terminal_graphics,
              TerminalGraphics::Sextants);
    EXPECT_EQ(Parse({"--terminal-graphics=kitty", "--terminal"}).terminal_graphics,
              TerminalGraphics::Kitty);
}

TEST(Options, HelpAndVersionGoWithAnyValidCommandLine) {
    EXPECT_TRUE(Parse({"-h"}).help);
    // Help is one more flag beside the others, so the headless line still has to be complete, with
    // its script, for Parse to accept it.
    EXPECT_TRUE(Parse({"--headless", "--script", "s", "--help"}).help);
    EXPECT_TRUE(Parse({"--version", "--scale", "2"}).version);
    // The rest is checked as without them (the errors are in cli_test.cpp).
    EXPECT_TRUE(std::holds_alternative<front::OptionError>(
        front::ParseOptions({"--version", "--scale", "2", "--headless"})));
}

TEST(Options, AScriptOnStandardInput) {
    // A lone dash counts as a value although it starts like an option, both as the next argument
    // and behind the '='. An option such as --no-mouse in the same place is refused.
    EXPECT_EQ(Parse({"--headless", "--script", "-"}).script, "-");
    EXPECT_EQ(Parse({"--headless", "--script=-"}).script, "-");
}

TEST(Options, MessagesQuoteAtMostSixtyCharactersOfAWord) {
    // Sixty characters pass unchanged; the sixty-first brings the cut, which keeps sixty and adds
    // the ellipsis on top.
    EXPECT_EQ(front::Printable(std::string(60, 'a')), std::string(60, 'a'));
    EXPECT_EQ(front::Printable(std::string(61, 'a')), std::string(60, 'a') + "\u2026");
    // Counted in characters: a cut never splits one, control characters count as one.
    EXPECT_EQ(
        front::Printable(std::string(30, 'a') + std::string(20, '\t') + "\u00E9\u00E9" +
                         std::string(20, 'b')),
        std::string(30, 'a') +
            [] {
                // Each tab comes out as the four characters \x09 but counts as one. 30 letters, 20
                // tabs and 2 accented letters make 52, which leaves room for 8 of the 20 b's
                // before the ellipsis.
                std::string tabs;
                for (int n = 0; n < 20; ++n) tabs += "\\x09";
                return tabs;
            }() +
            "\u00E9\u00E9" + std::string(8, 'b') + "\u2026");
    // The second argument replaces the limit of sixty: three characters stay and the rest becomes
    // the ellipsis.
    EXPECT_EQ(front::Printable("abcdef", 3), "abc\u2026");
}

// Bytes that are not UTF-8 are shown as bytes, as are C1 controls (a terminal may obey U+009B as
// CSI); well-formed characters of every length pass as they are.
TEST(Options, MessagesShowBytesThatAreNotUtf8) {
    const std::pair<std::string, std::string> kCases[] = {
        {"h\xC3llo", "h\\xC3llo"},                     // a lead byte without its continuation
        {"\xC3", "\\xC3"},                             // cut at the end
        {"\xC0\xAF", "\\xC0\\xAF"},                    // an overlong '/'
        {"\xED\xA0\x80", "\\xED\\xA0\\x80"},           // a surrogate
        {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},  // above U+10FFFF
        {"\xFF", "\\xFF"},
        {"\xC2\x9B"
         "2J",
         "\\xC2\\x9B"
         "2J"},  // C1 CSI
        {"\u00E9\u20AC\U0001F600", "\u00E9\u20AC\U0001F600"},
    };
    for (const auto& [text, shown] : kCases) EXPECT_EQ(front::Printable(text), shown) << shown;
    // An invalid byte counts as one character, and the cut never splits a character.
    EXPECT_EQ(front::Printable("\xFF\xFF\u00E9\u00E9", 3), "\\xFF\\xFF\u00E9\u2026");
}

}  // namespace
