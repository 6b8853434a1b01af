#include "engine/document/HostParagraphs.h"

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
