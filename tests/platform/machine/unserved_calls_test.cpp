// Interrupt functions that the machine does not provide: named once each on stderr when
// GLYPHDEMO_TRACE=1, silent otherwise, and never a change to the caller's registers.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/machine/machine.h"
#include "platform/seam/seam.h"
#include "tests/support/interrupt_helpers.h"
#include "tests/support/machine_fixture.h"

namespace {

using pc::AdapterProfile;

struct Call {
    uint8_t number;
    uint16_t ax, bx;
};

// Each unserved function, called with two sets of registers that select the same function.
struct Unserved {
    Call first, again;
    const char* report;
};
const Unserved kUnserved[] = {
    {{0x10, 0x1300, 0}, {0x10, 0x1301, 0}, "INT 10h AH=13h"},         // write string
    {{0x10, 0x0B00, 0}, {0x10, 0x0B00, 0x0101}, "INT 10h AH=0Bh"},    // palette
    {{0x10, 0x1110, 0}, {0x10, 0x1110, 0x0E00}, "INT 10h AX=1110h"},  // load and set height
    {{0x10, 0x1200, 0x0020}, {0x10, 0x1201, 0x0020}, "INT 10h AH=12h BL=20h"},  // print screen
    {{0x16, 0x0500, 0}, {0x16, 0x05FF, 0}, "INT 16h AH=05h"},                   // store a key
    {{0x21, 0x0900, 0}, {0x21, 0x0941, 0}, "INT 21h AH=09h"},                   // print a string
    {{0x33, 0x0010, 0}, {0x33, 0x0010, 0x0001}, "INT 33h AX=0010h"},            // update region
    {{0x33, 0x0024, 0}, {0x33, 0x0024, 0}, "INT 33h AX=0024h"},  // driver information
    {{0x15, 0x8800, 0}, {0x15, 0x8801, 0}, "INT 15h AH=88h"},    // a vector to a lone IRET
};

class UnservedCallsTest : public test::MachineTest {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        if (const char* trace = std::getenv("GLYPHDEMO_TRACE")) saved_ = trace;
    }
    void TearDown() override {
        Trace(saved_ ? saved_->c_str() : nullptr);
        MachineTest::TearDown();
    }

    // GLYPHDEMO_TRACE set to `value`, or unset for nullptr.
    static void Trace(const char* value) {
        if (value) {
            setenv("GLYPHDEMO_TRACE", value, 1);
        } else {
            unsetenv("GLYPHDEMO_TRACE");
        }
    }

    // Raises the call and checks that it comes back with the registers it went in with.
    static void Raise(const Call& call) {
        const pc::Registers regs = test::Raise(call.number, call.ax, call.bx, 0x1234, 0x5678);
        EXPECT_EQ(regs.ax, call.ax);
        EXPECT_EQ(regs.bx, call.bx);
        EXPECT_EQ(regs.cx, 0x1234);
        EXPECT_EQ(regs.dx, 0x5678);
        EXPECT_EQ(regs.flags, 0);
    }

    // What the calls print on stderr on a fresh machine of `profile`.
    std::string ReportOf(AdapterProfile profile, const std::function<void()>& calls) {
        Use(profile);
        testing::internal::CaptureStderr();
        calls();
        return testing::internal::GetCapturedStderr();
    }

    std::optional<std::string> saved_;
};

TEST_F(UnservedCallsTest, EachFunctionIsNamedOnceWhenTracing) {
    Trace("1");
    std::string want;
    for (const Unserved& u : kUnserved)
        want += std::string("glyphdemo: ") + u.report + " is not provided\n";
    const std::string report = ReportOf(AdapterProfile::Vga, [] {
        for (const Unserved& u : kUnserved) Raise(u.first);
        for (const Unserved& u : kUnserved) Raise(u.again);
        for (const Unserved& u : kUnserved) Raise(u.first);
    });
    EXPECT_EQ(report, want);
}

// The same calls in a normal run, and with the trace switched off explicitly.
TEST_F(UnservedCallsTest, NothingIsPrintedWithoutTracing) {
    for (const char* value : {static_cast<const char*>(nullptr), "0", ""}) {
        SCOPED_TRACE(value ? std::string("GLYPHDEMO_TRACE=") + value : "unset");
        Trace(value);
        const std::string report = ReportOf(AdapterProfile::Vga, [] {
            for (const Unserved& u : kUnserved) Raise(u.first);
        });
        EXPECT_EQ(report, "");
    }
}

// Functions the machine serves, and functions that the profile's BIOS does not have on the PC
// it stands for (no display combination on an EGA, no character generator calls on a CGA),
// are not gaps; nor is a vector that the program has pointed elsewhere.
TEST_F(UnservedCallsTest, ServedAndProfileLackingFunctionsAreNotReported) {
    Trace("1");
    struct Case {
        AdapterProfile profile;
        Call call;
    };
    const Case cases[] = {
        {AdapterProfile::Vga, {0x10, 0x0F00, 0}},
        {AdapterProfile::Vga, {0x10, 0x1130, 0x0200}},
        {AdapterProfile::Vga, {0x10, 0x1200, 0x0010}},
        {AdapterProfile::Vga, {0x10, 0x1A00, 0}},
        {AdapterProfile::Vga, {0x16, 0x0100, 0}},
        {AdapterProfile::Vga, {0x16, 0x1200, 0}},
        {AdapterProfile::Vga, {0x33, 0x0003, 0}},
        {AdapterProfile::Vga, {0x33, 0x001E, 0}},
        {AdapterProfile::Ega, {0x10, 0x1A00, 0}},
        {AdapterProfile::Ega, {0x10, 0x1202, 0x0030}},
        {AdapterProfile::Cga, {0x10, 0x1100, 0}},
        {AdapterProfile::Cga, {0x10, 0x1200, 0x0020}},
        {AdapterProfile::Vga, {0x60, 0x0100, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << std::hex << "INT " << int{c.call.number} << " AX " << c.call.ax << " on "
                     << pc::AdapterProfileName(c.profile));
        const std::string report = ReportOf(c.profile, [&c] {
            pc::PokeWord(0, 0x60 * 4 + 2, 0x2000);  // INT 60h: a resident program's vector
            test::Raise(c.call.number, c.call.ax, c.call.bx);
        });
        EXPECT_EQ(report, "");
    }
}

}  // namespace
