/*
 * Classifies the element whose "<" is at pos by the byte after "w:", so each position costs at
 * most one tag-name comparison; a tab must also carry no attributes, while either break name is
 * taken whatever it carries.
 */
#include "engine/document/TextGaps.h"

#include "engine/document/XmlBytes.h"

using docxml::ByteAt;

namespace {

// The element at pos, whose name is nameLength bytes long, has no attribute.
bool HasNoAttribute(std::string_view data, std::int64_t pos, std::int64_t nameLength) {
    std::int64_t at = pos + nameLength;
    while (docxml::IsXmlSpace(ByteAt(data, at))) ++at;
    const char c = ByteAt(data, at);
    return c == '>' || (c == '/' && ByteAt(data, at + 1) == '>');
}

}  // namespace

TextGap TextGapAt(std::string_view data, std::int64_t pos) {
    constexpr std::string_view kTab = "<w:tab";
    // "<w:t>" and "<w:tbl" reach the 't' case and fail its "<w:tab" comparison, so they give None.
    if (ByteAt(data, pos + 1) != 'w' || ByteAt(data, pos + 2) != ':') return TextGap::None;
    switch (ByteAt(data, pos + 3)) {
        case 't':
            return docxml::StartTagAt(data, pos, kTab, true) && HasNoAttribute(data, pos, static_cast<std::int64_t>(kTab.size()))
                       ? TextGap::Tab
                       : TextGap::None;
        case 'b': return docxml::StartTagAt(data, pos, "<w:br", true) ? TextGap::Break : TextGap::None;
        case 'c': return docxml::StartTagAt(data, pos, "<w:cr", true) ? TextGap::Break : TextGap::None;
        default: return TextGap::None;
    }
}
