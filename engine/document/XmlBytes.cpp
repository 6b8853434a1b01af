/*
 * Byte-level helpers over the document part: start tags are recognized by a "<name" prefix plus
 * one following byte, tag ends are found with quoted values skipped, slices are clamped into the
 * data, and attribute values and decimals are read the way the extraction needs them.
 */
#include "engine/document/XmlBytes.h"

#include <string.h>

#include <limits>

namespace docxml {
bool StartTagAt(std::string_view data, std::int64_t pos, std::string_view prefix, bool allowSlash) {
    if (!BytesAt(data, pos, prefix)) return false;
    const std::size_t next = static_cast<std::size_t>(pos) + prefix.size();
    // A prefix that ends the data has no byte after it to show where the name stops, so it is no
    // start tag.
    if (next >= data.size()) return false;
    const char c = data[next];
    return c == '>' || IsXmlSpace(c) || (allowSlash && c == '/');
}

// The required following byte keeps longer names out: "<w:pPr" and "<w:rPr" fail because 'P' is
// not ">", "/" or white space.
bool IsParaStartAt(std::string_view data, std::int64_t pos) { return StartTagAt(data, pos, "<w:p", true); }
bool IsRunStartAt(std::string_view data, std::int64_t pos) { return StartTagAt(data, pos, "<w:r", true); }
bool IsRowStartAt(std::string_view data, std::int64_t pos) { return StartTagAt(data, pos, "<w:tr", false); }
bool IsTableStartAt(std::string_view data, std::int64_t pos) {
    // "<w:tbl/>" already fails StartTagAt, which allows no slash here; "<w:tbl />" passes it on
    // the space and is refused by IsSelfClosingTagAt.
    return StartTagAt(data, pos, "<w:tbl", false) && !IsSelfClosingTagAt(data, pos);
}

std::int64_t TagEndAt(std::string_view data, std::int64_t pos) {
    if (pos < 0) return -1;
    char quote = 0;
    // A ">" or "<" inside a quoted value, as in w:val="a>b", neither ends nor breaks the tag.
    for (std::size_t i = static_cast<std::size_t>(pos) + 1; i < data.size(); ++i) {
        const char c = data[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return static_cast<std::int64_t>(i) + 1;
        } else if (c == '<') {
            return -1;
        }
    }
    return -1;
}

bool IsSelfClosingTagAt(std::string_view data, std::int64_t pos) {
    const std::int64_t end = TagEndAt(data, pos);
    return end >= 2 && data[static_cast<std::size_t>(end - 2)] == '/';
}

std::size_t Find(std::string_view text, std::string_view pattern) {
    if (pattern.empty()) return 0;
    // memmem may not be handed the null data of an empty view.
    if (text.size() < pattern.size()) return std::string_view::npos;
    const void* hit = ::memmem(text.data(), text.size(), pattern.data(), pattern.size());
    return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - text.data()) : std::string_view::npos;
}

std::string_view Slice(std::string_view data, std::int64_t from, std::int64_t to) {
    const std::int64_t size = static_cast<std::int64_t>(data.size());
    if (from < 0) from = 0;
    if (to > size) to = size;
    // Ends beyond the data are clamped first: with ten bytes, Slice(data, 8, 20) is data[8, 10)
    // and Slice(data, 12, 20) is empty.
    if (to <= from) return {};
    return data.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
}

std::string_view UpToZero(std::string_view text) {
    const void* zero = std::memchr(text.data(), 0, text.size());
    if (!zero) return text;
    return text.substr(0, static_cast<std::size_t>(static_cast<const char*>(zero) - text.data()));
}

std::string_view AttributeValue(std::string_view text, std::string_view pattern, bool& found) {
    const std::size_t at = Find(text, pattern);
    found = at != std::string_view::npos;
    if (!found) return {};
    // Only double quotes delimit: a value in single quotes is not read, and a later double-quoted
    // value can be taken in its place.
    return QuotedValueFrom(text, at + pattern.size());
}

std::string_view QuotedValueFrom(std::string_view text, std::size_t from) {
    const std::size_t q1 = text.find('"', from);
    if (q1 == std::string_view::npos) return {};
    const std::size_t q2 = text.find('"', q1 + 1);
    if (q2 == std::string_view::npos) return {};
    return text.substr(q1 + 1, q2 - q1 - 1);
}

std::int32_t ParseDecimal(std::string_view text) {
    std::size_t i = 0;
    // strtol's white space: space, \t, \n, \v, \f, \r.
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > kMax + 1) value = kMax + 1;  // keeps the value bounded; saturated below
    }
    // Capping at 2147483648 keeps value * 10 inside 64 bits, and after negation "-2147483648"
    // comes out as exactly the 32-bit minimum while "2147483648" and anything longer saturate to
    // the maximum.
    if (negative) value = -value;
    if (value > kMax) return static_cast<std::int32_t>(kMax);
    if (value < kMin) return static_cast<std::int32_t>(kMin);
    return static_cast<std::int32_t>(value);
}

}  // namespace docxml
