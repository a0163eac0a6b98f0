/*
 * Keeps a scanned-out frame for each blink phase and works out what differs between the frame on
 * screen and the next one. A screen change invalidates the frames and sets aside the one on
 * screen; the next request scans out afresh and joins the changed cells with the blink's own
 * differences. Until the screen changes again, the damage between two phases comes from a cache.
 */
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

// Past this many parts, drawing their bounding rectangle at once costs less.
constexpr size_t kMaxParts = 8;

// An empty `parts` with `any` set means the whole of `rect`. The ninth part empties the list, and
// later calls then only widen `rect`.
void Add(view::Damage& damage, const view::Rect& rect) {
    if (rect.width <= 0 || rect.height <= 0) return;
    const bool first = !damage.any;
    damage.rect = first ? rect : Union(damage.rect, rect);
    damage.any = true;
    if (!first && damage.parts.empty()) return;  // already drawn whole
    damage.parts.push_back(rect);
    if (damage.parts.size() > kMaxParts) damage.parts.clear();
}

}  // namespace

void PhasePictures::ScreenChanged(const pc::ScreenChange& change,
                                  const pc::ScreenGeometry& geometry) {
    // Only the first change after a picture was shown sets it aside; further ones find shown_ at
    // -1 and add to changed_, so the damage still counts from what is on screen.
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
        changed_.parts.clear();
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
        const bool same_size =
            older_.width == next.frame.width && older_.height == next.frame.height;
        // Cell positions hold only at an unchanged frame size; otherwise, and before anything was
        // shown, whole frames are compared.
        if (!same_size || older_phase_ < 0) {
            *damage = view::FindDamage(older_, next.frame);
        } else {
            // The cells the program changed, and where the blink turned at the same time.
            *damage = changed_;
            // Both frames compared here show the new screen, so only the blink differs: from index
            // 3 to index 1, the cursor going dark.
            if (older_phase_ != index) {
                Picture& before = pictures_[older_phase_];
                if (!before.valid) {
                    pc::Scanout(machine, before.frame, PhaseOf(older_phase_));
                    before.valid = true;
                }
                const view::Damage blink = view::FindDamage(before.frame, next.frame);
                if (blink.any) Add(*damage, blink.rect);
            }
        }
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
