// How messages quote what came from outside (a word, a path, an environment variable).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace front {

// How much of a bad word, and of a file name, a message quotes.
constexpr size_t kMaxQuotedWord = 60;
constexpr size_t kMaxQuotedPath = 255;

// The length of the well-formed UTF-8 character at the start of `text` (no overlong form, no
// surrogate, nothing above U+10FFFF); 0 when it is not one.
size_t Utf8Length(std::string_view text);

// `text` for a message: control characters (00h-1Fh, 7Fh, and C1's 80h-9Fh) and bytes that are
// not UTF-8 written as \xNN, so that what came from outside can neither break the message's one
// line nor drive the terminal; at most `max_chars` characters of it, then an ellipsis, never
// cutting a character.
std::string Printable(std::string_view text, size_t max_chars = kMaxQuotedWord);

}  // namespace front
