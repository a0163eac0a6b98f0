#include "display/strings.h"

#include <algorithm>
#include <cassert>
#include <vector>

#include "platform/seam/seam.h"

namespace demo {

namespace {

// A string's bytes are reached at DS:8000h, the upper half of the data segment; linked tables
// are placed below it.
constexpr uint16_t kStringWindow = 0x8000;
constexpr uint32_t kStringWindowSize = 0x8000;
constexpr uint16_t kFirstTableOffset = 0x0100;

struct PlacedTable {
    const uint8_t* table = nullptr;
    uint16_t size = 0;
    uint16_t offset = 0;
};

struct StringsState {
    // The string bound by the last StringAddress, with the storage it had then.
    String* bound = nullptr;
    const char* bound_data = nullptr;
    size_t bound_size = 0;
    std::vector<PlacedTable> tables;
    uint16_t next_table_offset = kFirstTableOffset;
};

StringsState& State() {
    static StringsState state;
    return state;
}

// Points at the bound string's byte that DS:offset names, or nullptr when that address is not
// (or no longer) one of its bytes.
char* BoundByte(uint16_t segment, uint16_t offset) {
    StringsState& s = State();
    if (s.bound == nullptr || segment != DataSegment() || offset < kStringWindow) return nullptr;
    if (s.bound->data() != s.bound_data || s.bound->size() != s.bound_size) return nullptr;
    const size_t index = offset - kStringWindow;
    if (index >= std::min<size_t>(s.bound_size, kStringWindowSize)) return nullptr;
    return s.bound->data() + index;
}

}  // namespace

String CharString(int16_t code) {
    return String(1, static_cast<char>(code & 0xFF));
}

String RepeatChar(int16_t count, int16_t code) {
    if (count <= 0) return String();
    return String(static_cast<size_t>(count), static_cast<char>(code & 0xFF));
}

String RepeatChar(int16_t count, const String& text) {
    if (text.empty() || count <= 0) return String();
    return String(static_cast<size_t>(count), text[0]);
}

String Spaces(int16_t count) {
    return RepeatChar(count, static_cast<int16_t>(32));
}

String LeftPart(const String& text, int16_t count) {
    if (count < 0 || static_cast<size_t>(count) >= text.size()) return text;
    return text.substr(0, static_cast<size_t>(count));
}

String MidPart(const String& text, int16_t start, int16_t count) {
    if (start < 1 || static_cast<size_t>(start) > text.size()) return String();
    const size_t from = static_cast<size_t>(start) - 1;
    if (count < 0) return text.substr(from);
    return text.substr(from, static_cast<size_t>(count));
}

void CopyPadded(const String& source, String& target) {
    const size_t kept = std::min(source.size(), target.size());
    std::copy_n(source.begin(), kept, target.begin());
    std::fill(target.begin() + static_cast<std::ptrdiff_t>(kept), target.end(), ' ');
}

uint16_t DataSegment() {
    return pc::ProgramDataSegment();
}

uint16_t StringAddress(String& text) {
    StringsState& s = State();
    s.bound = &text;
    s.bound_data = text.data();
    s.bound_size = text.size();
    return kStringWindow;
}

uint16_t LinkedTableOffset(const uint8_t* table, uint16_t size) {
    StringsState& s = State();
    for (const PlacedTable& placed : s.tables) {
        if (placed.table == table && placed.size == size) return placed.offset;
    }
    // The linked tables are a few kilobytes in all; one that does not fit is a fault of the
    // program's own data, and only the part below the string window is placed.
    const uint16_t offset = s.next_table_offset;
    assert(offset + size <= kStringWindow);
    const uint16_t room = static_cast<uint16_t>(kStringWindow - offset);
    const uint16_t placed = std::min(size, room);
    for (uint16_t i = 0; i < placed; ++i) {
        pc::PokeByte(DataSegment(), static_cast<uint16_t>(offset + i), table[i]);
    }
    // Paragraph-aligned, as the linker would lay separate tables out.
    s.next_table_offset = static_cast<uint16_t>(
        std::min<uint32_t>((static_cast<uint32_t>(offset) + placed + 15u) & ~15u, kStringWindow));
    s.tables.push_back({table, size, offset});
    return offset;
}

uint8_t FarRead(uint16_t segment, uint16_t offset) {
    if (const char* byte = BoundByte(segment, offset)) return static_cast<uint8_t>(*byte);
    return pc::PeekByte(segment, offset);
}

void FarWrite(uint16_t segment, uint16_t offset, uint8_t value) {
    if (char* byte = BoundByte(segment, offset)) {
        *byte = static_cast<char>(value);
        return;
    }
    pc::PokeByte(segment, offset, value);
}

void ResetStrings() {
    State() = StringsState{};
}

}  // namespace demo
