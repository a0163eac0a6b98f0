// A small program for the emulated PC, written with the demo's own routines: it sets the text
// mode, loads one glyph (a key) into the character generator over code 1, makes it the mouse
// cursor, and waits for Escape. The host around it stands in for a user: it moves the mouse to
// row 12, column 40 and presses Escape; then the cell under the mouse is printed as it is drawn.
#include <cstdint>
#include <cstdio>

#include "display/console.h"
#include "display/strings.h"
#include "driver/driver.h"
#include "mouse/char_set.h"
#include "mouse/mouse.h"
#include "platform/host/host.h"
#include "platform/host/program.h"
#include "platform/host/scanout.h"
#include "platform/machine/machine.h"

namespace {

constexpr int16_t kCode = 1;
// 8 pixels wide, 16 scan lines, bit 7 leftmost.
constexpr uint8_t kKeyGlyph[16] = {0x00, 0x38, 0x44, 0x44, 0x44, 0x38, 0x10, 0x10,
                                   0x10, 0x1C, 0x10, 0x1C, 0x10, 0x10, 0x00, 0x00};

void Program() {
    demo::ResetProgramState();
    demo::SetScreenMode(demo::kTextScreen);
    const uint16_t segment = demo::DataSegment();
    const uint16_t offset = demo::LinkedTableOffset(kKeyGlyph, sizeof kKeyGlyph);
    demo::LoadCharSet(segment, offset, 1, kCode, 16, 0);
    if (demo::ResetMouse() == 0) return;
    demo::SetTextCursor(14, 1, kCode);  // yellow on blue
    demo::ShowMouse();
    while (demo::ReadKey() != demo::CharString(27)) {
    }
}

// The user: moves the mouse once the program has polled a while, then presses Escape. A program
// that is still polling long after that is stopped.
class User : public pc::Host {
  public:
    void Poll(pc::Machine& machine) override {
        ++polls_;
        if (polls_ == 100) machine.mouse().MoveTo(machine, (40 - 1) * 8, (12 - 1) * 8);
        if (polls_ == 200) machine.keyboard().Push(0x011B);  // Escape: scan code 01h, ASCII 1Bh
        if (polls_ == 100000) machine.Stop();
    }

  private:
    int polls_ = 0;
};

}  // namespace

int main() {
    pc::Machine machine;
    User user;
    machine.SetHost(&user);
    const pc::ProgramOutcome outcome = pc::RunProgram(machine, Program);

    pc::Frame frame;
    pc::Scanout(machine, frame);
    const int cell_width = frame.width / 80, cell_height = frame.height / 25;
    const uint32_t yellow = pc::PaletteColour(14);
    for (int y = 0; y < cell_height; ++y) {
        for (int x = 0; x < 8; ++x) {
            const int pixel = (11 * cell_height + y) * frame.width + 39 * cell_width + x;
            std::putchar(frame.pixels[static_cast<size_t>(pixel)] == yellow ? '#' : '.');
        }
        std::putchar('\n');
    }
    if (outcome.stopped) {
        std::puts("stopped: the program did not end at Escape");
        return 1;
    }
    std::printf("exit code %d\n", outcome.exit_code.value_or(-1));
    return outcome.exit_code.value_or(1);
}
