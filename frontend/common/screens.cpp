/*
 * Keeps the demonstration's screens in one table and answers questions from it: their names, the
 * keys that lead to each one, and which one is showing. A screen's position in the table is its
 * index everywhere, so FindScreen's result feeds WalkTo and is also what ScreenTracker stores. The
 * tracker goes by the text on the screen first and falls back on its remembered index and the keys
 * taken where the text can't tell.
 */
#include "frontend/common/screens.h"

#include "frontend/common/dumps.h"
#include "frontend/common/keys.h"

namespace front {
namespace {

struct ScreenWay {
    DemoScreen screen;
    std::string_view leave;  // the key that leaves it, by its script name
    std::string_view sign;   // text only this screen shows; "" for a font page
};

// clang-format off
const ScreenWay kWays[] = {
    {{"intro",    "the introduction",            false}, "Enter", "we'll demonstrate TWO things"},
    {{"mouse",    "the mouse section's explanation", false}, "Space", "SHAPE of the MOUSE CURSOR"},
    {{"grid",     "the grid the cursor crosses", true},  "Esc",   "around the CENTER of this grid"},
    {{"gallery",  "the cursor gallery",          true},  "Esc",   "MANY different mouse cursors"},
    {{"graphics", "the graphics options",        false}, "Enter", "use TEXT-MODE fonts"},
    {{"medieval", "the Medieval font page",      false}, "Enter", ""},
    {{"8x14",     "the 8x14 font page",          false}, "Enter", ""},
    {{"8x8",      "the 8x8 font page",           false}, "Enter", ""},
    {{"note",     "the note",                    false}, "Enter", "require NO external font files"},
    {{"closing",  "the closing screen",          false}, "",      "ALL fonts you just saw"},
};
// clang-format on

// Without the mouse driver the mouse section shows its message in place of the explanation.
constexpr std::string_view kNoMouseSign = "couldn't find or initialize the mouse";

}  // namespace

bool ShowsDemo(pc::AdapterProfile adapter) {
    for (const pc::AdapterProfile shown : kDemoAdapters) {
        if (shown == adapter) return true;
    }
    return false;
}

pc::AdapterProfile NextDemoAdapter(pc::AdapterProfile adapter) {
    for (size_t i = 0; i < std::size(kDemoAdapters); ++i) {
        // The remainder wraps the last adapter to the first: Mcga is at 4 of 5, and (4 + 1) % 5 is
        // 0, Vga.
        if (kDemoAdapters[i] == adapter) return kDemoAdapters[(i + 1) % std::size(kDemoAdapters)];
    }
    return kDemoAdapters[0];
}

std::string DemoAdapterNames() {
    std::string names;
    for (const pc::AdapterProfile adapter : kDemoAdapters) {
        if (!names.empty()) names += ", ";
        names += pc::AdapterProfileName(adapter);
    }
    return names;
}

const std::vector<DemoScreen>& DemoScreens() {
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const std::vector<DemoScreen> screens = [] {
        std::vector<DemoScreen> list;
        for (const ScreenWay& way : kWays) list.push_back(way.screen);
        return list;
    }();
    return screens;
}

std::optional<size_t> FindScreen(std::string_view name) {
    for (size_t i = 0; i < std::size(kWays); ++i) {
        if (kWays[i].screen.name == name) return i;
    }
    return std::nullopt;
}

std::string ScreenNames() {
    std::string names;
    for (const ScreenWay& way : kWays) {
        if (!names.empty()) names += ", ";
        names += way.screen.name;
    }
    return names;
}

// To reach "graphics" (index 4) with the mouse takes 9 steps, the first wait and four pairs of key
// and wait; without it the grid and the gallery drop out and 5 remain.
std::vector<InputStep> WalkTo(size_t index, bool mouse) {
    std::vector<InputStep> steps{InputStep{}};
    for (size_t i = 0; i < index && i < std::size(kWays); ++i) {
        if (kWays[i].screen.needs_mouse && !mouse) continue;
        InputStep key;
        key.kind = InputStep::Kind::Key;
        key.key = ScriptKey(kWays[i].leave).value_or(0);
        steps.insert(steps.end(), {key, InputStep{}});
    }
    return steps;
}

std::vector<InputStep> StartWalk(const Options& options) {
    const std::optional<size_t> screen = FindScreen(options.start_at);
    // An unknown name gives no steps at all, while "intro" gives a single wait.
    if (!screen) return {};
    return WalkTo(*screen, options.mouse);
}

std::optional<size_t> ScreenTracker::Update(const pc::MachineHandle& machine, bool key_taken) {
    const std::string text = TextDump(machine);
    std::optional<size_t> shown;
    if (text.find(kNoMouseSign) != std::string::npos) shown = FindScreen("mouse");
    // The closing screen keeps the note above it: the later screens are looked for first.
    for (size_t i = std::size(kWays); !shown && i-- > 0;) {
        const std::string_view sign = kWays[i].sign;
        // An empty sign would be found in whatever text is there, so font pages are left to the
        // reasoning below.
        if (!sign.empty() && text.find(sign) != std::string::npos) shown = i;
    }
    // Both names must stay in kWays, since the results are dereferenced unchecked.
    const size_t options = *FindScreen("graphics");
    const size_t last_page = *FindScreen("8x8");
    // With the options at 4 and the last font page at 7, a key can advance from 4, 5 or 6, and 5
    // to 7 count as being on a page. From 7 only the next screen's sign moves the tracker on.
    const bool before_page = screen_ && *screen_ >= options && *screen_ < last_page;
    const bool on_page = screen_ && *screen_ > options && *screen_ <= last_page;
    if (!shown || *shown == options) {
        if (before_page && key_taken) return screen_ = *screen_ + 1;
        // The graphics pages show no text; the options' text stays under a page not drawn.
        if (on_page || (!shown && machine.mode().graphics)) return screen_;
    }
    return screen_ = shown;
}

}  // namespace front
