#include "engine/rebuild/PlainParagraph.h"

#include "engine/document/XmlCheck.h"

namespace {

constexpr std::string_view kParagraphStart = "<w:p><w:r><w:t xml:space=\"preserve\">";
constexpr std::string_view kParagraphEnd = "</w:t></w:r></w:p>";
// Gaps inside the paragraph's one run stand between two of its text elements.
constexpr std::string_view kTextEnd = "</w:t>";
constexpr std::string_view kTextStart = "<w:t xml:space=\"preserve\">";

// Adds the gap to gaps, the markup that ends the text element, holds the
// gaps met so far and starts the next text element.
void AddGap(std::string& gaps, TextGap gap) {
    const std::string_view tag = gap == TextGap::Tab ? "<w:tab/>" : "<w:br/>";
    if (gaps.empty()) {
        gaps.append(kTextEnd).append(tag).append(kTextStart);
        return;
    }
    gaps.insert(gaps.size() - kTextStart.size(), tag);
}
// The character data handed over at a time by WritePlainParagraph.
constexpr std::size_t kPieceBytes = std::size_t(1) << 20;

// Appends text to out as character data; whenever out reaches limit bytes,
// full(out) is called, which empties it. The markup in pending (gaps met
// since the last character data) goes out right before the text's first
// character data, and stays pending when the text gives none.
template <class Full>
void AppendCharacterDataPieces(std::string& out, std::string_view text, std::size_t limit, Full full,
                               std::string* pending = nullptr) {
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        if (out.size() >= limit) full(out);
        const unsigned char c = static_cast<unsigned char>(*p);
        std::string_view data;  // what this character gives
        if (c == '<') {
            data = "&lt;";
            ++p;
        } else if (c == '>') {
            data = "&gt;";
            ++p;
        } else if (c == '&') {
            const int n = xmlcheck::ReferenceLength(p, end);
            data = n > 0 ? std::string_view(p, static_cast<std::size_t>(n)) : std::string_view("&amp;");
            p += n > 0 ? n : 1;
        } else if (c < 0x80) {
            if (xmlcheck::IsXmlChar(c)) data = std::string_view(p, 1);
            ++p;
        } else {
            std::uint32_t cp = 0;
            const int n = xmlcheck::DecodeUtf8(p, end, cp);
            if (n > 0 && xmlcheck::IsXmlChar(cp)) {
                data = std::string_view(p, static_cast<std::size_t>(n));
                p += n;
            } else {
                ++p;  // a byte that starts no valid character is dropped
            }
        }
        if (data.empty()) continue;
        if (pending && !pending->empty()) {
            out += *pending;
            pending->clear();
        }
        out.append(data.data(), data.size());
    }
}

}  // namespace

void AppendCharacterData(std::string& out, std::string_view text) {
    AppendCharacterDataPieces(out, text, std::string::npos, [](std::string&) {});
}

bool WritePlainParagraph(const std::vector<ParagraphPiece>& texts,
                         const std::function<void(std::string_view)>& sink) {
    std::string piece;
    bool started = false;
    std::string gaps;  // met since the last character data
    // The paragraph's start goes out with its first character data, so that
    // texts holding nothing give nothing.
    const auto handOver = [&](std::string& data) {
        if (!started) sink(kParagraphStart);
        started = true;
        sink(data);
        data.clear();
    };
    for (const ParagraphPiece& t : texts) {
        if (t.gap == TextGap::None)
            AppendCharacterDataPieces(piece, t.text, kPieceBytes, handOver, &gaps);
        else if (started || !piece.empty())
            AddGap(gaps, t.gap);
    }
    if (!piece.empty()) handOver(piece);
    if (started) sink(kParagraphEnd);
    return started;
}

std::string PlainParagraph(const std::vector<ParagraphPiece>& texts) {
    std::string paragraph;
    WritePlainParagraph(texts, [&](std::string_view bytes) { paragraph.append(bytes); });
    return paragraph;
}
