// printf-style formatting into a std::string of whatever length it takes, or into a buffer. Whole
// numbers and strings only: the page formats with its C library's integer-only vsnprintf, which
// keeps the library's floating-point formatting out of the page (2 KB gzipped).
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <string>
#include <type_traits>

#if defined(__EMSCRIPTEN__)
// In emscripten's C library, not in its headers.
extern "C" int vsniprintf(char* out, size_t size, const char* format, va_list values);
#endif

namespace front {

inline int PrintInto(char* out, size_t size, const char* format, ...) {
    va_list values;
    va_start(values, format);
#if defined(__EMSCRIPTEN__)
    const int length = vsniprintf(out, size, format, values);
#else
    const int length = std::vsnprintf(out, size, format, values);
#endif
    va_end(values);
    return length;
}

template <typename... Values>
int FormatInto(char* out, size_t size, const char* format, Values... values) {
    static_assert((!std::is_floating_point_v<Values> && ...), "whole numbers and strings only");
    return PrintInto(out, size, format, values...);
}

// A byte as two upper-case hexadecimal digits, added to `out`.
inline void AppendHexByte(std::string& out, unsigned char byte) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += kHex[byte >> 4];
    out += kHex[byte & 15];
}

template <typename... Values>
std::string Format(const char* format, Values... values) {
    const int length = FormatInto(nullptr, 0, format, values...);
    if (length <= 0) return {};
    std::string out(static_cast<size_t>(length), '\0');
    FormatInto(out.data(), out.size() + 1, format, values...);
    return out;
}

}  // namespace front
