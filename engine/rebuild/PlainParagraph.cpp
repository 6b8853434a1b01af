#include "engine/rebuild/PlainParagraph.h"

#include "engine/document/XmlCheck.h"

namespace {

constexpr std::string_view kParagraphStart = "<w:p><w:r><w:t xml:space=\"preserve\">";
constexpr std::string_view kParagraphEnd = "</w:t></w:r></w:p>";
// The character data handed over at a time by WritePlainParagraph.
constexpr std::size_t kPieceBytes = std::size_t(1) << 20;

// Appends text to out as character data; whenever out reaches limit bytes,
// full(out) is called, which empties it.
template <class Full>
void AppendCharacterDataPieces(std::string& out, std::string_view text, std::size_t limit, Full full) {
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        if (out.size() >= limit) full(out);
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '<') {
            out += "&lt;";
            ++p;
        } else if (c == '>') {
            out += "&gt;";
            ++p;
        } else if (c == '&') {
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
                ++p;  // a byte that starts no valid character is dropped
            }
        }
    }
}

}  // namespace

void AppendCharacterData(std::string& out, std::string_view text) {
    AppendCharacterDataPieces(out, text, std::string::npos, [](std::string&) {});
}

bool WritePlainParagraph(const std::vector<std::string_view>& texts,
                         const std::function<void(std::string_view)>& sink) {
    std::string piece;
    bool started = false;
    // The paragraph's start goes out with its first character data, so that
    // texts holding nothing give nothing.
    const auto handOver = [&](std::string& data) {
        if (!started) sink(kParagraphStart);
        started = true;
        sink(data);
        data.clear();
    };
    for (std::string_view t : texts) AppendCharacterDataPieces(piece, t, kPieceBytes, handOver);
    if (!piece.empty()) handOver(piece);
    if (started) sink(kParagraphEnd);
    return started;
}

std::string PlainParagraph(const std::vector<std::string_view>& texts) {
    std::string paragraph;
    WritePlainParagraph(texts, [&](std::string_view bytes) { paragraph.append(bytes); });
    return paragraph;
}
