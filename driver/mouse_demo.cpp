/*
 * Demonstrates text characters used as mouse cursors. MouseDemo checks for a mouse, explains the
 * idea, draws a cross-shaped grid and loads the glyphs, then runs two polling loops that each end
 * at Escape. RunGrid picks an arrow by the quadrant the mouse is in, and RunGallery moves to the
 * next cursor at each click. Both loops work on one MouseDemoState, and WaitButtonsUp between
 * steps keeps one press from counting twice.
 */
#include "driver/mouse_demo.h"

#include "display/console.h"
#include "display/screen_image.h"
#include "display/strings.h"
#include "driver/driver.h"
#include "mouse/cursor_glyphs.h"
#include "mouse/mouse.h"

namespace demo {

namespace {

constexpr int16_t kEscape = 27;
constexpr int16_t kRed = 4, kYellow = 14, kBrightWhite = 15;

// The grid: a cross whose lines meet at row 13, column 40.
constexpr int16_t kCrossRow = 13, kCrossCol = 40;
constexpr int16_t kStatusRow = 24, kPromptRow = 25;
constexpr int16_t kUpperLeftArrow = 224, kLowerLeftArrow = 225, kUpperRightArrow = 226,
                  kLowerRightArrow = 227;
constexpr int16_t kMonogram = 235;

// The read-out: "Row=" n "  Col=" n, each number with its trailing blank, at most 16 columns.
constexpr int16_t kReadoutCol = 60;
// Two-digit numbers fill it exactly: 4 for "Row=", 3 for the row, 6 for "  Col=" and 3 for the
// column.
constexpr int kReadoutWidth = 16;

// The gallery: cursor codes cycle through 224-252.
constexpr int16_t kLastGalleryCode = 252;

// MouseDemo's variables, shared by the grid and the gallery.
struct MouseDemoState {
    // Stays 0 when no mouse is installed, so a single test for zero covers that case and a failed
    // reset.
    int16_t MouseCheck = 0;
    int16_t Buttons = 0;
    int16_t Row = 0, Col = 0;
    // Starting from 0, 0 makes the first poll count as a move unless the mouse reports that very
    // cell.
    int16_t LastRow = 0, LastCol = 0;
    int16_t CursorCode = 0;
};

// Reading takes the key out of the queue, so any key other than Escape is dropped here.
bool EscapeTyped() {
    return ReadKey() == CharString(kEscape);
}

int16_t QuadrantArrow(int16_t row, int16_t col) {
    // Cells on the lines themselves count as upper and left: row 13, column 40 gives 224, while
    // row 14, column 41 gives 227.
    const bool upper = row <= kCrossRow;
    const bool left = col <= kCrossCol;
    if (upper) return left ? kUpperLeftArrow : kUpperRightArrow;
    return left ? kLowerLeftArrow : kLowerRightArrow;
}

// Columns that PrintNumber fills: sign, digits, one blank.
int NumberWidth(int16_t value) {
    int32_t magnitude = value < 0 ? -static_cast<int32_t>(value) : value;
    int width = value < 0 ? 2 : 1;
    // Tests at the end so that 0 still counts as one digit. The results are 2 for 0, 3 for 25 and
    // 3 for -5.
    do {
        ++width;
        magnitude /= 10;
    } while (magnitude != 0);
    return width;
}

void ShowNoMouse() {
    PrintLine("");
    PrintLine("Sorry, I couldn't find or initialize the mouse.");
    PrintText(Driver().PressKeyPrompt);
    WaitKey();
}

void ShowExplanation() {
    PrintLine("  Press a key and we'll show how you can change the SHAPE of the MOUSE CURSOR.");
    PrintLine("");
    PrintLine("  The process is very simple:");
    PrintLine("   1. Just create the characters you want (using PIXLOOM or our font editor).");
    PrintLine("");
    PrintLine("   2. Load the font just like you would any other text font.  Then just:");
    PrintLine("      Call SetTextCursor (ForeGround, Background, MouseCharacter)");
    PrintLine("");
    PrintText("  Adding capabilities like this to your programs adds ONLY about 200 bytes!");
    WaitKey();
}

void ShowGridPrompt() {
    Locate(kPromptRow, 2);
    ReverseColors();
    // Fills columns 2 to 79 first, because the prompt is shorter than the bar.
    PrintText(Spaces(78));
    Locate(kPromptRow, 2, 0);
    PrintText(" Press the Left OR Right mouse buttons (or both).    Press <Escape> to Quit.");
    NormalColors();
}

void RunGrid(MouseDemoState& v) {
    while (!EscapeTyped()) {
        v.Buttons = GetMouseState(v.Row, v.Col);
        const bool moved = v.Row != v.LastRow || v.Col != v.LastCol;
        if (moved) {
            v.CursorCode = QuadrantArrow(v.Row, v.Col);
            // Each move brings back yellow on the normal background, so the button colours must be
            // set after this, further down.
            SetTextCursor(kYellow, Driver().BgColor, v.CursorCode);
        }
        if (moved || v.Buttons != 0) {
            v.LastRow = v.Row;
            v.LastCol = v.Col;
            ShowMouseInfo(v.Buttons, v.Col, v.Row);
        }
        // Runs on every poll while a button is down. After release the red stays until the next
        // move, since nothing else sets the cursor.
        if (v.Buttons != 0) SetTextCursor(kBrightWhite, kRed, v.CursorCode);
    }
    HideMouse();
    // A button still held at Escape would otherwise count as the first click in the gallery.
    WaitButtonsUp();
}

void DrawGalleryField(int16_t code) {
    Locate(9, 1);
    // 1200 characters are 15 full rows of 80, so the field covers rows 9 to 23. The loop then
    // blanks a window in it, columns 20 to 58 of rows 13 to 19.
    PrintLine(RepeatChar(1200, code));
    for (int16_t row = 13; row <= 19; ++row) {
        Locate(row, 20);
        PrintLine(RepeatChar(39, static_cast<int16_t>(32)));
    }
}

void RunGallery(MouseDemoState& v) {
    ClearScreen();
    PrintLine("");
    PrintLine("  In this part of the demo, we'll show you MANY different mouse cursors.");
    PrintLine("");
    PrintLine("  Each time you click EITHER mouse button, we'll change cursors.  There are  ");
    PrintLine("  about 27 in all (although many are Function Keys F1 - F10.  <Escape> = QUIT");

    ShowMouse();
    v.CursorCode = kFirstCursorCode;
    SetTextCursor(kYellow, Driver().BgColor, v.CursorCode);
    while (!EscapeTyped()) {
        v.Buttons = GetMouseState(v.Row, v.Col);
        if (v.Buttons == 0) continue;
        ++v.CursorCode;
        if (v.CursorCode > kLastGalleryCode) v.CursorCode = kFirstCursorCode;
        SetTextCursor(kYellow, Driver().BgColor, v.CursorCode);
        // The pointer is hidden while the cells beneath it are rewritten, and shown again
        // afterwards.
        HideMouse();
        DrawGalleryField(v.CursorCode);
        ShowMouse();
        // Without this wait, a held button would race through the codes, one per poll.
        WaitButtonsUp();
    }
    HideMouse();
}

const char* ButtonWord(int16_t buttons) {
    // Bit 0 left, bit 1 right, bit 2 middle; each word covers any of the others.
    static const char* const kWords[8] = {
        "              ", "Left          ", "Right         ", "Left & right  ",
        "Middle        ", "Left & middle ", "Right & middle", "All three     ",
    };
    // The mask keeps the index within the eight words, whatever higher bits are set.
    return kWords[buttons & 7];
}

}  // namespace

void MouseDemo() {
    MouseDemoState v;
    NormalColors();
    ClearScreen();
    ShowMouseBanner();
    Locate(16, 1);

    if (MouseInstalled() != 0) v.MouseCheck = ResetMouse();
    if (v.MouseCheck == 0) {
        ShowNoMouse();
        return;
    }
    ShowExplanation();

    DrawMouseGrid();
    ShowStatus(kStatusRow, 2, " A Mouse IS Installed.");
    // Text cells hold codes and not shapes, so loading glyphs also changes matching characters
    // already on screen. It has to come before RunGrid, which uses the arrow codes.
    LoadCursorGlyphs();
    ShowGridPrompt();

    ShowMouse();
    WaitButtonsUp();
    RunGrid(v);
    RunGallery(v);
}

void DrawMouseGrid() {
    ClearScreen();
    PrintLine("              Move the mouse cursor around the CENTER of this grid.");
    PrintLine("             Watch what happens each time the cursor crosses a line!");
    PrintLine("");
    PrintLine("             Also HOLD DOWN either mouse button, and then do the same.");

    Locate(kCrossRow, 10);
    PrintLine(RepeatChar(60, static_cast<int16_t>(196)));
    for (int16_t row = 7; row <= 21; ++row) {
        Locate(row, kCrossCol);
        PrintText("\xB3");
    }
    // Both lines have written this cell, so the centre character goes in last.
    Locate(kCrossRow, kCrossCol);
    PrintLine(CharString(kMonogram));

    ReverseColors();
    Locate(kStatusRow, 2);
    PrintText(Spaces(78));
    NormalColors();
}

// Col comes before Row here, the reverse of GetMouseState. Both are int16_t, so swapped arguments
// would still compile.
void ShowMouseInfo(const int16_t& Buttons, const int16_t& Col, const int16_t& Row) {
    ReverseColors();
    Locate(kStatusRow, 27);
    // The label takes 19 columns and the word 14, filling columns 27 to 59, right up to the
    // read-out at 60.
    PrintText("Button(s) pressed: ");
    PrintText(ButtonWord(Buttons));

    Locate(kStatusRow, kReadoutCol);
    PrintText("Row=");
    PrintNumber(Row);
    PrintText("  Col=");
    PrintNumber(Col);
    // Blank what a longer earlier read-out left behind.
    const int used = 4 + NumberWidth(Row) + 6 + NumberWidth(Col);
    if (used < kReadoutWidth) PrintText(Spaces(static_cast<int16_t>(kReadoutWidth - used)));
    NormalColors();
}

void WaitButtonsUp() {
    int16_t row = 0, col = 0;
    while (GetMouseState(row, col) != 0) {
    }
}

}  // namespace demo
