// printf-style formatting into a std::string of whatever length it takes.
#pragma once

#include <cstdio>
#include <string>

namespace front {

template <typename... Values>
std::string Format(const char* format, Values... values) {
    const int length = std::snprintf(nullptr, 0, format, values...);
    if (length <= 0) return {};
    std::string out(static_cast<size_t>(length), '\0');
    std::snprintf(out.data(), out.size() + 1, format, values...);
    return out;
}

}  // namespace front
