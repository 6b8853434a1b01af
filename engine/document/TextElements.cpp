#include "engine/document/TextElements.h"

#include <algorithm>

#include "engine/document/XmlBytes.h"

using docxml::ByteAt;

namespace {

// Bytes that "<w:t " with xml:space="preserve"> leaves in front of the text.
constexpr std::size_t kPreserveAttributeLength = 21;

// The offset just past the ">" that ends the text element's start tag at
// pos; past the end of data when it has none.
std::int64_t StartTagEnd(std::string_view data, std::int64_t pos) {
    // The usual start tags first: "<w:t>" and the one that keeps spaces.
    constexpr std::string_view kPreservingStart = "<w:t xml:space=\"preserve\">";
    if (ByteAt(data, pos + 4) == '>') return pos + 5;
    if (docxml::BytesAt(data, pos, kPreservingStart)) return pos + static_cast<std::int64_t>(kPreservingStart.size());
    const std::int64_t end = docxml::TagEndAt(data, pos);
    return end >= 0 ? end : static_cast<std::int64_t>(data.size()) + 1;
}

bool HoldsOnlyCdataMarkup(std::string_view text) {
    constexpr std::string_view kCdataStart = "<![CDATA[";
    constexpr std::string_view kCdataEnd = "]]>";
    for (std::size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at)) {
        if (text.compare(at, kCdataStart.size(), kCdataStart) != 0) return false;
        const std::size_t close = text.find(kCdataEnd, at + kCdataStart.size());
        if (close == std::string_view::npos) return false;
        at = close + kCdataEnd.size();
    }
    return true;
}

}  // namespace

bool IsTextStartAt(std::string_view data, std::int64_t pos) {
    const char c = ByteAt(data, pos + 4);
    return (c == '>' || c == ' ') && docxml::BytesAt(data, pos, "<w:t");
}

std::string_view ElementText(std::string_view data, std::int64_t textStart, std::int64_t endTag) {
    std::string_view text = docxml::UpToZero(docxml::Slice(data, textStart + kTextSkew, endTag));
    if (docxml::Contains(text, "xml:space=")) text = text.substr(std::min(text.size(), kPreserveAttributeLength));
    return text;
}

bool IsPlainText(std::string_view data, std::int64_t textStart, std::string_view text) {
    const bool pastTag = text.data() == nullptr || text.data() - data.data() >= StartTagEnd(data, textStart);
    return pastTag && HoldsOnlyCdataMarkup(text);
}

namespace {

// Calls visit(start, endTag) for each text element with text that starts in
// data[from, to), in order, while visit returns true; false when it did not.
template <class Visit>
bool ForEachTextElement(std::string_view data, std::int64_t from, std::int64_t to, Visit visit) {
    const std::string_view range = docxml::Slice(data, from, to);
    for (std::size_t at = docxml::Find(range, "<w:t"); at != std::string_view::npos;) {
        const std::int64_t start = from + static_cast<std::int64_t>(at);
        if (IsTextStartAt(data, start)) {
            const std::size_t close = data.find(kTextEndTag, static_cast<std::size_t>(start + kTextSkew));
            if (close == std::string_view::npos) break;
            const std::int64_t endTag = static_cast<std::int64_t>(close);
            if (endTag - kTextSkew - start >= 1 && !visit(start, endTag)) return false;
        }
        const std::size_t next = docxml::Find(range.substr(at + 4), "<w:t");
        at = next == std::string_view::npos ? next : at + 4 + next;
    }
    return true;
}

}  // namespace

bool TextsArePlain(std::string_view data, std::int64_t from, std::int64_t to) {
    return ForEachTextElement(data, from, to, [data](std::int64_t start, std::int64_t endTag) {
        return IsPlainText(data, start, ElementText(data, start, endTag));
    });
}

bool HoldsTextElement(std::string_view data, std::int64_t from, std::int64_t to) {
    return !ForEachTextElement(data, from, to, [](std::int64_t, std::int64_t) { return false; });
}
