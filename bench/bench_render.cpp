// The demo's drawing: one whole font page per font, SideWrite per style in ink pixels, and the
// console's way through the video BIOS (text printed a character at a time, the text screen set
// up as the program's start does it).
#include <benchmark/benchmark.h>

#include <bitset>
#include <string>

#include "display/adapter.h"
#include "display/console.h"
#include "driver/driver.h"
#include "driver/font_showcase.h"
#include "platform/machine/machine.h"
#include "platform/seam/seam.h"
#include "render/side_write.h"

namespace {

// A machine in use with the program's start-up state and the prompt the sections show.
struct Program {
    pc::Machine machine;
    Program() {
        pc::UseMachine(&machine);
        demo::ResetProgramState();
        demo::Driver().PressKeyPrompt = "Press any key ...";
    }
    ~Program() { pc::UseMachine(nullptr); }
};

// From the mode set to the prompt, without the key wait.
void BM_FontPage(benchmark::State& state) {
    Program program;
    const auto page = static_cast<int16_t>(state.range(0));
    demo::SelectPageFont(page);
    const demo::String name = demo::Showcase().FontName;
    for (auto _ : state) {
        demo::Showcase().FontName = name;  // the page prefixes it each time
        demo::DrawFontPage();
        benchmark::ClobberMemory();
    }
    state.SetLabel(name);
}
BENCHMARK(BM_FontPage)->DenseRange(1, 3)->Unit(benchmark::kMillisecond);

bool Doubled(int16_t style) {
    return style == demo::kBigSideUp || style == demo::kBigItalicSideUp ||
           style == demo::kBigVertical || style == demo::kBig || style == demo::kBigItalic;
}

// The Medieval font's "Italic Side Writing", placed so that every style stays on the screen.
void BM_SideWrite(benchmark::State& state) {
    Program program;
    const auto style = static_cast<int16_t>(state.range(0));
    demo::SelectPageFont(1);
    const demo::FontRecord& font = demo::Showcase().CurrentFont;
    demo::SetScreenMode(9);
    const demo::String text = "Italic Side Writing";
    int16_t x = 100, y = 100;
    switch (style) {
        case demo::kSideUp:
        case demo::kItalicSideUp:
        case demo::kBigSideUp:
        case demo::kBigItalicSideUp:
            y = 300;
            break;
        case demo::kVertical:
        case demo::kSideDown:
        case demo::kItalicSideDown:
        case demo::kBigVertical:
            y = 20;
            break;
        default:
            break;
    }
    // Ink pixels of one call: the set bits of the drawn glyphs, twice for the doubled styles.
    int64_t ink = 0;
    for (unsigned char code : text) {
        if (code < font.FirstCode || code >= font.FirstCode + font.GlyphCount) continue;
        const size_t start = static_cast<size_t>(code - font.FirstCode) * font.Height;
        for (int r = 0; r < font.Height; ++r) {
            ink += static_cast<int64_t>(
                std::bitset<8>(static_cast<unsigned char>(font.GlyphBytes[start + r])).count());
        }
    }
    if (Doubled(style)) ink *= 2;
    for (auto _ : state) {
        demo::SideWrite(text, x, y, 15, style, font.Height, font.GlyphBytes, font.FirstCode,
                        font.GlyphCount);
        benchmark::ClobberMemory();
    }
    state.counters["ink_pixels"] =
        benchmark::Counter(static_cast<double>(ink), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SideWrite)->DenseRange(1, 12);

// A full screen of text and one line more, so the last line feed scrolls.
void BM_PrintScreen(benchmark::State& state) {
    Program program;
    const demo::String line(79, 'x');
    for (auto _ : state) {
        demo::ClearScreen();
        for (int row = 0; row < 26; ++row) demo::PrintLine(line);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 26 * 81);
}
BENCHMARK(BM_PrintScreen)->Unit(benchmark::kMicrosecond);

// The start of DemoMain up to the adapter check: two mode sets, the clear and the detection.
void BM_TextScreenSetup(benchmark::State& state) {
    Program program;
    for (auto _ : state) {
        demo::ResetAdapterType();
        demo::SetScreenMode(demo::kTextScreen);
        demo::SetWidth(80, 25);
        demo::ClearScreen();
        benchmark::DoNotOptimize(demo::GetAdapterType());
    }
}
BENCHMARK(BM_TextScreenSetup)->Unit(benchmark::kMicrosecond);

}  // namespace
