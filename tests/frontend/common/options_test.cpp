// What the command line parser makes of valid arguments (the errors are in cli_test.cpp).
#include "frontend/common/options.h"

#include <gtest/gtest.h>

#include <string_view>
#include <variant>
#include <vector>

namespace {

front::Options Parse(const std::vector<std::string_view>& args) {
    auto parsed = front::ParseOptions(args);
    if (const auto* error = std::get_if<front::OptionError>(&parsed)) {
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
    for (const auto& [name, profile] : names) {
        EXPECT_EQ(Parse({"--adapter", name}).adapter, profile) << name;
    }
}

TEST(Options, WindowOptions) {
    const front::Options options = Parse({"--scale", "3", "--fullscreen", "--square-pixels"});
    EXPECT_EQ(options.scale, 3);
    EXPECT_TRUE(options.fullscreen);
    EXPECT_TRUE(options.square_pixels);
    EXPECT_EQ(Parse({"--scale=1"}).scale, 1);
    EXPECT_EQ(Parse({"--scale", "16"}).scale, 16);
}

TEST(Options, HelpAndVersionNeedNoScript) {
    EXPECT_TRUE(Parse({"--headless", "--help"}).help);
    EXPECT_TRUE(Parse({"--version", "--scale", "2", "--headless"}).version);
    // Unknown options are still refused next to them.
    EXPECT_TRUE(std::holds_alternative<front::OptionError>(front::ParseOptions({"--help", "-q"})));
}

}  // namespace
