// What the screen shows starts at the CRT controller's start address: the scanout, the screen
// watch and the handle read the cells there alike, also where the offsets wrap at 64 KiB.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/host/frame.h"
#include "platform/host/machine_handle.h"
#include "platform/host/scanout.h"
#include "platform/host/screen.h"
#include "platform/machine/machine.h"

namespace {

constexpr int kCells = 80 * 25;
constexpr int kCursorCell = 2 * 80 + 7;

// Every cell a code and an attribute of its own.
uint16_t Word(int cell) {
    return static_cast<uint16_t>((cell * 7 & 0xFF) | (cell * 13 & 0x7F) << 8);
}

uint16_t Offset(uint16_t start, int cell) {
    return static_cast<uint16_t>(2 * (start + cell));
}

// The text and the cursor from cell `start` on, the CRT controller shown there.
void ShowFrom(pc::Machine& machine, uint16_t start, bool by_bios) {
    for (int cell = 0; cell < kCells; ++cell) {
        machine.memory().WriteWord(0xB800, Offset(start, cell), Word(cell));
    }
    pc::Registers regs;
    if (by_bios) {  // a page of 4 KiB: its cursor, then the page itself
        const auto page = static_cast<uint8_t>(start / 0x800);
        regs.ax = 0x0200;
        regs.set_bh(page);
        regs.dx = (kCursorCell / 80) << 8 | kCursorCell % 80;
        machine.Interrupt(0x10, regs);
        regs.ax = static_cast<uint16_t>(0x0500 | page);
        machine.Interrupt(0x10, regs);
        ASSERT_EQ(machine.adapter().crtc.start_address, start);
        return;
    }
    const auto location = static_cast<uint16_t>(start + kCursorCell);
    for (const uint16_t word :
         {uint16_t(0x0C | (start & 0xFF00)), uint16_t(0x0D | start << 8),
          uint16_t(0x0E | (location & 0xFF00)), uint16_t(0x0F | location << 8)}) {
        machine.OutWord(0x3D4, word);
    }
}

TEST(ShownCellsTest, ScanoutWatchAndHandleReadFromTheStartAddress) {
    struct Case {
        const char* what;
        uint16_t start;
        bool by_bios;
    };
    const Case kCases[] = {
        {"page 1, selected by the BIOS", 0x0800, true},
        {"a start that runs past the segment's end", 0x7FF0, false},
    };
    for (const Case& c : kCases) {
        pc::Machine first;
        ShowFrom(first, 0, false);
        pc::Machine shown;
        ShowFrom(shown, c.start, c.by_bios);

        pc::Frame want, got;
        pc::Scanout(first, want);
        pc::Scanout(shown, got);
        EXPECT_TRUE(got.pixels == want.pixels) << c.what;
        const pc::MachineHandle handle(shown);
        for (int cell = 0; cell < kCells; ++cell) {
            ASSERT_EQ(handle.Cell(cell / 80, cell % 80), Word(cell)) << c.what << ", cell " << cell;
        }
        EXPECT_EQ(handle.hardware_cursor().location, kCursorCell) << c.what;

        pc::ScreenWatch watch(shown);
        shown.memory().WriteWord(0xB800, Offset(c.start, -1), 0x1F41);  // just before the start
        EXPECT_FALSE(watch.Changed().changed) << c.what;
        shown.memory().WriteWord(0xB800, Offset(c.start, 3 * 80 + 5), 0x1F41);
        shown.memory().WriteWord(0xB800, Offset(c.start, 24 * 80 + 79), 0x1F42);
        EXPECT_EQ(watch.Changed().cells, (std::vector<pc::CellRect>{{5, 3, 1, 1}, {79, 24, 1, 1}}))
            << c.what;
        shown.OutWord(0x3D4, 0x010D);  // another start
        EXPECT_TRUE(watch.Changed().whole) << c.what;
    }
}

}  // namespace
