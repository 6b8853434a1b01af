#pragma once
// White space as the "C" locale knows it (space, tab, newline, vertical tab,
// form feed, carriage return), for trimming what a user typed or picked.
#include <string>

namespace platform::core {

inline bool IsAsciiSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// text without the white space at its start and its end.
inline std::string TrimAsciiSpace(const std::string& text) {
    std::size_t first = 0;
    while (first < text.size() && IsAsciiSpace(text[first])) ++first;
    std::size_t last = text.size();
    while (last > first && IsAsciiSpace(text[last - 1])) --last;
    return text.substr(first, last - first);
}

}  // namespace platform::core
