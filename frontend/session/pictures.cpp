#include "frontend/session/pictures.h"

#include <algorithm>
#include <utility>

namespace front {
namespace {

// Past this many parts, the parts that share rows are joined into one band each: a screen
// rewritten in many places costs what its changed rows cost.
constexpr size_t kMaxParts = 8;
// Past this many bands, drawing their bounding rectangle at once costs less.
constexpr size_t kMaxBands = 64;
// Past this many rectangles to scan out or compare again, one whole pass costs less.
constexpr size_t kMaxStale = 64;

view::Rect Union(const view::Rect& a, const view::Rect& b) {
    const int left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    const int right = std::max(a.x + a.width, b.x + b.width);
    const int bottom = std::max(a.y + a.height, b.y + b.height);
    return {left, top, right - left, bottom - top};
}

int Area(const view::Rect& r) {
    return r.width * r.height;
}

bool Touch(const view::Rect& a, const view::Rect& b) {
    return a.x <= b.x + b.width && b.x <= a.x + a.width && a.y <= b.y + b.height &&
           b.y <= a.y + a.height;
}

// `rect` joins the parts it overlaps or touches where that draws nothing more than the two apart
// (a cell changed twice before it was shown, a cell and its neighbour): nothing is drawn twice.
void AddPart(std::vector<view::Rect>& parts, view::Rect rect) {
    for (auto part = parts.begin(); part != parts.end();) {
        const view::Rect both = Union(*part, rect);
        if (Touch(*part, rect) && Area(both) <= Area(*part) + Area(rect)) {
            rect = both;
            parts.erase(part);
            part = parts.begin();  // the larger rect may join others now
        } else {
            ++part;
        }
    }
    parts.push_back(rect);
}

// The parts joined where their rows overlap, into bands that share no row.
void JoinRows(std::vector<view::Rect>& parts) {
    // By their tops, inserted in turn: a few parts, for which std::sort's code is 2 KB of the
    // page's gzipped wasm.
    const auto higher = [](const view::Rect& a, const view::Rect& b) { return a.y < b.y; };
    for (auto part = parts.begin(); part != parts.end(); ++part) {
        std::rotate(std::upper_bound(parts.begin(), part, *part, higher), part, part + 1);
    }
    std::vector<view::Rect> bands;
    for (const view::Rect& part : parts) {
        if (!bands.empty() && part.y < bands.back().y + bands.back().height) {
            bands.back() = Union(bands.back(), part);
        } else {
            bands.push_back(part);
        }
    }
    parts = std::move(bands);
}

void Add(view::Damage& damage, const view::Rect& rect) {
    if (rect.width <= 0 || rect.height <= 0) return;
    const bool first = !damage.any;
    damage.rect = first ? rect : Union(damage.rect, rect);
    damage.any = true;
    if (!first && damage.parts.empty()) return;  // already drawn whole
    AddPart(damage.parts, rect);
    if (damage.parts.size() > kMaxParts) {
        JoinRows(damage.parts);
        if (damage.parts.size() > kMaxBands) damage.parts.clear();
    }
}

}  // namespace

void PhasePictures::ScreenChanged(const pc::ScreenChange& change,
                                  const pc::ScreenGeometry& geometry) {
    if (change.whole) {
        phase_damage_ = {};
        for (Picture& picture : pictures_) picture.valid = false;
        Add(changed_, {0, 0, geometry.width, geometry.height});
        changed_.parts.clear();
        return;
    }
    for (const pc::CellRect& cells : change.cells) {
        const view::Rect rect{cells.column * geometry.cell_width, cells.row * geometry.cell_height,
                              cells.columns * geometry.cell_width,
                              cells.rows * geometry.cell_height};
        Add(changed_, rect);
        for (auto& row : phase_damage_) {
            for (std::optional<PhaseDamage>& known : row) {
                if (!known) continue;
                AddPart(known->recheck, rect);
                if (known->recheck.size() > kMaxStale) known.reset();
            }
        }
        for (Picture& picture : pictures_) {
            if (!picture.valid) continue;
            AddPart(picture.stale, {cells.column, cells.row, cells.columns, cells.rows});
            if (picture.stale.size() > kMaxStale) picture.valid = false;
        }
    }
}

PhasePictures::Picture& PhasePictures::UpToDate(const pc::Machine& machine, int index) {
    Picture& picture = pictures_[index];
    const pc::BlinkPhase phase = PhaseOf(index);
    if (!picture.valid) {
        pc::Scanout(machine, picture.frame, phase);
        picture.valid = true;
    } else {
        for (const view::Rect& cells : picture.stale) {
            pc::Scanout(machine, picture.frame, phase,
                        pc::CellRect{cells.x, cells.y, cells.width, cells.height});
        }
    }
    picture.stale.clear();
    return picture;
}

const view::Damage& PhasePictures::BetweenPhases(int from, int to, const pc::Frame& a,
                                                 const pc::Frame& b) {
    std::optional<PhaseDamage>& known = phase_damage_[from][to];
    if (!known) {
        known = PhaseDamage{view::FindDamage(a, b), {}};
        return known->found;
    }
    if (known->recheck.empty()) return known->found;
    if (known->found.any) AddPart(known->recheck, known->found.rect);
    view::Damage found;
    for (const view::Rect& rect : known->recheck) {
        const view::Damage part = view::FindDamageIn(a, b, rect);
        if (part.any) Add(found, part.rect);
    }
    known = PhaseDamage{found, {}};
    return known->found;
}

bool PhasePictures::Differ(const pc::Machine& machine, pc::BlinkPhase a, pc::BlinkPhase b) {
    const int from = Index(a), to = Index(b);
    if (from == to) return false;
    return BetweenPhases(from, to, UpToDate(machine, from).frame, UpToDate(machine, to).frame).any;
}

const pc::Frame& PhasePictures::Next(const pc::Machine& machine, pc::BlinkPhase phase,
                                     view::Damage* damage) {
    const int index = Index(phase);
    const Picture& next = UpToDate(machine, index);
    *damage = {};
    if (shown_ < 0) {
        *damage = {true, {0, 0, next.frame.width, next.frame.height}, {}};
    } else {
        // The cells the program changed, and where the blink turned since.
        *damage = changed_;
        if (shown_ != index) {
            const view::Damage& phases =
                BetweenPhases(shown_, index, UpToDate(machine, shown_).frame, next.frame);
            if (phases.any) Add(*damage, phases.rect);
        }
    }
    changed_ = {};
    shown_ = index;
    return next.frame;
}

}  // namespace front
