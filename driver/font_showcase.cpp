/*
 * Shows three fonts on the graphics screen, one page each, between two text screens. For each page
 * SelectPageFont stores a font in the shared showcase state, and DrawFontPage then draws the
 * banner lines, the captions and the key prompt from it. The drawing code takes the font from that
 * state and not as an argument, so selecting must come before drawing.
 */
#include "driver/font_showcase.h"

#include "display/console.h"
#include "display/screen_image.h"
#include "driver/driver.h"
#include "render/font_capture.h"
#include "render/medieval_font.h"
#include "render/side_write.h"

namespace demo {

namespace {

ShowcaseState showcase;

struct Caption {
    const char* text;
    int16_t x, y, color, style;
};

// Each style's caption drawn in that style, then the four credit lines in the middle.
// clang-format off
const Caption kCaptions[] = {
    {"Normal",                    10,   0, 3, kNormal},
    {"\xB0\xB1Side Writing\xB1\xB0", 0, 160, 1, kSideUp},
    {"Italic Side Writing",       20, 170, 2, kItalicSideUp},
    {"Vertical  Writing",         48,  20, 3, kVertical},
    {"Side Writing",              68,  20, 1, kSideDown},
    {"Italic Side Writing",       93,  20, 2, kItalicSideDown},
    {"Big Side Writing",         103, 200, 3, kBigSideUp},
    {"Big Italic Side Writing",  130, 200, 1, kBigItalicSideUp},
    {"Big  Vertical  Writing",   165,  15, 2, kBigVertical},
    {"Normal Italic",             80,   0, 1, kNormalItalic},
    {"Big ",                     200,   0, 2, kBig},
    {"Big Italic",               253,   0, 3, kBigItalic},
    {"This graphics DEMO",       252,  55, 5, kNormalItalic},
    {"was done",                 280,  70, 2, kNormal},
    {"--> using <--",            264,  86, 3, kBig},
    {kRendererCredit,            210, 110, 4, kBigItalic},
};
// clang-format on

// Pages 2 and 3: a ROM font of `Height` rows, all 256 glyphs, captured from the video BIOS.
void SelectRomFont(const String& Name, const int16_t& Height) {
    FontRecord& font = showcase.CurrentFont;
    showcase.FontName = Name;
    font.Height = Height;
    // Starting at code 0 with 256 glyphs covers every one-byte character, including the codes
    // above 127 in the captions.
    font.FirstCode = 0;
    font.GlyphCount = 256;
    font.GlyphBytes = GetRomFont(Height);
}

void DrawText(const String& text, int16_t x, int16_t y, int16_t color, int16_t style) {
    const FontRecord& font = showcase.CurrentFont;
    SideWrite(text, x, y, color, style, font.Height, font.GlyphBytes, font.FirstCode,
              font.GlyphCount);
}

}  // namespace

// 33 characters: name, three blanks, five full stops, 255, two blanks, "by", maker, a blank.
const char kShowcaseBanner[] = "glyphdemo   .....\xFF  by its maker ";
// A hex escape swallows all hex digits that follow it. The S after B1 and the blank after B3 end
// theirs; a letter from A to F there would change the character.
const char kRendererCredit[] = "\xB0\xB1SideWrite \xB3 glyphdemo team\xB1\xB0";

ShowcaseState& Showcase() {
    return showcase;
}

void ResetFontShowcase() {
    showcase = ShowcaseState{};
}

void FontShowcase() {
    // Also sets BannerCount to zero, so the banner colours start the same way on each run.
    ResetFontShowcase();

    ClearScreen();
    ShowGraphicsBanner();
    Locate(15, 1);
    PrintLine("   When you press a key, we'll demonstrate how you can use TEXT-MODE fonts");
    PrintLine("   in GRAPHICS modes as well.  And in graphics modes, you have MANY options:");
    PrintLine("");
    PrintLine("     * In this case, we'll load a font, then display it in many ways.");
    PrintLine("");
    PrintLine("     * We could also use many different fonts on the same display.");
    PrintLine("");
    PrintLine("     * Or we could do both.");
    PrintLine("");
    PrintLine("   The fonts we're about to display were converted to ASM files by GLYFORGE.");
    PrintText("   Once LINKed to our programs, we locate them in memory, then display them.");
    WaitKey();

    for (int16_t page = 1; page <= 3; ++page) {
        // Needed before every ShowFont, since drawing a page alters FontName.
        SelectPageFont(page);
        ShowFont();
    }

    // The last page leaves the graphics screen set, so text mode has to return before the closing
    // note.
    SetScreenMode(kTextScreen);
    ClearScreen();
    PrintLine("");
    PrintLine("");
    PrintLine("   Please note that these options require NO external font files.  In");
    PrintText("   fact the only requirement is an EGA/VGA monitor.  ");
    PrintText(Driver().PressKeyPrompt);
    WaitKey();
}

void SelectPageFont(const int16_t& Page) {
    FontRecord& font = showcase.CurrentFont;
    switch (Page) {
        case 1: {
            showcase.FontName = "Medieval";
            font.Height = MedievalHeight();
            font.FirstCode = MedievalFirst();
            font.GlyphCount = MedievalCount();
            // One byte per glyph row: 256 glyphs of 14 rows would take 3584 bytes. The product is
            // kept in an int16_t, so it must not pass 32767.
            const int16_t size = static_cast<int16_t>(font.GlyphCount * font.Height);
            // The string gets its full length first, because BlockCopy writes straight to its
            // address and cannot make it grow. StringAddress is asked for only after this
            // assignment, which may move the text.
            font.GlyphBytes = RepeatChar(size, 0);
            BlockCopy(MedievalSegment(), MedievalOffset(), DataSegment(),
                      StringAddress(font.GlyphBytes), static_cast<uint16_t>(size), 0);
            break;
        }
        case 2:
            SelectRomFont("Default 8x14", 14);
            break;
        case 3:
            SelectRomFont("Default 8x8", 8);
            break;
        // Any other page number keeps the font already selected.
        default:
            break;
    }
}

void ShowFont() {
    DrawFontPage();
    WaitKey();
}

void DrawFontPage() {
    SetScreenMode(kGraphicsScreen);  // every page starts on a blank screen
    // Changes the stored name in place: "Medieval" becomes "Font: Medieval ...". A second call
    // without a new SelectPageFont would wrap the name twice.
    showcase.FontName = "Font: " + showcase.FontName + " ...";
    DrawText(showcase.FontName, 400, 0, 7, kNormal);

    // Runs for y = 200, 225, 250, 275 and 300; the next value, 325, ends the loop.
    for (int16_t y = 200; y <= 320; y = static_cast<int16_t>(y + 25)) {
        ++showcase.BannerCount;
        // The count carries on over the pages, and five lines a page is odd, so the pattern flips.
        // Page 1 has counts 1 to 5 and colours 4, 2, 4, 2, 4; page 2 begins at count 6 with colour
        // 2.
        const int16_t color = showcase.BannerCount % 2 == 0 ? 2 : 4;
        DrawText(kShowcaseBanner, 350, y, color, kBig);
    }

    for (const Caption& caption : kCaptions) {
        DrawText(caption.text, caption.x, caption.y, caption.color, caption.style);
    }

    // Drawn last, so the prompt appears once the page is complete.
    DrawText(Driver().PressKeyPrompt, 0, 310, 7, kNormal);
}

}  // namespace demo
