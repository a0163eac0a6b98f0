// The emulated mouse kept under the host pointer, and the pointer put back on the program's
// cursor when the picture moves under it (the window's full screen and resizes).
#include "frontend/session/pointer_follower.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include "platform/host/machine_handle.h"

namespace {

using front::view::PointerFollower;
using front::view::Rect;
using front::view::Size;

constexpr Size kExtent{640, 200};           // the driver's range in text mode
constexpr Rect kWindowed{0, 0, 1280, 400};  // two output pixels a driver unit each way
constexpr Rect kFullScreen{160, 100, 1920, 600};

std::pair<int, int> DriverAt(const pc::MachineHandle& machine) {
    return {machine.mouse().x, machine.mouse().y};
}

TEST(PointerFollowerTest, DriverGoesUnderThePointerOnlyWhenSomethingChanged) {
    pc::MachineHandle machine(pc::MachineSettings{});
    PointerFollower follower;
    EXPECT_EQ(follower.Follow(machine, kWindowed, kExtent, std::make_pair(101.0, 51.0)),
              std::nullopt);
    EXPECT_EQ(DriverAt(machine), std::make_pair(50, 25));

    // A pointer position without PointerMoved is not news.
    follower.Follow(machine, kWindowed, kExtent, std::make_pair(401.0, 201.0));
    EXPECT_EQ(DriverAt(machine), std::make_pair(50, 25));
    follower.PointerMoved();
    follower.Follow(machine, kWindowed, kExtent, std::make_pair(401.0, 201.0));
    EXPECT_EQ(DriverAt(machine), std::make_pair(200, 100));

    // The program put the driver elsewhere (a reset centres it): back under the pointer.
    machine.MoveMouse(320, 100);
    follower.Follow(machine, kWindowed, kExtent, std::make_pair(401.0, 201.0));
    EXPECT_EQ(DriverAt(machine), std::make_pair(200, 100));

    // The picture moved under a pointer that stayed: the driver follows the picture.
    follower.Follow(machine, kFullScreen, kExtent, std::make_pair(401.0, 201.0));
    EXPECT_EQ(DriverAt(machine), std::make_pair(80, 33));

    // A pointer away from the output leaves the driver where it is.
    follower.PointerMoved();
    follower.Follow(machine, kWindowed, kExtent, std::nullopt);
    EXPECT_EQ(DriverAt(machine), std::make_pair(80, 33));
}

TEST(PointerFollowerTest, KeepCellPutsThePointerOnTheCursorOnce) {
    pc::MachineHandle machine(pc::MachineSettings{});
    PointerFollower follower;
    follower.Follow(machine, kWindowed, kExtent, std::make_pair(401.0, 201.0));
    ASSERT_EQ(DriverAt(machine), std::make_pair(200, 100));

    follower.KeepCell();
    const auto place = follower.Follow(machine, kFullScreen, kExtent, std::make_pair(401.0, 201.0));
    ASSERT_TRUE(place.has_value());
    EXPECT_DOUBLE_EQ(place->first, 160 + 200.5 * 3);
    EXPECT_DOUBLE_EQ(place->second, 100 + 100.5 * 3);
    EXPECT_EQ(DriverAt(machine), std::make_pair(200, 100));
    // Motion queued from before the move is old news, and the cell is kept only once.
    EXPECT_EQ(follower.Follow(machine, kFullScreen, kExtent, std::make_pair(401.0, 201.0)),
              std::nullopt);
    EXPECT_EQ(DriverAt(machine), std::make_pair(200, 100));
}

TEST(PointerFollowerTest, KeepCellGivesWayWhenTheModeChangedOrThePointerIsAway) {
    struct Case {
        const char* name;
        Size extent;
        std::optional<std::pair<double, double>> pointer;
        std::pair<int, int> driver;
    };
    const Case cases[] = {
        {"another mode: the driver follows the pointer",
         {320, 200},
         std::make_pair(961.0, 601.0),
         {133, 167}},
        {"pointer away: nothing to place", kExtent, std::nullopt, {200, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pc::MachineHandle machine(pc::MachineSettings{});
        PointerFollower follower;
        follower.Follow(machine, kWindowed, kExtent, std::make_pair(401.0, 201.0));
        follower.KeepCell();
        follower.PointerMoved();
        EXPECT_EQ(follower.Follow(machine, kFullScreen, c.extent, c.pointer), std::nullopt);
        EXPECT_EQ(DriverAt(machine), c.driver);
    }
}

}  // namespace
