/*
 * Turns outside text into something a message can quote: Printable walks the text one character at
 * a time, asks Utf8Length how many bytes the next one takes, and then copies those bytes or writes
 * them as hex escapes.
 */
#include "frontend/common/printable.h"

#include <algorithm>

#include "frontend/common/format.h"

namespace front {

size_t Utf8Length(std::string_view text) {
    const auto byte = [&text](size_t i) { return static_cast<unsigned char>(text[i]); };
    if (text.empty()) return 0;
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // These limits shut out overlong forms and surrogates: E0 80 80 would be a long spelling
        // of zero, and ED A0 80 would be U+D800.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // The size test comes first because it is what makes reading byte 1 valid.
    if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
    for (size_t i = 2; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
    }
    return length;
}

std::string Printable(std::string_view text, size_t max_chars) {
    std::string shown;
    auto escape = [&shown](std::string_view bytes) {
        for (const char c : bytes) {
            shown += "\\x";
            AppendHexByte(shown, static_cast<unsigned char>(c));
        }
    };
    size_t chars = 0;
    for (size_t at = 0; at < text.size();) {
        // Counted before anything is appended, so text of exactly `max_chars` characters gets no
        // ellipsis.
        if (++chars > max_chars) {
            shown += "\u2026";
            break;
        }
        const size_t length = Utf8Length(text.substr(at));
        // A malformed byte is taken alone; a zero step would never end the loop.
        const std::string_view character = text.substr(at, std::max<size_t>(length, 1));
        const auto lead = static_cast<unsigned char>(character[0]);
        // Control characters, C1's too (C2 80-9F), and bytes that are not UTF-8 are shown as
        // their bytes, so that nothing quoted can drive the terminal or break the line.
        const bool control =
            lead < 0x20 || lead == 0x7F ||
            (lead == 0xC2 && length == 2 && static_cast<unsigned char>(character[1]) < 0xA0);
        if (length == 0 || control) {
            escape(character);
        } else {
            shown += character;
        }
        at += character.size();
    }
    return shown;
}

}  // namespace front
