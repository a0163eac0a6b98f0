// The headless script parser over any text.
//
// Checks: a script either parses into commands whose values are all in range, in the order of
// their lines, or it gives one error naming a line of the text in one line of message, with
// whatever it quotes from the script made printable.
#include "frontend/headless/script.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "frontend/common/glyph_export.h"
#include "fuzz/fuzz_input.h"

namespace {

// Empty text has 0 lines, so a command or an error reported for it fails whatever line it names. A
// last line without a newline still counts: "a\nb" holds one break and gives 2, while "a\n" gives
// 1. The empty test comes first because back() needs at least one character.
int LineCount(std::string_view text) {
    const int breaks = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    return text.empty() || text.back() == '\n' ? breaks : breaks + 1;
}

// NUL counts as blank too, so a path with one embedded is caught by the dump check.
bool Blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == '\n' || c == '\0';
}

// Fail aborts, so the first broken rule ends the run.
void CheckCommand(const front::Command& command, int lines) {
    if (command.line < 1 || command.line > lines) fuzz::Fail("a command on a line the text lacks");
    switch (command.kind) {
        case front::CommandKind::Mouse:
            if (command.x < 0 || command.x > front::kMaxMouseCoordinate || command.y < 0 ||
                command.y > front::kMaxMouseCoordinate) {
                fuzz::Fail("a mouse position out of range");
            }
            break;
        // Cells count from 1, while mouse positions start at 0.
        case front::CommandKind::Cell:
            if (command.row < 1 || command.row > 25 || command.col < 1 || command.col > 80) {
                fuzz::Fail("a cell off the screen");
            }
            break;
        case front::CommandKind::Inspect:
            if (command.row < 1 || command.row > front::kMaxMouseCoordinate || command.col < 1 ||
                command.col > front::kMaxMouseCoordinate) {
                fuzz::Fail("an inspected spot out of range");
            }
            break;
        case front::CommandKind::Glyphs:
            if (!front::GlyphFormatOf(command.path)) fuzz::Fail("glyphs in no format");
            break;
        case front::CommandKind::Press:
        case front::CommandKind::Release:
            // The range test relies on kLeft being the lowest button value and kMiddle the
            // highest.
            if (command.button < pc::MouseButton::kLeft ||
                command.button > pc::MouseButton::kMiddle) {
                fuzz::Fail("a button the mouse lacks");
            }
            break;
        default:
            break;
    }
    // Stands after the switch so that it covers each dump kind, whichever case ran above. The
    // empty test is needed because any_of finds nothing in an empty path.
    if (front::IsDump(command.kind) &&
        (command.path.empty() || std::any_of(command.path.begin(), command.path.end(), Blank))) {
        fuzz::Fail("a dump path that is empty or holds a blank");
    }
}

}  // namespace

// The whole input is the script, with no flags byte, viewed in place and bounded by size rather
// than by a NUL.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const int lines = LineCount(text);
    auto parsed = front::ParseScript(text);
    if (const auto* error = std::get_if<front::ScriptError>(&parsed)) {
        if (error->line < 1 || error->line > lines) fuzz::Fail("an error on a line the text lacks");
        if (error->message.empty() || error->message.find('\n') != std::string::npos) {
            fuzz::Fail("an error message that is not one line");
        }
        // Without the cast, a byte such as 0xE9 would be negative where char is signed and count
        // as a control character; as unsigned it is 233 and passes.
        if (std::any_of(error->message.begin(), error->message.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; })) {
            fuzz::Fail("a control character from the script in the message");
        }
        return 0;
    }
    const auto& commands = std::get<std::vector<front::Command>>(parsed);
    // Starts below the lowest valid line, 1, so the first command always passes the order check.
    int last_line = 0;
    for (const front::Command& command : commands) {
        CheckCommand(command, lines);
        // One line may give several commands (click, type), never one of an earlier line.
        if (command.line < last_line) fuzz::Fail("commands out of line order");
        last_line = command.line;
    }
    return 0;
}
