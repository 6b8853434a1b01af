/*
 * Reads start tags and whole elements from XML that may be damaged, taking names and values as
 * they are written. ForEachElement finds each "<name" by a plain text search, reads its start tag
 * with ReadStartTag, and decodes the attribute values into one reused ElementSpan. It then ends
 * the element at the first "</name" after the start tag. ParseElements and the returning
 * DecodeXmlText only wrap the callback and out-parameter forms.
 */
#include "engine/rebuild/StartTags.h"

#include <cstring>

#include "engine/document/XmlBytes.h"

namespace docxml {
namespace {

// Encodes a code point as one to four UTF-8 bytes: 0xE9 gives 0xC3 0xA9. The only caller passes no
// code above 0x10FFFF, so the four-byte lead byte stays valid.
void AppendUtf8(std::string& out, unsigned long code) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

// Turns the pointer that SkipXmlSpace returns back into an offset into xml; pos must not exceed
// xml.size().
std::size_t SkipSpace(std::string_view xml, std::size_t pos) {
    return static_cast<std::size_t>(SkipXmlSpace(xml.data() + pos, xml.data() + xml.size()) - xml.data());
}

}  // namespace

// Splits at the first colon: "a:b:c" has the prefix "a" and the local name "b:c".
std::string_view PrefixOf(std::string_view qname) {
    const std::size_t colon = qname.find(':');
    return colon == std::string_view::npos ? std::string_view() : qname.substr(0, colon);
}

std::string_view LocalOf(std::string_view qname) {
    const std::size_t colon = qname.find(':');
    return colon == std::string_view::npos ? qname : qname.substr(colon + 1);
}

bool ReadStartTag(std::string_view xml, std::size_t at, StartTag& tag) {
    // The fields are reset first, so that a false return holds only what this call read.
    tag.attributes.clear();
    tag.end = 0;
    tag.empty = false;
    std::size_t pos = at + 1;
    while (pos < xml.size() && !IsXmlSpace(xml[pos]) && xml[pos] != '/' && xml[pos] != '>') ++pos;
    tag.name = xml.substr(at + 1, pos - at - 1);
    while (pos < xml.size()) {
        // The position before the white space becomes the attribute's from, so the span [from, to)
        // covers that white space as well.
        const std::size_t before = pos;
        pos = SkipSpace(xml, pos);
        if (pos >= xml.size()) break;
        if (xml[pos] == '>') {
            tag.end = pos + 1;
            return true;
        }
        if (xml[pos] == '/') {
            // A "/" that is not followed at once by ">" cannot end the tag.
            if (pos + 1 >= xml.size() || xml[pos + 1] != '>') return false;
            tag.end = pos + 2;
            tag.empty = true;
            return true;
        }
        const std::size_t nameStart = pos;
        while (pos < xml.size() && xml[pos] != '=' && !IsXmlSpace(xml[pos]) && xml[pos] != '>' && xml[pos] != '/')
            ++pos;
        TagAttribute a;
        a.name = xml.substr(nameStart, pos - nameStart);
        a.from = before;
        pos = SkipSpace(xml, pos);
        if (pos >= xml.size() || xml[pos] != '=') return false;
        pos = SkipSpace(xml, pos + 1);
        if (pos >= xml.size() || !IsQuote(xml[pos])) return false;
        const char* afterValue = ReadQuoted(xml.data() + pos, xml.data() + xml.size(), a.value);
        if (!afterValue) return false;
        // to, and the place to go on from, is just past the closing quote that ReadQuoted found.
        a.to = pos = static_cast<std::size_t>(afterValue - xml.data());
        tag.attributes.push_back(a);
    }
    // Reached when xml ends before ">" or "/>".
    return false;
}

// Returns a reference to a static empty string when no attribute matches, so the result outlives
// the call. Among duplicate names the first one wins.
const std::string& ElementSpan::Attribute(std::string_view name) const {
    static const std::string kNone;
    for (const auto& [n, v] : attributes)
        if (n == name) return v;
    return kNone;
}

void ForEachElement(std::string_view xml, std::string_view elementName,
                    const std::function<void(const ElementSpan&)>& visit) {
    // "<Relationship" also matches inside "<Relationships"; the check on the next character passes
    // over such longer names.
    const std::string open = "<" + std::string(elementName);
    const std::string close = "</" + std::string(elementName);
    StartTag tag;
    ElementSpan element;
    std::size_t at = 0;
    while ((at = xml.find(open, at)) != std::string_view::npos) {
        std::size_t pos = at + open.size();
        if (pos >= xml.size()) break;
        if (!IsXmlSpace(xml[pos]) && xml[pos] != '/' && xml[pos] != '>') {
            at = pos;  // a longer name
            continue;
        }
        // A start tag that cannot be read ends the whole walk, not just this element.
        if (!ReadStartTag(xml, at, tag)) break;  // cut off inside the start tag
        element.begin = at;
        // The strings of the element before are written over, not made anew.
        element.attributes.resize(tag.attributes.size());
        for (std::size_t i = 0; i < tag.attributes.size(); ++i) {
            element.attributes[i].first.assign(tag.attributes[i].name);
            DecodeXmlText(tag.attributes[i].value, element.attributes[i].second);
        }
        pos = tag.end;
        if (!tag.empty) {
            // The first end tag of this name after the start tag closes the element.
            const std::size_t end = xml.find(close, pos);
            if (end == std::string_view::npos) break;
            // White space is allowed before the ">" of the end tag, as in "</Relationship >".
            const std::size_t gt = SkipSpace(xml, end + close.size());
            if (gt >= xml.size() || xml[gt] != '>') break;
            pos = gt + 1;
        }
        element.end = pos;
        visit(element);
        // The search goes on past this element, so elements of the same name inside it are never
        // visited.
        at = pos;
    }
}

std::vector<ElementSpan> ParseElements(std::string_view xml, std::string_view elementName) {
    std::vector<ElementSpan> out;
    ForEachElement(xml, elementName, [&out](const ElementSpan& element) { out.push_back(element); });
    return out;
}

std::string DecodeXmlText(std::string_view value) {
    std::string out;
    DecodeXmlText(value, out);
    return out;
}

// The fast path copies a value that has no "&". The out string may still hold an earlier value,
// and both paths overwrite it.
void DecodeXmlText(std::string_view value, std::string& out) {
    static const struct {
        const char* name;
        char ch;
    } kEntities[] = {{"amp;", '&'}, {"lt;", '<'}, {"gt;", '>'}, {"quot;", '"'}, {"apos;", '\''}};
    if (value.find('&') == std::string_view::npos) {
        out.assign(value);
        return;
    }
    out.clear();
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '&') {
            out.push_back(value[i]);
            continue;
        }
        std::string_view rest = value.substr(i + 1);
        bool decoded = false;
        for (const auto& entity : kEntities) {
            // The entity names include their ";", so "&amp" without a ";" stays as written.
            if (rest.substr(0, std::strlen(entity.name)) == entity.name) {
                out.push_back(entity.ch);
                // Moves i onto the ";" and the loop's ++ steps past it: for "&amp;", i advances by
                // 4 and then by 1.
                i += std::strlen(entity.name);
                decoded = true;
                break;
            }
        }
        if (!decoded && !rest.empty() && rest[0] == '#') {
            const bool hex = rest.size() > 1 && (rest[1] == 'x' || rest[1] == 'X');
            std::size_t j = hex ? 2 : 1;
            unsigned long code = 0;
            std::size_t digits = 0;
            // At most 8 digits are read, which keeps code from overflowing. A decimal reference
            // stops at the first letter, because values above 9 are refused.
            for (; j < rest.size() && digits < 8; ++j, ++digits) {
                const int d = HexDigitValue(rest[j]);
                if (d < 0 || (!hex && d > 9)) break;
                code = code * (hex ? 16 : 10) + static_cast<unsigned long>(d);
            }
            // Needs a digit, a closing ";", and a nonzero code no greater than 0x10FFFF. For
            // "&#233;", j stops at 4, so i moves 5 to the ";" and the value 0xE9 is appended.
            if (digits > 0 && j < rest.size() && rest[j] == ';' && code > 0 && code <= 0x10FFFF) {
                AppendUtf8(out, code);
                i += j + 1;
                decoded = true;
            }
        }
        // An unknown reference keeps its "&". The characters after it are copied one by one in
        // later rounds.
        if (!decoded) out.push_back('&');
    }
}

}  // namespace docxml
