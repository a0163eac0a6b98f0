// The screens of the demonstration, by the names --start-at and the page's address give them,
// with the input that walks the program there from power-on.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/common/input_script.h"
#include "frontend/common/options.h"
#include "platform/host/machine_handle.h"

namespace front {

struct DemoScreen {
    std::string_view name;
    std::string_view what;  // for --help and the manual
    bool needs_mouse;       // shown only with the mouse driver
};

// The adapters the demo runs on, in the order a live switch goes through them.
inline constexpr pc::AdapterProfile kDemoAdapters[] = {
    pc::AdapterProfile::Vga, pc::AdapterProfile::Ega, pc::AdapterProfile::VgaMono,
    pc::AdapterProfile::EgaMono, pc::AdapterProfile::Mcga};
bool ShowsDemo(pc::AdapterProfile adapter);
// The one after `adapter` (the first after one the demo does not run on).
pc::AdapterProfile NextDemoAdapter(pc::AdapterProfile adapter);
// "vga, ega, ...", for messages.
std::string DemoAdapterNames();

// In the order the program shows them.
const std::vector<DemoScreen>& DemoScreens();

// The index of the screen called `name`; nothing for none.
std::optional<size_t> FindScreen(std::string_view name);

// "intro, mouse, grid, ...", for messages.
std::string ScreenNames();

// The input that takes the program from power-on to the screen `index`, each step after the
// program waits, as a user walking there gives it: a wait, then the key that leaves each screen
// before it and a wait. Without the mouse driver, the screens that need it are not on the way.
std::vector<InputStep> WalkTo(size_t index, bool mouse);

// The walk to the screen --start-at names in `options`; none without it.
std::vector<InputStep> StartWalk(const Options& options);

// Follows which screen the program shows, told each time the program waits for input.
class ScreenTracker {
  public:
    // The screen the waiting program shows, as its text tells, `key_taken` when it has read a
    // key since the last time: a font page is the page after the graphics options or the page
    // before, once a key was taken there (on a monochrome EGA the font pages draw nothing over
    // the graphics options). Nothing while that is none of the demo's (the message of an adapter
    // the demo does not run on).
    std::optional<size_t> Update(const pc::MachineHandle& machine, bool key_taken);
    std::optional<size_t> screen() const { return screen_; }

  private:
    std::optional<size_t> screen_;
};

}  // namespace front
