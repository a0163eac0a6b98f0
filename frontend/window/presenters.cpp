/*
 * Draws frames into a window in one of two ways and chooses between them, falling back to SDL's
 * renderer when the window surface cannot be used. The renderer path keeps the picture in a
 * texture and uploads only the damage, but redraws the whole window each time; the surface path
 * scales the damaged parts on the CPU and sends only their rectangles. Both fit the picture into
 * the whole output, or into the part a panel leaves to it, and both learn of a new window size
 * only through Invalidate.
 */
#include "frontend/window/presenters.h"

#include <SDL.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <vector>

namespace front {
namespace {

// MakePresenter falls back to the software renderer when SDL finds none for these flags, so the
// constructor still asks whether render targets are there.
constexpr Uint32 kRendererFlags =
    SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE;

view::Size FrameSize(const pc::Frame& frame) {
    return {frame.width, frame.height};
}

// Through SDL's renderer on the graphics processor, presented in step with the display.
// Sharp scaling: nearest neighbour into a texture blown up by whole factors, then bilinear
// down to the window (skipped at whole factors).
class GpuPresenter final : public Presenter {
  public:
    GpuPresenter(SDL_Window* window, SDL_Renderer* renderer, const view::Placement& placement)
        : window_(window), renderer_(renderer), placement_(placement) {
        SDL_RendererInfo info{};
        if (SDL_GetRendererInfo(renderer_, &info) == 0) {
            render_targets_ = (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
            if (info.max_texture_width > 0 && info.max_texture_height > 0) {
                // The smaller limit serves both axes; a renderer that reports none leaves the
                // default of 4096.
                max_texture_ = std::min(info.max_texture_width, info.max_texture_height);
            }
            std::snprintf(name_, sizeof name_, "renderer %s", info.name);
        }
        Invalidate();
    }
    // Textures belong to the renderer and go before it; the window stays, as this class only
    // borrows it.
    ~GpuPresenter() override {
        if (panel_ != nullptr) SDL_DestroyTexture(panel_);
        if (prescaled_ != nullptr) SDL_DestroyTexture(prescaled_);
        if (texture_ != nullptr) SDL_DestroyTexture(texture_);
        SDL_DestroyRenderer(renderer_);
    }
    GpuPresenter(const GpuPresenter&) = delete;
    GpuPresenter& operator=(const GpuPresenter&) = delete;

    view::Size output_size() const override { return output_; }
    // Each Show redraws the window from the texture, so only the output size is read again; the
    // picture needs no new upload.
    void Invalidate() override {
        if (SDL_GetRendererOutputSize(renderer_, &output_.width, &output_.height) != 0) {
            SDL_GetWindowSize(window_, &output_.width, &output_.height);
        }
    }
    const char* name() const override { return name_; }
    void Show(const pc::Frame& frame, const view::Damage& damage,
              const PanelPlacement* panel) override;

  private:
    void Upload(const pc::Frame& frame, const view::Damage& damage);
    void Draw(view::Rect screen);
    void DrawPanel(const PanelPlacement& panel);

    SDL_Window* window_;
    SDL_Renderer* renderer_;
    view::Placement placement_;
    SDL_Texture* texture_ = nullptr;    // the picture, one texel a pixel
    SDL_Texture* prescaled_ = nullptr;  // the picture blown up by whole factors
    SDL_Texture* panel_ = nullptr;
    view::Size panel_size_;
    view::Size texture_size_;
    view::Size prescaled_size_;
    view::Size output_;
    bool render_targets_ = false;
    // Set until a whole frame has gone into the current texture, whose pixels are undefined when
    // it is new.
    bool damage_all_ = true;
    int max_texture_ = 4096;
    char name_[64] = "renderer";
};

// Damage limits the upload only: the back buffer's contents are not kept after a present, so the
// window is cleared and the picture and panel are drawn again even when nothing changed.
void GpuPresenter::Show(const pc::Frame& frame, const view::Damage& damage,
                        const PanelPlacement* panel) {
    Upload(frame, damage);
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (texture_ != nullptr)
        Draw(panel != nullptr ? panel->screen : view::Rect{0, 0, output_.width, output_.height});
    if (panel != nullptr && panel->panel != nullptr) DrawPanel(*panel);
    SDL_RenderPresent(renderer_);
}

void GpuPresenter::DrawPanel(const PanelPlacement& panel) {
    const view::Size size = FrameSize(*panel.panel);
    // The texture is kept while the panel's size stays; its pixels are sent whole on each call, as
    // there is no damage to go by.
    if (panel_ == nullptr || size != panel_size_) {
        if (panel_ != nullptr) SDL_DestroyTexture(panel_);
        panel_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING,
                                   size.width, size.height);
        panel_size_ = size;
    }
    if (panel_ == nullptr || panel.panel->pixels.empty()) return;
    SDL_UpdateTexture(panel_, nullptr, panel.panel->pixels.data(),
                      size.width * static_cast<int>(sizeof(uint32_t)));
    const SDL_Rect to{panel.at.x, panel.at.y, size.width, size.height};
    SDL_RenderCopy(renderer_, panel_, nullptr, &to);
}

void GpuPresenter::Upload(const pc::Frame& frame, const view::Damage& damage) {
    const view::Size size = FrameSize(frame);
    // A failed creation leaves texture_ null, so the next frame tries again even at the same size.
    if (texture_ == nullptr || size != texture_size_) {
        if (texture_ != nullptr) SDL_DestroyTexture(texture_);
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING,
                                     size.width, size.height);
        if (texture_ != nullptr) SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
        texture_size_ = size;
        damage_all_ = true;
    }
    if (texture_ == nullptr || frame.pixels.empty() || !(damage.any || damage_all_)) return;
    const std::vector<view::Rect> rects =
        damage_all_ ? std::vector<view::Rect>{{0, 0, size.width, size.height}} : damage.Rects();
    for (const view::Rect& r : rects) {
        const SDL_Rect rect{r.x, r.y, r.width, r.height};
        // Source rows stay a full frame width apart whatever the rectangle's width: in a 720 pixel
        // wide frame a part at (8, 16) starts at pixel 16 * 720 + 8 = 11528, and the pitch is 2880
        // bytes.
        SDL_UpdateTexture(texture_, &rect,
                          frame.pixels.data() + static_cast<size_t>(r.y) * size.width + r.x,
                          size.width * static_cast<int>(sizeof(uint32_t)));
    }
    damage_all_ = false;
}

// The picture is placed as if `screen` started at the origin, then moved to where it does.
void GpuPresenter::Draw(view::Rect screen) {
    view::Rect dest = view::PictureRect({screen.width, screen.height}, texture_size_, placement_);
    dest.x += screen.x;
    dest.y += screen.y;
    const SDL_Rect to{dest.x, dest.y, dest.width, dest.height};
    view::Prescale pre = view::PrescaleFor(texture_size_, dest);
    // Keeps the blown-up texture within the renderer's limit: 4096 / 720 allows a factor of 5 at
    // most. The outer max keeps the factor at 1 even for a picture wider than the limit.
    pre.x = std::min(pre.x, std::max(1, max_texture_ / std::max(1, texture_size_.width)));
    pre.y = std::min(pre.y, std::max(1, max_texture_ / std::max(1, texture_size_.height)));
    // At factors 2 and 2, a 720x400 picture goes into a 1440x800 texture first. The target must
    // return to the window before the second copy, or the texture would be drawn onto itself.
    if (pre.smooth && render_targets_) {
        const view::Size size{texture_size_.width * pre.x, texture_size_.height * pre.y};
        if (prescaled_ == nullptr || size != prescaled_size_) {
            if (prescaled_ != nullptr) SDL_DestroyTexture(prescaled_);
            prescaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32,
                                           SDL_TEXTUREACCESS_TARGET, size.width, size.height);
            if (prescaled_ != nullptr) SDL_SetTextureScaleMode(prescaled_, SDL_ScaleModeLinear);
            prescaled_size_ = size;
        }
        if (prescaled_ != nullptr && SDL_SetRenderTarget(renderer_, prescaled_) == 0) {
            SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
            SDL_SetRenderTarget(renderer_, nullptr);
            SDL_RenderCopy(renderer_, prescaled_, nullptr, &to);
            return;
        }
    }
    // Reached at whole factors, where nearest neighbour is exact, and also when the renderer has
    // no targets or the larger texture could not be made or bound; pixels may then come out uneven
    // in size.
    SDL_RenderCopy(renderer_, texture_, nullptr, &to);
}

// Straight into the window's own pixels, for displays without a graphics processor (a virtual
// X server, a remote display): the CPU scales only what changed and hands the window system
// only those rectangles, so a blinking cursor costs a few hundred pixels a blink.
class CpuPresenter final : public Presenter {
  public:
    CpuPresenter(SDL_Window* window, const view::Placement& placement, view::CrtLook crt)
        : window_(window), placement_(placement), crt_(crt) {
        Invalidate();
    }

    bool ok() const { return surface_ != nullptr && usable_; }
    view::Size output_size() const override { return output_; }
    void Invalidate() override;
    const char* name() const override { return "window surface"; }
    void Show(const pc::Frame& frame, const view::Damage& damage,
              const PanelPlacement* panel) override;

  private:
    void DrawPanel(const PanelPlacement& panel, uint32_t* pixels, int pitch);
    // Black around the picture at `dest`, which it covers itself.
    void FillAround(view::Rect dest);

    SDL_Window* window_;
    view::Placement placement_;
    view::CrtLook crt_;
    // Owned by the window, so it is not freed here; SDL replaces it when the window's size
    // changes, and Invalidate must fetch it anew.
    SDL_Surface* surface_ = nullptr;
    const void* populated_ = nullptr;  // the surface pixels whose pages were faulted in
    bool usable_ = false;
    view::PixelLayout layout_;
    view::Size output_;
    view::Rect dest_;
    view::Scaler scaler_;
    view::Scaler panel_scaler_;  // one to one
    bool whole_ = true;
};

// Cuts the panel off at the right and bottom edges, as writes past them would leave the surface:
// at x 1000 in a 1280 wide output, a 400 wide panel shows 280 columns. A negative position draws
// nothing.
void CpuPresenter::DrawPanel(const PanelPlacement& panel, uint32_t* pixels, int pitch) {
    const pc::Frame& picture = *panel.panel;
    // Held inside the output.
    const int width = std::min(picture.width, output_.width - panel.at.x);
    const int height = std::min(picture.height, output_.height - panel.at.y);
    if (width <= 0 || height <= 0 || panel.at.x < 0 || panel.at.y < 0) return;
    panel_scaler_.Prepare(picture.width, picture.height, picture.width, picture.height);
    panel_scaler_.Draw(picture, {0, 0, width, height}, layout_,
                       pixels + static_cast<size_t>(panel.at.y) * pitch + panel.at.x, pitch);
}

// The bars above and below take the full width and the side bars only the picture's height, so
// none overlap. A picture of 800x600 at x 100 in a 1000x600 output gets two side bars 100 wide,
// and the empty ones are skipped. A panel outside the picture would be painted over, so it is
// drawn afterwards.
void CpuPresenter::FillAround(view::Rect dest) {
    const int right = dest.x + dest.width, bottom = dest.y + dest.height;
    const SDL_Rect bars[] = {{0, 0, output_.width, dest.y},
                             {0, bottom, output_.width, output_.height - bottom},
                             {0, dest.y, dest.x, dest.height},
                             {right, dest.y, output_.width - right, dest.height}};
    const Uint32 black = SDL_MapRGB(surface_->format, 0, 0, 0);
    for (const SDL_Rect& bar : bars) {
        if (bar.w > 0 && bar.h > 0) SDL_FillRect(surface_, &bar, black);
    }
}

void CpuPresenter::Invalidate() {
    surface_ = SDL_GetWindowSurface(window_);
    output_ = surface_ != nullptr ? view::Size{surface_->w, surface_->h} : view::Size{};
    if (surface_ != nullptr && surface_->pixels != populated_) {
        // A new surface is written whole at once: its pages are faulted in by one call rather
        // than one fault a page.
        populated_ = surface_->pixels;
#if defined(MADV_POPULATE_WRITE)
        const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
        // madvise wants a page-aligned start, so the address is rounded down: with 4096 byte
        // pages, 0x12345 becomes 0x12000. Its result is not looked at, since on failure the pages
        // simply fault in as they are written.
        const auto start = reinterpret_cast<uintptr_t>(surface_->pixels) & ~(page - 1);
        const auto end = reinterpret_cast<uintptr_t>(surface_->pixels) +
                         static_cast<size_t>(surface_->pitch) * static_cast<size_t>(surface_->h);
        madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
#endif
    }
    if (surface_ != nullptr) {
        const SDL_PixelFormat* format = surface_->format;
        // Show writes uint32_t pixels and divides the pitch by 4, which holds only at four bytes a
        // pixel; at other depths ok() is false and MakePresenter moves on to the renderer.
        usable_ = format->BytesPerPixel == 4;
        layout_.red_shift = format->Rshift;
        layout_.green_shift = format->Gshift;
        layout_.blue_shift = format->Bshift;
        layout_.opaque = format->Amask;
    }
    whole_ = true;
}

void CpuPresenter::Show(const pc::Frame& frame, const view::Damage& damage,
                        const PanelPlacement* panel) {
    if (surface_ == nullptr || !usable_) return;
    const view::Rect screen =
        panel != nullptr ? panel->screen : view::Rect{0, 0, output_.width, output_.height};
    view::Rect dest =
        view::PictureRect({screen.width, screen.height}, FrameSize(frame), placement_);
    dest.x += screen.x;
    dest.y += screen.y;
    // The panel changes with the pointer: everything is drawn while it shows.
    if (dest != dest_ || panel != nullptr) whole_ = true;
    dest_ = dest;
    // Sets the sizes before Affected and Draw, which are given none themselves.
    scaler_.Prepare(frame.width, frame.height, dest.width, dest.height, crt_);
    if (!whole_ && !damage.any) return;
    if (SDL_MUSTLOCK(surface_)) SDL_LockSurface(surface_);
    auto* pixels = static_cast<uint32_t*>(surface_->pixels);
    const int pitch = surface_->pitch / 4;
    uint32_t* origin = pixels + static_cast<size_t>(dest.y) * pitch + dest.x;
    std::vector<SDL_Rect> sent;
    if (whole_) {
        FillAround(dest);
        scaler_.Draw(frame, {0, 0, dest.width, dest.height}, layout_, origin, pitch);
        if (panel != nullptr && panel->panel != nullptr) DrawPanel(*panel, pixels, pitch);
    } else {
        for (const view::Rect& part : damage.Rects()) {
            // A part in frame pixels becomes the window area it touches, counted from the
            // picture's corner; SDL's rectangles count from the window's, hence the offset added
            // in `sent`.
            const view::Rect area = scaler_.Affected(part);
            if (area.width <= 0 || area.height <= 0) continue;
            scaler_.Draw(frame, area, layout_, origin, pitch);
            sent.push_back({dest.x + area.x, dest.y + area.y, area.width, area.height});
        }
    }
    if (SDL_MUSTLOCK(surface_)) SDL_UnlockSurface(surface_);
    if (whole_) {
        SDL_UpdateWindowSurface(window_);
    } else if (!sent.empty()) {
        SDL_UpdateWindowSurfaceRects(window_, sent.data(), static_cast<int>(sent.size()));
    }
    whole_ = false;
}

bool HaveGraphicsDevice() {
    std::error_code error;
    // With the error_code, a missing directory gives an empty loop and so false, rather than an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("renderD") || name.starts_with("card")) return true;
    }
    return false;
}

}  // namespace

bool WantRenderer() {
    const char* forced = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (forced != nullptr && forced[0] != '\0') return true;
    return HaveGraphicsDevice();
}

std::unique_ptr<Presenter> MakePresenter(SDL_Window* window, bool renderer,
                                         const view::Placement& placement, view::CrtLook crt) {
    if (!renderer || crt.on) {
        // Straight to the X server: SDL would otherwise go through OpenGL, on the CPU as well.
        if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0) {
            // Must be set before the presenter's constructor asks for the window surface, which is
            // when SDL reads it.
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        }
        auto cpu = std::make_unique<CpuPresenter>(window, placement, crt);
        if (cpu->ok()) return cpu;  // else a surface of another depth: the renderer converts
        // The renderer path is given no CRT look, so falling back drops it.
        if (crt.on) {
            std::fprintf(stderr, "glyphdemo: the window is not 32 bits a pixel: no CRT look\n");
        }
    }
    SDL_Renderer* sdl_renderer = SDL_CreateRenderer(window, -1, kRendererFlags);
    if (sdl_renderer == nullptr)
        sdl_renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (sdl_renderer == nullptr) {
        std::fprintf(stderr, "glyphdemo: cannot draw in the window: %s\n", SDL_GetError());
        return nullptr;
    }
    // The presenter takes over the renderer and destroys it; the window must outlive the
    // presenter.
    return std::make_unique<GpuPresenter>(window, sdl_renderer, placement);
}

}  // namespace front
