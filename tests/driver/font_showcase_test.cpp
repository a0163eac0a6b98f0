// The font section end to end: a host stands in for the user, presses the keys, and records
// each screen as the section waits on it.
#include "driver/font_showcase.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "display/console.h"
#include "driver/driver.h"
#include "platform/machine/rom_fonts.h"
#include "render/medieval_font.h"
#include "tests/support/console_helpers.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/render_support.h"
#include "tests/support/scripted_host.h"

namespace {

constexpr int kPlaneBytes = test::kScreenBytes;

struct Screen {
    uint8_t bios_mode = 0;
    std::array<std::vector<uint8_t>, 4> planes;
    std::vector<std::string> rows;  // text rows 1 to 25
    std::string font_name;

    int ColourAt(int x, int y) const {
        const int offset = y * 80 + x / 8, bit = 7 - x % 8;
        int colour = 0;
        for (int p = 0; p < 4; ++p) colour |= ((planes[p][offset] >> bit) & 1) << p;
        return colour;
    }
};

// The host's turn: waits until the program polls the keyboard twice in a row with nothing
// waiting (it is in a key wait), records the screen, covers the planes in colour 15 so that a
// page that does not start blank shows it, and presses two keys: one ends the wait, the next
// wait must discard the other.
class User {
  public:
    void Turn(pc::Machine& m) {
        if (m.keyboard().waiting() > 0) {
            idle_ = 0;
            return;
        }
        if (++idle_ < 2) return;
        idle_ = 0;
        if (screens.size() >= 8) {
            m.Stop();  // the section went past its screens; unwind it
            return;
        }
        Screen screen;
        screen.bios_mode = m.adapter().mode.bios_mode;
        for (int p = 0; p < 4; ++p) {
            screen.planes[p].assign(m.adapter().plane(p), m.adapter().plane(p) + kPlaneBytes);
            std::memset(m.adapter().WritablePlane(p), 0xFF, pc::VideoAdapter::kPlaneSize);
        }
        for (int row = 1; row <= 25; ++row) screen.rows.push_back(test::RowText(m, row));
        screen.font_name = demo::Showcase().FontName;
        screens.push_back(std::move(screen));
        m.keyboard().Push(0x1C0D);
        m.keyboard().Push(0x3920);
    }
    std::vector<Screen> screens;

  private:
    int idle_ = 0;
};

// Glyph row r (from 0) of `code` in the font of page 1, 2 or 3; 0 where it has none.
uint8_t GlyphRow(int page, int code, int r) {
    switch (page) {
        case 1:
            if (code < 33 || code > 127 || r >= 14) return 0;
            return demo::kMedievalImage[(code - 33) * 14 + r];
        case 2:
            return r < 14 ? pc::kRomFont8x14[code * 14 + r] : 0;
        default:
            return r < 8 ? pc::kRomFont8x8[code * 8 + r] : 0;
    }
}

// A style-9 text whose first character's video byte is `first_byte` and whose rows start at
// screen row top + 1, in `colour`: each row byte is the glyph row in the colour's planes.
void ExpectUprightText(const Screen& s, int page, const std::string& text, int first_byte, int top,
                       int colour) {
    for (size_t i = 0; i < text.size(); ++i) {
        const int code = static_cast<uint8_t>(text[i]);
        for (int r = 0; r < 16; ++r) {
            const int offset = (top + 1 + r) * 80 + first_byte + static_cast<int>(i);
            const uint8_t row = GlyphRow(page, code, r);
            for (int p = 0; p < 4; ++p) {
                ASSERT_EQ(s.planes[p][offset], (colour >> p) & 1 ? row : 0)
                    << "page " << page << " '" << text << "' character " << i << " row " << r
                    << " plane " << p;
            }
        }
    }
}

class FontShowcase : public test::MachineTest {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        m().SetHost(&host_);
        demo::DriverState& d = demo::Driver();
        d.FgColor = 7;
        d.BgColor = 1;
        d.PressKeyPrompt = "Press any key ...";
        demo::NormalColors();
    }
    void TearDown() override {
        m().SetHost(nullptr);
        MachineTest::TearDown();
    }
    User user_;
    test::ScriptedHost host_{[this](pc::Machine& machine, uint64_t) { user_.Turn(machine); }};
};

// Five key waits: the introduction, the three pages, and the note with its prompt.
TEST_F(FontShowcase, KeysStepFromTheIntroductionThroughThreePagesAndTheNoteBackToTheCaller) {
    demo::FontShowcase();
    const std::vector<Screen>& screens = user_.screens;
    ASSERT_EQ(screens.size(), 5u) << "one key for the introduction, one per page, one for the note";

    // The introduction, under the banner, on the text screen.
    const Screen& intro = screens[0];
    EXPECT_EQ(intro.bios_mode, 3);
    EXPECT_EQ(intro.rows[14],
              "   When you press a key, we'll demonstrate how you can use TEXT-MODE fonts");
    EXPECT_EQ(intro.rows[21], "     * Or we could do both.");
    EXPECT_EQ(intro.rows[24],
              "   Once LINKed to our programs, we locate them in memory, then display them.");

    const char* const names[] = {"Font: Medieval ...", "Font: Default 8x14 ...",
                                 "Font: Default 8x8 ..."};
    int banner_lines = 0;
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        const Screen& s = screens[static_cast<size_t>(page)];
        EXPECT_EQ(s.bios_mode, 0x10);
        EXPECT_EQ(s.font_name, names[page - 1]);

        // Started blank: nothing of the colour 15 laid over the planes before the page is left,
        // and only the section's colours are drawn.
        std::set<int> colours;
        for (int y = 0; y < test::kHeight; ++y) {
            for (int x = 0; x < test::kWidth; ++x) colours.insert(s.ColourAt(x, y));
        }
        EXPECT_EQ(colours, (std::set<int>{0, 1, 2, 3, 4, 5, 7}));

        // The title at (400, 0) and the prompt at (0, 310), in the page's own font.
        ExpectUprightText(s, page, names[page - 1], 51, 0, 7);
        ExpectUprightText(s, page, "Press any key ...", 1, 310, 7);

        // The banner lines down the right half: red and green in turn, counted over all pages.
        for (int line = 0; line < 5; ++line) {
            ++banner_lines;
            const int y0 = 200 + 25 * line;
            std::set<int> ink;
            for (int y = y0 + 5; y <= y0 + 26; ++y) {
                for (int x = 352; x < test::kWidth; ++x) {
                    if (s.ColourAt(x, y) != 0) ink.insert(s.ColourAt(x, y));
                }
            }
            EXPECT_EQ(ink, (std::set<int>{banner_lines % 2 == 0 ? 2 : 4})) << "line " << line;
        }
    }
    EXPECT_EQ(demo::Showcase().BannerCount, 15);

    // The closing note on the text screen, the prompt right behind it; so it stays on return.
    EXPECT_EQ(screens[4].bios_mode, 3);
    EXPECT_EQ(screens[4].rows[3], test::RowText(m(), 4));
    EXPECT_EQ(m().adapter().mode.bios_mode, 3);
    EXPECT_EQ(test::RowText(m(), 1), "");
    EXPECT_EQ(test::RowText(m(), 3),
              "   Please note that these options require NO external font files.  In");
    const std::string last =
        "   fact the only requirement is an EGA/VGA monitor.  Press any key ...";
    EXPECT_EQ(test::RowText(m(), 4), last);
    EXPECT_EQ(test::CursorOf(m()), (test::Cursor{4, static_cast<int>(last.size()) + 1}));
    EXPECT_EQ(m().keyboard().waiting(), 1) << "the second key of the last press is left";
}

TEST_F(FontShowcase, CaptionTextsKeepTheirForms) {
    const std::string banner = demo::kShowcaseBanner;
    ASSERT_EQ(banner.size(), 33u);
    const size_t gap = banner.find("   .....\xFF  by ");
    ASSERT_NE(gap, std::string::npos);
    EXPECT_EQ(banner.back(), ' ');
    const std::string credit = demo::kRendererCredit;
    EXPECT_EQ(credit.substr(0, 2), "\xB0\xB1");
    EXPECT_EQ(credit.substr(credit.size() - 2), "\xB1\xB0");
    EXPECT_NE(credit.find(" \xB3 "), std::string::npos);
}

}  // namespace
