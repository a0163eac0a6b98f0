#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <optional>

#include "platform/host/screen.h"
#include "platform/machine/machine.h"

namespace pc {
namespace {

constexpr size_t kBlockBytes = static_cast<size_t>(256) * VideoAdapter::kGlyphBytes;
constexpr size_t kGlyphTableBytes = VideoAdapter::kBlocks * kBlockBytes;

}  // namespace

// A byte a cell, all clear between questions, and the span that holds the marked ones.
struct CellMarks {
    CellMarks() = default;
    explicit CellMarks(size_t count) : cells(count, 0) {}
    void Mark(size_t cell) {
        cells[cell] = 1;
        Cover(cell, cell + 1);
    }
    // Cells [from, to) as possibly marked.
    void Cover(size_t from, size_t to) {
        if (end == 0 || from < first) first = from;
        end = std::max(end, to);
    }
    std::vector<uint8_t> cells;
    size_t first = 0, end = 0;  // end 0 while none is marked
};

class ScreenWatch::State {
  public:
    explicit State(const Machine& machine) : machine_(&machine), glyphs_(kGlyphTableBytes) {
        TakeAll();
    }
    ScreenChange Changed();

  private:
    // What decides which bytes are shown, and the small state compared whole.
    struct Layout {
        DisplayMode mode;
        uint16_t start_address = 0;
        bool Same(const DisplayMode& other, uint16_t other_start) const;
    };
    struct Registers {
        uint8_t character_map = 0;
        uint8_t cursor_start = 0;
        uint8_t cursor_end = 0;
        uint16_t cursor_cell = 0;  // from the first cell shown
        bool operator==(const Registers&) const = default;
    };
    // The cell the mouse's text cursor covers, with its masks.
    using Mouse = std::optional<MouseCell>;
    // What of the driver's state that cell comes from (with the mode, which the layout holds).
    struct MouseState {
        int x = 0, y = 0, show_counter = 0;
        uint16_t screen_mask = 0, cursor_mask = 0;
        bool hardware_cursor = false;
        bool operator==(const MouseState&) const = default;
    };

    Layout LayoutNow() const;
    // LayoutNow() == layout_, without taking a copy of the mode at every question.
    bool LayoutUnchanged() const;
    Registers RegistersNow() const;
    Mouse MouseNow();
    // Whether the driver's cursor is where MouseNow last saw it, from its state alone.
    bool MouseUnmoved() const;
    void TakeAll();
    void CompareText(CellMarks& dirty);
    bool CompareGlyphs();
    void ComparePlanes(CellMarks& dirty);
    void ComparePlaneLine(int y, CellMarks& dirty);
    void MarkCursorCells(const Registers& before, const Registers& now, CellMarks& dirty) const;
    void MarkMouseCells(const Mouse& before, const Mouse& now, CellMarks& dirty) const;

    const Machine* machine_;
    ScreenGeometry geometry_;
    Layout layout_;
    Registers registers_;
    Mouse mouse_;
    MouseState mouse_seen_;      // at the last MouseNow
    std::vector<uint8_t> text_;  // the cells shown, as they lie in memory: character, attribute
    // The character generator, copied a block at a time: most blocks stay blank, and their
    // copies untouched zero pages.
    ZeroedBytes glyphs_;
    std::array<bool, VideoAdapter::kBlocks> copied_{};  // a block's copy may hold more than 0
    std::vector<uint8_t> planes_;                       // four planes, the displayed bytes of each
    CellMarks dirty_;
    uint64_t memory_seen_ = 0;  // generations at the last question
    uint64_t adapter_seen_ = 0;
};

bool ScreenWatch::State::Layout::Same(const DisplayMode& other, uint16_t other_start) const {
    return mode.bios_mode == other.bios_mode && mode.text_segment == other.text_segment &&
           mode.geometry == other.geometry &&
           (mode.geometry.graphics || start_address == other_start);
}

ScreenWatch::ScreenWatch(const Machine& machine) : state_(std::make_unique<State>(machine)) {}
ScreenWatch::~ScreenWatch() = default;
ScreenWatch::ScreenWatch(const ScreenWatch& other)
    : state_(std::make_unique<State>(*other.state_)) {}
ScreenWatch& ScreenWatch::operator=(const ScreenWatch& other) {
    if (this != &other) state_ = std::make_unique<State>(*other.state_);
    return *this;
}
ScreenWatch::ScreenWatch(ScreenWatch&&) noexcept = default;
ScreenWatch& ScreenWatch::operator=(ScreenWatch&&) noexcept = default;

ScreenChange ScreenWatch::Changed() {
    return state_->Changed();
}

ScreenWatch::State::Layout ScreenWatch::State::LayoutNow() const {
    const VideoAdapter& adapter = machine_->adapter();
    return {adapter.mode, adapter.crtc.start_address};
}

bool ScreenWatch::State::LayoutUnchanged() const {
    const VideoAdapter& adapter = machine_->adapter();
    return layout_.Same(adapter.mode, adapter.crtc.start_address);
}

ScreenWatch::State::Registers ScreenWatch::State::RegistersNow() const {
    const VideoAdapter& adapter = machine_->adapter();
    return {adapter.sequencer.character_map, adapter.crtc.cursor_start, adapter.crtc.cursor_end,
            adapter.crtc.CursorCell()};
}

ScreenWatch::State::Mouse ScreenWatch::State::MouseNow() {
    const MouseDriver& driver = machine_->mouse();
    mouse_seen_ = {driver.x(),           driver.y(),           driver.show_counter(),
                   driver.screen_mask(), driver.cursor_mask(), driver.hardware_cursor()};
    return driver.text_cursor(*machine_);
}

bool ScreenWatch::State::MouseUnmoved() const {
    const MouseDriver& driver = machine_->mouse();
    return mouse_seen_ ==
           MouseState{driver.x(),           driver.y(),           driver.show_counter(),
                      driver.screen_mask(), driver.cursor_mask(), driver.hardware_cursor()};
}

void ScreenWatch::State::TakeAll() {
    layout_ = LayoutNow();
    geometry_ = layout_.mode.geometry;
    registers_ = RegistersNow();
    mouse_ = MouseNow();
    const Memory& memory = machine_->memory();
    const VideoAdapter& adapter = machine_->adapter();
    text_.clear();
    planes_.clear();
    if (geometry_.graphics) {
        const size_t bytes = static_cast<size_t>(geometry_.width / 8);
        for (int p = 0; p < 4; ++p) {
            for (int y = 0; y < geometry_.height; ++y) {
                const uint8_t* line = adapter.plane(p) + y * VideoAdapter::kPlaneBytesPerRow;
                planes_.insert(planes_.end(), line, line + bytes);
            }
        }
    } else {
        const int cells = geometry_.columns * geometry_.rows;
        text_.resize(2 * static_cast<size_t>(cells));
        for (int i = 0; i < cells;) {
            const Machine::TextRun run = machine_->ShownRun(0, i, cells - i);
            memory.Read(run.address, text_.data() + 2 * static_cast<size_t>(i),
                        2 * static_cast<uint32_t>(run.cells));
            i += run.cells;
        }
    }
    for (int block = 0; block < VideoAdapter::kBlocks; ++block) {
        if (adapter.glyph_block_blank(block) && !copied_[block]) continue;
        std::memcpy(glyphs_.data() + block * kBlockBytes, adapter.glyph(block, 0), kBlockBytes);
        copied_[block] = true;
    }
    dirty_ = CellMarks(static_cast<size_t>(geometry_.columns) * geometry_.rows);
    memory_seen_ = memory.generation();
    adapter_seen_ = adapter.generation();
}

ScreenChange ScreenWatch::State::Changed() {
    ScreenChange change;
    const Memory& memory = machine_->memory();
    const VideoAdapter& adapter = machine_->adapter();
    if (!LayoutUnchanged()) {
        TakeAll();
        change.changed = change.whole = true;
        return change;
    }
    const Registers registers = RegistersNow();
    const bool registers_moved = !geometry_.graphics && !(registers == registers_);
    const bool written =
        memory.generation() != memory_seen_ || adapter.generation() != adapter_seen_;
    // Nothing written and no register moved: only the mouse can have changed what shows.
    if (!written && !registers_moved && MouseUnmoved()) return change;
    const Mouse mouse = MouseNow();

    CellMarks& dirty = dirty_;
    if (geometry_.graphics) {
        ComparePlanes(dirty);
    } else {
        change.whole = CompareGlyphs() || registers.character_map != registers_.character_map;
        CompareText(dirty);
        if (registers_moved) MarkCursorCells(registers_, registers, dirty);
    }
    change.changed = change.whole || registers_moved || !(mouse == mouse_);
    MarkMouseCells(mouse_, mouse, dirty);
    registers_ = registers;
    mouse_ = mouse;
    memory_seen_ = memory.generation();
    adapter_seen_ = adapter.generation();

    // Runs of marked cells, clearing the marks for the next question. The marks are found by
    // memchr within the span that holds them: a screen has thousands of cells and a change
    // touches few, and std::find looks at one byte at a time.
    uint8_t* const cells = dirty.cells.data();
    uint8_t* const end = cells + dirty.end;
    auto next_mark = [end](uint8_t* from) {
        auto* found = static_cast<uint8_t*>(std::memchr(from, 1, static_cast<size_t>(end - from)));
        return found ? found : end;
    };
    for (uint8_t* at = dirty.end == 0 ? end : next_mark(cells + dirty.first); at != end;
         at = next_mark(at)) {
        const auto cell = static_cast<int>(at - cells);
        const int row = cell / geometry_.columns;
        uint8_t* const row_end = cells + static_cast<std::ptrdiff_t>(row + 1) * geometry_.columns;
        uint8_t* const run_end = std::find(at, row_end, 0);
        std::fill(at, run_end, 0);
        change.changed = true;
        if (!change.whole) {
            change.cells.push_back(
                {cell % geometry_.columns, row, static_cast<int>(run_end - at), 1});
        }
        at = run_end;
    }
    dirty.first = dirty.end = 0;
    return change;
}

// Only the cells in chunks of memory written since the last question, against the copy.
void ScreenWatch::State::CompareText(CellMarks& dirty) {
    const Memory& memory = machine_->memory();
    if (memory.generation() == memory_seen_) return;
    constexpr uint32_t kChunk = Memory::kChunkSize;
    const int cells = static_cast<int>(text_.size() / 2);
    for (int i = 0; i < cells;) {
        // Cells start on even addresses and chunks too, so no cell lies across two.
        const Machine::TextRun run = machine_->ShownRun(0, i, cells - i);
        for (int k = 0; k < run.cells;) {
            const uint32_t at = (run.address + 2 * static_cast<uint32_t>(k)) & (Memory::kSize - 1);
            const int piece =
                std::min(run.cells - k, static_cast<int>((kChunk - (at & (kChunk - 1))) / 2));
            if (memory.chunk_stamp(at) > memory_seen_) {
                // A piece lies within its chunk, so within the address space: compared in place.
                uint8_t* const seen = text_.data() + 2 * static_cast<size_t>(i + k);
                const uint8_t* const now = memory.bytes().data() + at;
                if (std::memcmp(seen, now, 2 * static_cast<size_t>(piece)) != 0) {
                    // The piece's marks are set one by one below, the span widened once.
                    dirty.Cover(static_cast<size_t>(i + k), static_cast<size_t>(i + k + piece));
                    // Four cells at a time: a changed read-out is a few cells of a piece.
                    for (int c = 0; c < piece; c += 4) {
                        const size_t byte = 2 * static_cast<size_t>(c);
                        const int group = std::min(4, piece - c);
                        if (group == 4 && std::memcmp(seen + byte, now + byte, 8) == 0) continue;
                        for (int d = c; d < c + group; ++d) {
                            const size_t at_cell = 2 * static_cast<size_t>(d);
                            if (seen[at_cell] == now[at_cell] &&
                                seen[at_cell + 1] == now[at_cell + 1]) {
                                continue;
                            }
                            seen[at_cell] = now[at_cell];
                            seen[at_cell + 1] = now[at_cell + 1];
                            dirty.cells[static_cast<size_t>(i + k + d)] = 1;
                        }
                    }
                }
            }
            k += piece;
        }
        i += run.cells;
    }
}

bool ScreenWatch::State::CompareGlyphs() {
    const VideoAdapter& adapter = machine_->adapter();
    if (adapter.glyphs_stamp() <= adapter_seen_) return false;
    bool changed = false;
    for (int block = 0; block < VideoAdapter::kBlocks; ++block) {
        if (adapter.glyph_block_stamp(block) <= adapter_seen_) continue;
        if (adapter.glyph_block_blank(block) && !copied_[block]) continue;  // 0 both
        const uint8_t* glyphs = adapter.glyph(block, 0);
        uint8_t* copy = glyphs_.data() + block * kBlockBytes;
        if (std::memcmp(glyphs, copy, kBlockBytes) == 0) continue;
        std::memcpy(copy, glyphs, kBlockBytes);
        copied_[block] = changed = true;
    }
    return changed;
}

// Only the lines stamped since the last question; a changed byte marks the cell it lies in.
void ScreenWatch::State::ComparePlanes(CellMarks& dirty) {
    const VideoAdapter& adapter = machine_->adapter();
    // Held in a local: the compiler cannot tell that the copies written below leave it alone,
    // and the row search is most of a question when one cell changed.
    const uint64_t seen = adapter_seen_;
    if (adapter.generation() == seen) return;
    const bool all = adapter.planes_stamp() > seen;
    const int height = geometry_.height;
    // A group's stamp first: a changed cell leaves most groups unwritten.
    constexpr int kGroup = VideoAdapter::kRowGroup;
    for (int top = 0; top < height; top += kGroup) {
        if (!all && adapter.plane_group_stamp(top / kGroup) <= seen) continue;
        const int end = std::min(top + kGroup, height);
        for (int y = top; y < end; ++y) {
            if (all || adapter.plane_row_stamp(y) > seen) ComparePlaneLine(y, dirty);
        }
    }
}

// One line of the four planes against the copy, sixteen bytes at a time as two words and inline
// (the call of memcmp would cost more than the compare): a change is a byte or two.
void ScreenWatch::State::ComparePlaneLine(int y, CellMarks& dirty) {
    const VideoAdapter& adapter = machine_->adapter();
    const int bytes = geometry_.width / 8;
    const size_t row_cells =
        static_cast<size_t>(std::min(y / geometry_.cell_height, geometry_.rows - 1)) *
        geometry_.columns;
    auto take = [&](uint8_t* seen, const uint8_t* now, int k) {
        seen[k] = now[k];
        dirty.Mark(row_cells + std::min(k * 8 / geometry_.cell_width, geometry_.columns - 1));
    };
    auto differs = [](const uint8_t* now, const uint8_t* seen) {
        uint64_t a, b;
        std::memcpy(&a, now, sizeof a);
        std::memcpy(&b, seen, sizeof b);
        return a != b;
    };
    for (int p = 0; p < 4; ++p) {
        const uint8_t* now = adapter.plane(p) + y * VideoAdapter::kPlaneBytesPerRow;
        uint8_t* seen = planes_.data() + (static_cast<size_t>(p) * geometry_.height + y) * bytes;
        int x = 0;
        for (; x + 16 <= bytes; x += 16) {
            const bool low = differs(now + x, seen + x), high = differs(now + x + 8, seen + x + 8);
            if (!low && !high) continue;
            for (int k = low ? x : x + 8; k < (high ? x + 16 : x + 8); ++k) {
                if (seen[k] != now[k]) take(seen, now, k);
            }
        }
        for (; x < bytes; ++x) {
            if (seen[x] != now[x]) take(seen, now, x);
        }
    }
}

void ScreenWatch::State::MarkCursorCells(const Registers& before, const Registers& now,
                                         CellMarks& dirty) const {
    for (const uint16_t cell : {before.cursor_cell, now.cursor_cell}) {
        if (cell < dirty.cells.size()) dirty.Mark(cell);
    }
}

void ScreenWatch::State::MarkMouseCells(const Mouse& before, const Mouse& now,
                                        CellMarks& dirty) const {
    if (before == now) return;
    for (const Mouse& cell : {before, now}) {
        if (!cell || cell->row >= geometry_.rows || cell->col >= geometry_.columns) continue;
        dirty.Mark(static_cast<size_t>(cell->row) * geometry_.columns + cell->col);
    }
}

}  // namespace pc
