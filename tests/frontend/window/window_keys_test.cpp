// The keys the window keeps: each with its modifiers exactly, Shift only where it is part of
// the key; their look-alikes go to the program.
#include <gtest/gtest.h>

#if GLYPHDEMO_HAVE_WINDOW
#include "frontend/window/window_keys.h"

namespace {

using front::WindowKey;
using front::WindowKeyFor;

// One table states the rule: each row gives WindowKeyFor a scancode and a modifier mask and names
// the exact WindowKey expected, so the rows that expect None hold the rule as much as the rest.
TEST(WindowKeys, EachKeyWithItsModifiers) {
    struct Case {
        SDL_Scancode scancode;
        uint16_t modifiers;
        WindowKey key;
    };
    // SDL has one bit for each side of a modifier, and KMOD_SHIFT is both Shift bits at once, so
    // the rows mix left, right and both. A lookup that compared the whole mask with one bit would
    // fail here. F5 shows how close neighbours are: Ctrl gives Screenshot, right Shift alone
    // ShownScreenshot, Ctrl and Shift Record, Alt alone None.
    const Case cases[] = {
        {SDL_SCANCODE_F9, KMOD_LCTRL, WindowKey::Quit},
        {SDL_SCANCODE_F9, KMOD_RCTRL | KMOD_SHIFT, WindowKey::Quit},
        {SDL_SCANCODE_F9, KMOD_NONE, WindowKey::None},  // the program's F9
        {SDL_SCANCODE_F9, KMOD_LCTRL | KMOD_LALT, WindowKey::None},
        {SDL_SCANCODE_RETURN, KMOD_LALT, WindowKey::Fullscreen},
        {SDL_SCANCODE_KP_ENTER, KMOD_RALT, WindowKey::Fullscreen},
        {SDL_SCANCODE_RETURN, KMOD_NONE, WindowKey::None},
        {SDL_SCANCODE_SPACE, KMOD_LALT, WindowKey::None},
        {SDL_SCANCODE_F5, KMOD_LCTRL, WindowKey::Screenshot},
        {SDL_SCANCODE_F5, KMOD_RCTRL | KMOD_LSHIFT, WindowKey::Record},  // where Ctrl+Alt+F5 is
                                                                         // the console's
        {SDL_SCANCODE_F5, KMOD_LCTRL | KMOD_LALT, WindowKey::Record},
        {SDL_SCANCODE_F5, KMOD_RCTRL | KMOD_RALT | KMOD_SHIFT, WindowKey::Record},
        {SDL_SCANCODE_F5, KMOD_NONE, WindowKey::None},
        {SDL_SCANCODE_F5, KMOD_LALT, WindowKey::None},
        {SDL_SCANCODE_F5, KMOD_RSHIFT, WindowKey::ShownScreenshot},
        {SDL_SCANCODE_F5, KMOD_LSHIFT | KMOD_LALT, WindowKey::None},
        {SDL_SCANCODE_F7, KMOD_LCTRL, WindowKey::Record},
        {SDL_SCANCODE_F7, KMOD_LCTRL | KMOD_LSHIFT, WindowKey::None},
        {SDL_SCANCODE_F7, KMOD_NONE, WindowKey::None},  // the program's F7
        {SDL_SCANCODE_F6, KMOD_LCTRL, WindowKey::None},
        {SDL_SCANCODE_PAUSE, KMOD_LALT, WindowKey::Pause},
        {SDL_SCANCODE_PAUSE, KMOD_NONE, WindowKey::None},
        {SDL_SCANCODE_PAUSE, KMOD_MODE, WindowKey::None},  // AltGr is not Alt
        {SDL_SCANCODE_F12, KMOD_LCTRL, WindowKey::Inspector},
        {SDL_SCANCODE_F12, KMOD_RCTRL | KMOD_LSHIFT, WindowKey::ExportGlyphs},
        {SDL_SCANCODE_F12, KMOD_NONE, WindowKey::None},
        {SDL_SCANCODE_F12, KMOD_LCTRL | KMOD_LALT, WindowKey::None},
    };
    // EXPECT lets the later rows run after one fails. The rows have no names, so the message
    // prints both inputs in decimal: KMOD_LCTRL | KMOD_LALT, 0x0040 | 0x0100, shows as 320.
    for (const Case& c : cases) {
        EXPECT_EQ(WindowKeyFor(c.scancode, c.modifiers), c.key)
            << "scancode " << static_cast<int>(c.scancode) << " modifiers " << c.modifiers;
    }
}

}  // namespace

#endif  // GLYPHDEMO_HAVE_WINDOW
