#include "frontend/window/pictures.h"

#include <algorithm>
#include <utility>

namespace front {
namespace {

view::Rect Union(const view::Rect& a, const view::Rect& b) {
    const int left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    const int right = std::max(a.x + a.width, b.x + b.width);
    const int bottom = std::max(a.y + a.height, b.y + b.height);
    return {left, top, right - left, bottom - top};
}

void Add(view::Damage& damage, const view::Rect& rect) {
    if (rect.width <= 0 || rect.height <= 0) return;
    damage.rect = damage.any ? Union(damage.rect, rect) : rect;
    damage.any = true;
}

}  // namespace

void PhasePictures::ScreenChanged(const pc::ScreenChange& change,
                                  const pc::ScreenGeometry& geometry) {
    if (shown_ >= 0) {
        std::swap(older_, pictures_[shown_].frame);
        older_phase_ = shown_;
        changed_ = {};
    }
    shown_ = -1;
    for (Picture& picture : pictures_) picture.valid = false;
    damage_ = {};
    if (change.whole) {
        Add(changed_, {0, 0, geometry.width, geometry.height});
        return;
    }
    for (const pc::CellRect& cells : change.cells) {
        Add(changed_, {cells.column * geometry.cell_width, cells.row * geometry.cell_height,
                       cells.columns * geometry.cell_width, cells.rows * geometry.cell_height});
    }
}

const pc::Frame& PhasePictures::Next(const pc::Machine& machine, pc::BlinkPhase phase,
                                     view::Damage* damage) {
    const int index = Index(phase);
    Picture& next = pictures_[index];
    if (!next.valid) {
        pc::Scanout(machine, next.frame, phase);
        next.valid = true;
    }
    *damage = {};
    if (shown_ < 0) {
        // The cells the program changed, unless the blink turned too or the size changed.
        const bool same_size =
            older_.width == next.frame.width && older_.height == next.frame.height;
        *damage =
            older_phase_ == index && same_size ? changed_ : view::FindDamage(older_, next.frame);
        changed_ = {};
    } else if (shown_ != index) {
        std::optional<view::Damage>& known = damage_[shown_][index];
        if (!known) known = view::FindDamage(pictures_[shown_].frame, next.frame);
        *damage = *known;
    }
    shown_ = index;
    return next.frame;
}

}  // namespace front
