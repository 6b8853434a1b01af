#include "engine/document/HostParagraphs.h"

#include <algorithm>

#include "engine/document/CountedLists.h"
#include "engine/document/XmlBytes.h"

bool FindHostParagraphs(CDocxParser& engine, std::size_t first, std::vector<HostParagraph>& hosts) {
    const std::vector<DocTag>& tags = engine.m_arrTags;
    const std::string_view part = engine.DocumentBytes();
    ReleaseCounted(hosts, engine);
    // The starts not yet paired, innermost last; a host's entry is made when
    // it opens, so that the list stays in token order.
    struct Open {
        std::uint32_t start;
        std::uint32_t host;  // its index in hosts
    };
    std::vector<Open> open;
    bool room = true;
    for (std::size_t i = first; i < tags.size() && room; ++i) {
        const std::uint32_t index = static_cast<std::uint32_t>(i);
        if (tags[i].m_kind == DocTagKind::ParaStart) {
            if (docxml::IsSelfClosingTagAt(part, DocTagBegin(tags[i]))) continue;
            room = PushCounted(open, Open{index, static_cast<std::uint32_t>(hosts.size())}, engine) &&
                   PushCounted(hosts, HostParagraph{index, index}, engine);
        } else if (tags[i].m_kind == DocTagKind::ParaEnd && !open.empty()) {
            const Open o = open.back();
            open.pop_back();
            if (o.start + 1 == index)
                hosts.pop_back();  // a plain paragraph: nothing was opened after it
            else
                hosts[o.host].end = index;
            if (open.empty()) break;
        }
    }
    ReleaseCounted(open, engine);
    if (!room) ReleaseCounted(hosts, engine);
    return room;
}

std::int64_t CDocxParser::NestedEndTag(std::int64_t pos) const {
    if (!m_pHosts) return -1;
    const std::vector<DocTag>& tags = m_arrTags;
    // The token of the tag at pos: tokens stand in the order of their tags.
    const auto at = std::lower_bound(tags.begin(), tags.end(), pos,
                                     [](const DocTag& tag, std::int64_t p) { return DocTagBegin(tag) < p; });
    if (at == tags.end() || DocTagBegin(*at) != pos || at + 1 == tags.end()) return -1;
    const DocTag& next = *(at + 1);
    if (at->m_kind == DocTagKind::TableStart) return next.m_kind == DocTagKind::TableEnd ? DocTagBegin(next) : -1;
    if (at->m_kind != DocTagKind::ParaStart) return -1;
    if (next.m_kind == DocTagKind::ParaEnd) return DocTagBegin(next);
    const std::uint32_t index = static_cast<std::uint32_t>(at - tags.begin());
    const auto host = std::lower_bound(m_pHosts->begin(), m_pHosts->end(), index,
                                       [](const HostParagraph& h, std::uint32_t start) { return h.start < start; });
    if (host == m_pHosts->end() || host->start != index || host->end == index) return -1;
    return DocTagBegin(tags[host->end]);
}
