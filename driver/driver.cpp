/*
 * Drives the demo from its first screen to its last. ProgramStart puts every module back to its
 * start-up values and calls DemoMain, which checks the adapter and runs the mouse section, the
 * font showcase and the closing screen in turn. Colours and the key prompt sit in one DriverState
 * that the sections reach through Driver(), so DemoMain fills it before calling them.
 */
#include "driver/driver.h"

#include "display/adapter.h"
#include "display/console.h"
#include "display/screen_image.h"
#include "display/strings.h"
#include "driver/font_showcase.h"
#include "driver/mouse_demo.h"
#include "mouse/mouse.h"
#include "render/ega.h"
#include "render/font_capture.h"

namespace demo {

DriverState& Driver() {
    static DriverState state;
    return state;
}

void NormalColors() {
    SetColors(Driver().FgColor, Driver().BgColor);
}

void ReverseColors() {
    SetColors(Driver().BgColor, Driver().FgColor);
}

void WaitKey() {
    // Empties the keys typed ahead first, so only a key pressed after this point ends the wait.
    while (!ReadKey().empty()) {
    }
    while (ReadKey().empty()) {
    }
}

void ShowStatus(const int16_t& Row, const int16_t& Column, const String& Text) {
    ReverseColors();
    Locate(Row, Column);
    // Padding and then cutting gives exactly 50 columns, so a short text also wipes what stood
    // there: 22 characters get 28 blanks.
    PrintText(LeftPart(Text + Spaces(50), 50));
    NormalColors();
}

void DemoMain() {
    DriverState& d = Driver();
    d.FgColor = 7;
    d.BgColor = 1;
    SetScreenMode(kTextScreen);
    SetWidth(80, 25);
    ClearScreen();
    d.AdapterCode = GetAdapterType();

    // EndProgram does not return, so nothing below runs on a lesser adapter.
    if (d.AdapterCode < kEgaMono) {
        PrintLine("   Sorry, this is a demo of features only available on EGA or VGA monitor.");
        PrintLine("");
        EndProgram();
    }

    NormalColors();
    ClearScreen();
    ShowAdvancedBanner();
    Locate(17, 1);
    PrintLine(" Here are some advanced options we were unable to discuss in our Vortiq article.");
    PrintLine("");
    PrintLine("  When you press a key, we'll demonstrate TWO things:");
    PrintLine("");
    PrintLine("  1. How easy it is to change the shape of the MOUSE CURSOR (using text fonts).");
    PrintLine("");
    PrintText("  2. How you can use TEXT FONTS in graphics mode.");
    WaitKey();

    // Must be set before the sections run, because both of them print it.
    d.PressKeyPrompt = "Press any key ...";

    // The two sections run here, in this order: the mouse section, then the font showcase.
    MouseDemo();
    FontShowcase();

    ShowClosing();
}

void ShowClosing() {
    NormalColors();
    PrintLine("");
    PrintLine("");
    PrintLine("");
    PrintLine("   ALL fonts you just saw are the SAME FONTS you can use in TEXT MODE!");
    PrintLine("   And the MOUSE CURSORS were simply normal characters we re-designed.");
    PrintLine("");
    PrintLine("");
    PrintLine("");
    PrintLine("   Credits : : :");
    PrintLine("");
    PrintLine("");
    PrintLine("   glyphdemo - text-mode cursors and text fonts in graphics mode");
    PrintLine("");
    PrintLine("   Banners, cursor glyphs and the Medieval font are linked into the program.");
    PrintLine("   Every mouse cursor is an ordinary character with new dots loaded.");
    PrintLine("   Graphic text is drawn from fonts held as strings, row by row.");
    PrintLine("   Written for the glyphdemo project, to read, run and learn from.");
    PrintLine("");
    PrintLine("");
    EndProgram();
}

void ResetProgramState() {
    // Assigns into the existing object, so references handed out by Driver() stay valid.
    Driver() = DriverState{};
    ResetConsole();
    ResetAdapterType();
    ResetStrings();
    ResetMouseModule();
    ResetFontCapture();
    ResetEga();
    ResetFontShowcase();
}

void ProgramStart() {
    ResetProgramState();
    DemoMain();
}

}  // namespace demo
