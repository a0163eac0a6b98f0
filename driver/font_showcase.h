// The font section: three fonts, each drawn in all twelve styles on a page of the 640x350
// graphics screen, between an introduction and a closing note on the text screen.
#pragma once

#include <cstdint>

#include "display/strings.h"
#include "render/font_record.h"

namespace demo {

struct ShowcaseState {
    String FontName;
    FontRecord CurrentFont;
    int16_t BannerCount = 0;  // banner lines drawn over all pages
};
ShowcaseState& Showcase();
void ResetFontShowcase();

// The maker's line drawn five times down every page, and the renderer's credit line.
extern const char kShowcaseBanner[];
extern const char kRendererCredit[];

void FontShowcase();
// Page 1 to 3: sets FontName and CurrentFont to that page's font.
void SelectPageFont(const int16_t& Page);
// One page: DrawFontPage, then WaitKey.
void ShowFont();
// Sets the graphics mode anew and draws the page from FontName and CurrentFont.
void DrawFontPage();

}  // namespace demo
