/*
 * Turns recovered text pieces into one plain Word paragraph whose character data stays
 * well-formed. Markup characters are escaped, and references are kept as they are. Characters that
 * XML does not allow are dropped.
 */
#include "engine/PlainParagraph.h"

#include "engine/XmlCheck.h"

void AppendCharacterData(std::string& out, std::string_view text) {
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '<') {
            out += "&lt;";
            ++p;
        } else if (c == '>') {
            out += "&gt;";
            ++p;
        } else if (c == '&') {
            // A reference that ReferenceLength measures, such as "&amp;", is copied whole; a bare
            // "&", as in "a & b", becomes "&amp;".
            const int n = xmlcheck::ReferenceLength(p, end);
            if (n > 0) {
                out.append(p, static_cast<std::size_t>(n));
                p += n;
            } else {
                out += "&amp;";
                ++p;
            }
        } else if (c < 0x80) {
            if (xmlcheck::IsXmlChar(c)) out.push_back(static_cast<char>(c));
            ++p;
        } else {
            std::uint32_t cp = 0;
            const int n = xmlcheck::DecodeUtf8(p, end, cp);
            if (n > 0 && xmlcheck::IsXmlChar(cp)) {
                out.append(p, static_cast<std::size_t>(n));
                p += n;
            } else {
                // One byte at a time, so the next byte is tried as a fresh start.
                ++p;  // a byte that starts no valid character is dropped
            }
        }
    }
}

std::string PlainParagraph(const std::vector<std::string_view>& texts) {
    std::string text;
    for (std::string_view t : texts) AppendCharacterData(text, t);
    // Empty input, or input whose every character was dropped, gives an empty string, so no empty
    // paragraph is written.
    if (text.empty()) return {};
    return "<w:p><w:r><w:t xml:space=\"preserve\">" + text + "</w:t></w:r></w:p>";
}
