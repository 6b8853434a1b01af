/*
 * Decides whether an on/off run property's start tag is on by scanning the attributes after its
 * element name, reading only w:val.
 */
#include "engine/document/OnOffProperty.h"

#include "engine/document/XmlBytes.h"

bool EndsElementName(char c) { return c == '>' || c == '/' || docxml::IsXmlSpace(c); }

bool OnOffPropertyIsOn(std::string_view block, std::size_t nameEnd) {
    const char* p = block.data() + nameEnd;
    const char* const end = block.data() + block.size();
    // Attributes before w:val are read and skipped. A tag that ends with no w:val is on; running
    // out of bytes or a malformed attribute makes it off.
    for (;;) {
        p = docxml::SkipXmlSpace(p, end);
        if (p == end) return false;
        if (*p == '>' || *p == '/') return true;  // no w:val: on
        const char* const name = p;
        while (p < end && *p != '=' && !docxml::IsXmlSpace(*p) && *p != '>' && *p != '/') ++p;
        const std::string_view attribute(name, static_cast<std::size_t>(p - name));
        p = docxml::SkipXmlSpace(p, end);
        if (p == end || *p != '=') return false;
        p = docxml::SkipXmlSpace(p + 1, end);
        if (p == end || !docxml::IsQuote(*p)) return false;
        std::string_view value;
        p = docxml::ReadQuoted(p, end, value);
        if (!p) return false;
        if (attribute == "w:val") return value == "1" || value == "true" || value == "on";
    }
}
