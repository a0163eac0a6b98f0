// Putting frames into the window: through SDL's renderer where a graphics processor draws, or
// straight into the window's own pixels where the CPU would draw anyway.
#pragma once

#include <memory>

#include "frontend/session/scaler.h"
#include "frontend/session/view.h"
#include "platform/host/frame.h"

struct SDL_Window;

namespace front {

// The inspector's panel, in output pixels, and where the picture goes while it shows.
struct PanelPlacement {
    const pc::Frame* panel = nullptr;
    view::Point at;     // the panel's top left in the output
    view::Rect screen;  // the part of the output the picture is fitted into
};

class Presenter {
  public:
    virtual ~Presenter() = default;
    // The window's drawable size in pixels (more than its size on high-DPI displays).
    virtual view::Size output_size() const = 0;
    // The window changed size or was uncovered: the next Show draws everything.
    virtual void Invalidate() = 0;
    // Shows `frame`, of which `damage` differs from the frame shown before; with a panel, the
    // picture fitted into its part of the output and the panel drawn whole.
    virtual void Show(const pc::Frame& frame, const view::Damage& damage,
                      const PanelPlacement* panel = nullptr) = 0;
    // How the picture gets to the screen, for the trace and the benchmark.
    virtual const char* name() const = 0;
};

// Whether to draw through SDL's renderer, decided from what is cheap to know, without creating
// a renderer: a renderer the user chose (SDL_RENDER_DRIVER), or a graphics device to render on.
// Without one, OpenGL would rasterise on the CPU with threads of its own, which costs more per
// frame than drawing the pixels ourselves.
bool WantRenderer();

// The presenter for `window`: the window surface unless `renderer` (or the surface is not 32
// bits a pixel), else SDL's renderer; null with a message on stderr when neither works. A CRT
// look is drawn by the shared scaler, on the window surface whatever `renderer` says, so that
// the window shows the pixels the page and the captures do.
std::unique_ptr<Presenter> MakePresenter(SDL_Window* window, bool renderer,
                                         const view::Placement& placement, view::CrtLook crt = {});

}  // namespace front
