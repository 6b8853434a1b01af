/*
 * Finds paragraph start tokens that no end token pairs with, and where each such paragraph ends.
 * LoneParagraphStarts marks them in one backward pass that counts unpaired ends. LoneParagraphEnd
 * then gives, for a marked token, the closing offset: the next token's begin, or else the end of
 * the body less any section properties that close it.
 */
#include "engine/document/LoneParagraphs.h"

#include "engine/document/XmlBytes.h"

std::vector<bool> LoneParagraphStarts(const std::vector<DocTag>& tags, std::string_view part,
                                      const std::function<void(std::int64_t)>& doneAbove) {
    std::vector<bool> lone(tags.size(), false);
    // From the end: a start is paired when an end not yet paired follows it.
    std::size_t unpairedEnds = 0;
    // Walking backwards, each end raises the count and each start that is not self-closing uses
    // one up. For tokens start, start, end, the end counts 1, the second start takes it, and the
    // first start is marked lone.
    for (std::size_t i = tags.size(); i-- > 0;) {
        if (doneAbove && i % 4096 == 0) doneAbove(tags[i].m_nPos);
        if (tags[i].m_kind == DocTagKind::ParaEnd) {
            ++unpairedEnds;
        } else if (tags[i].m_kind == DocTagKind::ParaStart && !docxml::IsSelfClosingTagAt(part, DocTagBegin(tags[i]))) {
            if (unpairedEnds > 0)
                --unpairedEnds;
            else
                lone[i] = true;
        }
    }
    return lone;
}

std::int64_t LoneParagraphEnd(const std::vector<DocTag>& tags, std::size_t t, std::string_view part) {
    if (t + 1 < tags.size()) return DocTagBegin(tags[t + 1]);
    const std::size_t from = static_cast<std::size_t>(DocTagBegin(tags[t]));
    std::size_t end = part.find("</w:body>", from);
    if (end == std::string_view::npos) return static_cast<std::int64_t>(part.size());
    // The body's own section properties close it and belong to no paragraph.
    constexpr std::string_view kSectionEnd = "</w:sectPr>";
    std::size_t tail = end;
    while (tail > from && docxml::IsXmlSpace(part[tail - 1])) --tail;
    const std::size_t section = part.rfind("<w:sectPr", tail);
    // The end moves back only for a sectPr after the paragraph's start whose bytes, up to the
    // white space before </w:body>, end in </w:sectPr> or form one self-closing tag.
    if (section != std::string_view::npos && section > from) {
        const std::string_view rest = part.substr(section, tail - section);
        const bool closed = rest.size() >= kSectionEnd.size() && rest.substr(rest.size() - kSectionEnd.size()) == kSectionEnd;
        const bool selfClosing = rest.size() >= 2 && rest.substr(rest.size() - 2) == "/>" && rest.find('<', 1) == std::string_view::npos;
        if (closed || selfClosing) end = section;
    }
    return static_cast<std::int64_t>(end);
}
