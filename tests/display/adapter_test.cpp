/*
 * Checks how the display adapter is detected, by setting up a simulated machine and comparing the
 * answer of GetAdapterType with a table. A row picks a machine profile and may also poke the CRTC
 * port and replace two video BIOS answers, which allows combinations that no profile offers.
 * Prepare applies a row and installs an interrupt 10h hook that counts calls and gives the faked
 * answers. The count then shows which detections end early and that a repeated call uses the
 * remembered answer until ResetAdapterType.
 */
#include "display/adapter.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/support/console_helpers.h"
#include "tests/support/machine_fixture.h"

namespace {

using pc::AdapterProfile;

// Loaded into BH and CL by the hook in Prepare when the EGA information call is faked.
struct EgaAnswer {
    uint8_t bh;  // 0 colour, 1 monochrome
    uint8_t cl;  // switch settings
};

// What the machine reports. `fake` replaces the video BIOS's answers to the display combination
// and EGA information calls by `dcc` (nullopt: not supported) and `ega` (nullopt: no answer).
struct Case {
    const char* what;
    AdapterProfile profile;
    // Without a value the word keeps what the machine itself put there.
    std::optional<uint16_t> crtc_port;  // poked into the BIOS data word 0463h
    bool fake;
    // Read only when fake is set, as is ega; rows with the machine's own BIOS leave both empty.
    std::optional<uint8_t> dcc;
    std::optional<EgaAnswer> ega;
    int16_t want;
};

// Converts to an empty optional of each of the three types in the table.
constexpr auto kNo = std::nullopt;

// The Hercules row must stay first, because HerculesIsFoundWithoutABiosCall takes it by index.
const Case kCases[] = {
    // The machine's own profiles.
    {"Hercules: bit 7 of 3BAh toggles", AdapterProfile::Hercules, kNo, false, kNo, kNo,
     demo::kHercules},
    {"MDA: bit 7 still, nothing answers", AdapterProfile::Mda, kNo, false, kNo, kNo, demo::kMda},
    {"CGA", AdapterProfile::Cga, kNo, false, kNo, kNo, demo::kCga},
    {"EGA colour", AdapterProfile::Ega, kNo, false, kNo, kNo, demo::kEgaColour},
    {"EGA monochrome", AdapterProfile::EgaMono, kNo, false, kNo, kNo, demo::kEgaMono},
    {"VGA colour", AdapterProfile::Vga, kNo, false, kNo, kNo, demo::kVgaColour},
    {"VGA monochrome", AdapterProfile::VgaMono, kNo, false, kNo, kNo, demo::kVgaMono},
    {"MCGA colour", AdapterProfile::Mcga, kNo, false, kNo, kNo, demo::kMcgaColour},

    // Display combination first: a VGA BIOS answers the EGA call too.
    {"code 8, colour CRTC", AdapterProfile::Cga, 0x3D4, true, 0x08, EgaAnswer{0, 9},
     demo::kVgaColour},
    {"code 8, mono CRTC", AdapterProfile::Mda, 0x3B4, true, 0x08, EgaAnswer{1, 9}, demo::kVgaMono},
    {"code 8, only the low byte B4h", AdapterProfile::Mda, 0x12B4, true, 0x08, kNo, demo::kVgaMono},
    {"code 7, colour CRTC", AdapterProfile::Cga, 0x3D4, true, 0x07, kNo, demo::kVgaMonoAnalog},
    {"code 7, mono CRTC", AdapterProfile::Mda, 0x3B4, true, 0x07, kNo, demo::kVgaMono},

    // The EGA information call.
    {"EGA BH 0, switches 9", AdapterProfile::Cga, 0x3D4, true, kNo, EgaAnswer{0, 0x09},
     demo::kEgaColour},
    {"EGA BH 0, switches 7", AdapterProfile::Cga, 0x3D4, true, kNo, EgaAnswer{0, 0x07},
     demo::kEga200Line},
    {"EGA BH 1, switches 0Bh", AdapterProfile::Cga, 0x3D4, true, kNo, EgaAnswer{1, 0x0B},
     demo::kEgaMono},
    {"EGA BH 1, switches 6, mono CRTC", AdapterProfile::Mda, 0x3B4, true, kNo, EgaAnswer{1, 0x06},
     demo::kMda},
    {"EGA BH 1, switches 6, colour CRTC", AdapterProfile::Cga, 0x3D4, true, kNo, EgaAnswer{1, 0x06},
     demo::kCga},
    {"an MCGA code does not hide an EGA", AdapterProfile::Cga, 0x3D4, true, 0x0B,
     EgaAnswer{0, 0x09}, demo::kEgaColour},

    // What remains.
    {"nothing answers, colour CRTC", AdapterProfile::Cga, 0x3D4, true, kNo, kNo, demo::kCga},
    {"nothing answers, mono CRTC", AdapterProfile::Mda, 0x3B4, true, kNo, kNo, demo::kMda},
    {"code 0Bh", AdapterProfile::Cga, 0x3D4, true, 0x0B, kNo, demo::kMcgaMono},
    {"code 0Ch", AdapterProfile::Cga, 0x3D4, true, 0x0C, kNo, demo::kMcgaColour},
    {"code 2 (a CGA display) on a supporting BIOS", AdapterProfile::Cga, 0x3D4, true, 0x02, kNo,
     demo::kMcgaColour},
};

class AdapterType : public test::MachineTest {
  protected:
    // Counts every video BIOS call and, for a faked case, answers the two detection calls.
    void Prepare(const Case& c) {
        Use(c.profile);
        // Poked after the profile is chosen, so that the row's port is the one detection finds.
        if (c.crtc_port) m().WriteWord(pc::kBiosDataSegment, pc::kBdaCrtcPort, *c.crtc_port);
        bios_calls_ = 0;
        // The row is captured by copy because the hook runs after Prepare has returned, when a row
        // passed as a temporary is gone. Returning false leaves the call to the machine's BIOS,
        // returning true means it has been answered here.
        m().HookInterrupt(0x10, [this, c](pc::Registers& regs) {
            ++bios_calls_;
            if (!c.fake) return false;
            // AL comes back as 1Ah only from a BIOS that supports this call. With no dcc the
            // registers stay as they were, AL 0, which reads as not supported.
            if (regs.ax == 0x1A00) {
                if (c.dcc) {
                    regs.set_al(0x1A);
                    // Setting all of BX puts the code in BL and 0 in BH, so there is no second
                    // display.
                    regs.bx = *c.dcc;
                }
                return true;
            }
            // BL enters as 10h, and a BIOS without this call leaves it so. With no ega value it
            // therefore keeps 10h, the sign that no EGA answered.
            if (regs.ah() == 0x12 && regs.bl() == 0x10) {
                if (c.ega) {
                    regs.set_bh(c.ega->bh);
                    regs.set_bl(0x03);  // 256 KiB
                    regs.set_cl(c.ega->cl);
                }
                return true;
            }
            return false;
        });
    }
    int bios_calls_ = 0;
};

TEST_F(AdapterType, EveryCase) {
    for (const Case& c : kCases) {
        // GetAdapterType remembers its answer, so the loop depends on Prepare starting a new run
        // for each row.
        Prepare(c);
        EXPECT_EQ(demo::GetAdapterType(), c.want) << c.what;
    }
}

TEST_F(AdapterType, HerculesIsFoundWithoutABiosCall) {
    Prepare(kCases[0]);
    ASSERT_EQ(demo::GetAdapterType(), demo::kHercules);
    EXPECT_EQ(bios_calls_, 0);
}

TEST_F(AdapterType, VgaIsFoundByTheDisplayCombinationAlone) {
    // The EGA call would be answered too, so a count of one proves that it was not made. The final
    // 0 is not read here.
    Prepare({"code 8", AdapterProfile::Cga, 0x3D4, true, 0x08, EgaAnswer{0, 9}, 0});
    ASSERT_EQ(demo::GetAdapterType(), demo::kVgaColour);
    EXPECT_EQ(bios_calls_, 1);
}

TEST_F(AdapterType, LaterCallsReturnTheFirstAnswerWithoutTouchingTheHardware) {
    Prepare({"VGA", AdapterProfile::Vga, kNo, false, kNo, kNo, 0});
    ASSERT_EQ(demo::GetAdapterType(), demo::kVgaColour);

    // The display changes under the program: a mono CRTC and a BIOS that answers nothing.
    m().WriteWord(pc::kBiosDataSegment, pc::kBdaCrtcPort, 0x3B4);
    bios_calls_ = 0;
    // Claims each call but changes no register, which to the caller looks like a BIOS that knows
    // neither detection call.
    m().HookInterrupt(0x10, [this](pc::Registers&) {
        ++bios_calls_;
        return true;
    });
    EXPECT_EQ(demo::GetAdapterType(), demo::kVgaColour);
    EXPECT_EQ(demo::GetAdapterType(), demo::kVgaColour);
    EXPECT_EQ(bios_calls_, 0);

    // A new run detects again.
    demo::ResetAdapterType();
    // The 3B4h port poked above now counts: a mono CRTC with no BIOS answer is an MDA, as in the
    // table.
    EXPECT_EQ(demo::GetAdapterType(), demo::kMda);
    EXPECT_GT(bios_calls_, 0);
}

}  // namespace
