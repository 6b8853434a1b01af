#pragma once
// Bounds-checked byte-pattern helpers over the in-memory word/document.xml.
// Every comparison checks that the compared bytes lie inside the data, so a
// window that runs past the end of a truncated part simply does not match.
#include <cstdint>
#include <cstring>
#include <string_view>

namespace docxml {

// True when pattern stands at pos and lies wholly inside data.
inline bool BytesAt(std::string_view data, std::int64_t pos, std::string_view pattern) {
    if (pos < 0 || pos > static_cast<std::int64_t>(data.size())) return false;
    if (pattern.size() > data.size() - static_cast<std::size_t>(pos)) return false;
    return std::memcmp(data.data() + pos, pattern.data(), pattern.size()) == 0;
}

// XML's white space: space, tab, carriage return and line feed.
inline bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The first byte at or after p that is not white space; end when there is none.
inline const char* SkipXmlSpace(const char* p, const char* end) {
    while (p < end && IsXmlSpace(*p)) ++p;
    return p;
}

inline bool IsQuote(char c) { return c == '"' || c == '\''; }
// The value whose opening quote (" or ') is at p, before end: value gets the
// bytes up to the same quote again, and the result is the byte past that
// quote; null when it does not come before end.
inline const char* ReadQuoted(const char* p, const char* end, std::string_view& value) {
    const void* close = std::memchr(p + 1, *p, static_cast<std::size_t>(end - p - 1));
    if (!close) return nullptr;
    value = std::string_view(p + 1, static_cast<std::size_t>(static_cast<const char*>(close) - p - 1));
    return static_cast<const char*>(close) + 1;
}

// The value of a hexadecimal digit (either case); -1 for any other byte.
inline int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// prefix (a "<" and a tag name) at pos, followed by one byte that is ">",
// white space or (when allowSlash) "/": a start tag of that name.
bool StartTagAt(std::string_view data, std::int64_t pos, std::string_view prefix, bool allowSlash);
// A paragraph start tag: "<w:p" followed by ">", "/" or white space.
bool IsParaStartAt(std::string_view data, std::int64_t pos);
// A run start tag: "<w:r" followed by ">", "/" or white space.
bool IsRunStartAt(std::string_view data, std::int64_t pos);
// A table row start tag: "<w:tr" followed by ">" or white space.
bool IsRowStartAt(std::string_view data, std::int64_t pos);
// A table start tag that opens a table: "<w:tbl" followed by ">" or white
// space, and not an empty table ("<w:tbl />").
bool IsTableStartAt(std::string_view data, std::int64_t pos);
// The offset just past the ">" that ends the tag that starts at pos
// (attribute values in quotes are skipped); -1 when a "<" (a broken tag:
// the next one begins) or the end of data comes first.
std::int64_t TagEndAt(std::string_view data, std::int64_t pos);
// The tag that starts at pos ends with "/>"; false when the tag has no
// closing ">".
bool IsSelfClosingTagAt(std::string_view data, std::int64_t pos);

// Index of the first occurrence of pattern in text, or npos.
std::size_t Find(std::string_view text, std::string_view pattern);
inline bool Contains(std::string_view text, std::string_view pattern) {
    return Find(text, pattern) != std::string_view::npos;
}

// The byte at pos, or 0 outside the data.
inline char ByteAt(std::string_view data, std::int64_t pos) {
    return pos >= 0 && pos < static_cast<std::int64_t>(data.size()) ? data[static_cast<std::size_t>(pos)] : 0;
}

// data[from, to) with both ends clamped into the data; empty when to <= from.
std::string_view Slice(std::string_view data, std::int64_t from, std::int64_t to);
// The bytes before the first zero byte (text stops at a zero byte).
std::string_view UpToZero(std::string_view text);

// Value of the attribute whose pattern occurs first in text: the bytes between
// the first and the second double quote after the pattern. found tells whether
// the pattern occurs; the value is empty when two quotes do not follow it.
std::string_view AttributeValue(std::string_view text, std::string_view pattern, bool& found);
// The bytes between the first and the second double quote at or after from;
// empty when two quotes do not follow.
std::string_view QuotedValueFrom(std::string_view text, std::size_t from);

// Decimal integer as strtol reads it (leading white space, a sign, digits up to
// the first non-digit; 0 without digits), saturated to the 32-bit range.
std::int32_t ParseDecimal(std::string_view text);

// Calls fn(pos) for every "<" at pos in [from, to) (clamped), in order, until
// fn returns false.
template <class Fn>
void ForEachTagStart(std::string_view data, std::int64_t from, std::int64_t to, Fn&& fn) {
    const std::int64_t size = static_cast<std::int64_t>(data.size());
    if (from < 0) from = 0;
    if (to > size) to = size;
    const char* base = data.data();
    while (from < to) {
        const void* hit = std::memchr(base + from, '<', static_cast<std::size_t>(to - from));
        if (!hit) return;
        const std::int64_t pos = static_cast<const char*>(hit) - base;
        if (!fn(pos)) return;
        from = pos + 1;
    }
}

}  // namespace docxml
