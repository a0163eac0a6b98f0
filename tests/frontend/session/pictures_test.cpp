// The damage the blink pictures give: everything that differs from the picture shown before lies
// in a part, and a cell changed more than once before it is shown is drawn once.
#include "frontend/session/pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/host/screen.h"
#include "platform/seam/seam.h"
#include "tests/support/interrupt_helpers.h"
#include "tests/support/machine_fixture.h"

namespace {

using front::view::Damage;
using front::view::Rect;

struct Cell {
    int row;
    int column;
};

class PhasePicturesTest : public test::MachineTest {
  protected:
    // The first picture, shown whole.
    void ShowFirst() {
        watch_.emplace(m());
        pictures_ = front::PhasePictures{};
        pictures_.ScreenChanged({true, true, {}}, m().adapter().mode.geometry);
        Damage damage;
        shown_ = pictures_.Next(m(), pc::BlinkPhase{}, &damage);
    }
    // The program writes `cells`, each one a poll of its own, as moves taken in one burst are.
    void Write(const std::vector<Cell>& cells, uint8_t code) {
        for (const Cell& cell : cells) {
            pc::PokeByte(0xB800, static_cast<uint16_t>((cell.row * 80 + cell.column) * 2), code);
            TakeChange();
        }
    }
    void TakeChange() { pictures_.ScreenChanged(watch_->Changed(), m().adapter().mode.geometry); }
    // The next picture's damage, checked against what really differs from the picture shown.
    Damage ShowNext(pc::BlinkPhase phase = {}) {
        Damage damage;
        const pc::Frame next = pictures_.Next(m(), phase, &damage);
        EXPECT_EQ(next.width, shown_.width);
        const std::vector<Rect> parts = damage.Rects();
        for (int y = 0; y < next.height; ++y) {
            for (int x = 0; x < next.width; ++x) {
                const size_t at = static_cast<size_t>(y) * next.width + x;
                if (next.pixels[at] == shown_.pixels[at]) continue;
                bool covered = false;
                for (const Rect& r : parts) {
                    covered |= x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
                }
                EXPECT_TRUE(covered) << "pixel " << x << "," << y << " changed outside the damage";
                if (!covered) return damage;
            }
        }
        shown_ = next;
        return damage;
    }

    std::optional<pc::ScreenWatch> watch_;
    front::PhasePictures pictures_;
    pc::Frame shown_;
};

int Overlap(const Rect& a, const Rect& b) {
    const int w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    const int h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return w > 0 && h > 0 ? w * h : 0;
}

TEST_F(PhasePicturesTest, ChangesShownTogetherAreDrawnOnce) {
    struct Case {
        const char* what;
        std::vector<Cell> cells;
        std::vector<Rect> parts;
    };
    const Case cases[] = {
        {"one cell", {{3, 5}}, {{45, 48, 9, 16}}},
        {"the same cell twice", {{3, 5}, {3, 5}}, {{45, 48, 9, 16}}},
        {"a cell and the next", {{3, 5}, {3, 6}}, {{45, 48, 18, 16}}},
        {"a cell and the one below", {{3, 5}, {4, 5}}, {{45, 48, 9, 32}}},
        {"far apart", {{3, 5}, {20, 70}}, {{45, 48, 9, 16}, {630, 320, 9, 16}}},
        {"a diagonal step", {{3, 5}, {4, 6}}, {{45, 48, 9, 16}, {54, 64, 9, 16}}},
    };
    uint8_t code = 'A';
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Use(pc::Machine::Options{});
        ShowFirst();
        Write(c.cells, code);
        Write(c.cells, static_cast<uint8_t>(code + 1));  // changed again before it is shown
        code = static_cast<uint8_t>(code + 2);
        const Damage damage = ShowNext();
        EXPECT_EQ(damage.Rects(), c.parts);
    }
}

// A screen rewritten in more places than are worth drawing apart is drawn as a band for each
// row of changes, from its first changed cell to its last, not as their bounding rectangle.
TEST_F(PhasePicturesTest, ManyChangesAreDrawnAsABandARow) {
    ShowFirst();
    std::vector<Cell> cells;
    std::vector<Rect> bands;
    for (int i = 0; i < 10; ++i) {
        cells.push_back({2 * i, 5 + i});
        cells.push_back({2 * i, 70 - i});
        bands.push_back({(5 + i) * 9, 2 * i * 16, (66 - 2 * i) * 9, 16});
    }
    Write(cells, 'x');
    EXPECT_EQ(ShowNext().Rects(), bands);
}

// Cells changed in a burst, then the blink turning: still all covered, and no pixel drawn twice.
TEST_F(PhasePicturesTest, ABurstOfChangesAndTheBlinkAreCoveredWithoutOverlap) {
    ShowFirst();
    std::vector<Cell> path;
    for (int step = 0; step < 6; ++step) path.push_back({10, 20 + step});
    Write(path, 'x');
    Write({{24, 79}}, '7');
    const Damage damage = ShowNext(pc::BlinkPhase{false, true});  // the cursor turned dark
    const std::vector<Rect> parts = damage.Rects();
    for (size_t i = 0; i < parts.size(); ++i) {
        for (size_t j = i + 1; j < parts.size(); ++j) {
            EXPECT_EQ(Overlap(parts[i], parts[j]), 0) << i << " and " << j;
        }
    }
    Write(path, ' ');
    ShowNext(pc::BlinkPhase{true, true});
}

// Where two blink phases differ is found once and then looked at again only where the screen
// changed: the text cursor moved between the turns of its blink still shows and hides where it
// went, and blinking text written meanwhile blinks.
TEST_F(PhasePicturesTest, TheBlinkFollowsWhatChangedBetweenItsTurns) {
    constexpr pc::BlinkPhase kLit{true, true}, kDark{false, true}, kHidden{true, false};
    ShowFirst();
    ShowNext(kDark);
    ShowNext(kLit);
    test::Raise(0x10, 0x0200, 0, 0, 0x0507);  // the cursor to row 5, column 7
    TakeChange();
    ShowNext(kDark);
    EXPECT_TRUE(ShowNext(kLit).any) << "the cursor lights where it went";
    pc::PokeByte(0xB800, (12 * 80 + 40) * 2, 'B');
    pc::PokeByte(0xB800, (12 * 80 + 40) * 2 + 1, 0x87);  // blinking grey on black
    TakeChange();
    ShowNext(kLit);
    const Damage hidden = ShowNext(kHidden);
    EXPECT_TRUE(hidden.any) << "the blinking character went";
    ShowNext(kLit);
}

// A blink turn changes the picture only where something blinks: not while the cursor is hidden
// and no text blinks, the cursor's turns once it shows, the attribute's once blinking text is
// written; found for what the screen shows now, whatever was shown last.
TEST_F(PhasePicturesTest, PhasesDifferWhereSomethingBlinks) {
    constexpr pc::BlinkPhase kLit{true, true}, kDark{false, true}, kHidden{true, false};
    constexpr pc::BlinkPhase kDarkHidden{false, false};
    ShowFirst();
    test::Raise(0x10, 0x0100, 0, 0x2000);  // the cursor off
    TakeChange();
    for (const pc::BlinkPhase other : {kDark, kHidden, kDarkHidden}) {
        EXPECT_FALSE(pictures_.Differ(m(), kLit, other));
    }
    test::Raise(0x10, 0x0100, 0, 0x0607);  // the cursor on, lines 6 and 7
    TakeChange();
    EXPECT_TRUE(pictures_.Differ(m(), kLit, kDark));
    EXPECT_TRUE(pictures_.Differ(m(), kDarkHidden, kHidden));
    EXPECT_FALSE(pictures_.Differ(m(), kLit, kHidden));
    pc::PokeByte(0xB800, (12 * 80 + 40) * 2, 'B');
    pc::PokeByte(0xB800, (12 * 80 + 40) * 2 + 1, 0x87);  // blinking grey on black
    TakeChange();
    EXPECT_TRUE(pictures_.Differ(m(), kLit, kHidden));
    EXPECT_FALSE(pictures_.Differ(m(), kLit, kLit));
    ShowNext(kDark);  // what was shown does not count
    EXPECT_TRUE(pictures_.Differ(m(), kLit, kHidden));
}

}  // namespace
