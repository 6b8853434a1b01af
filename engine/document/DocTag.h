#pragma once
// One tag token of the document engine: its kind and the byte offset of the
// scan window in which the tag was found. The tag itself begins a fixed
// distance after that offset (DocTagBegin).
#include <cstdint>
#include <string_view>

enum class DocTagKind : std::uint8_t { None, ParaStart, ParaEnd, TableStart, TableEnd };

// Eight bytes: a large part has tens of millions of tokens. Offsets are
// 32-bit; the engine refuses parts of 2 GiB or more.
struct DocTag {
    DocTag() = default;
    DocTag(DocTagKind kind, std::int64_t pos) : m_kind(kind), m_nPos(static_cast<std::int32_t>(pos)) {}

    DocTagKind m_kind = DocTagKind::None;
    std::int32_t m_nPos = 0;  // offset of the scan window in word/document.xml
};
static_assert(sizeof(DocTag) == 8, "tokens stay compact");

// The end tags that ParaEnd and TableEnd tokens stand for.
inline constexpr std::string_view kParaEndTag = "</w:p>";
inline constexpr std::string_view kTableEndTag = "</w:tbl>";
// A text box's content, whose paragraphs stand inside the paragraph that
// anchors the box.
inline constexpr std::string_view kBoxContentStart = "<w:txbxContent";
inline constexpr std::string_view kBoxContentEnd = "</w:txbxContent>";
// How far before its "</w:p>" a paragraph's end offset lies: the offset of
// a ParaEnd token, and the end offset that every later step takes for a
// paragraph.
inline constexpr std::int64_t kParaEndSkew = 12;

// Distance from the scan window's offset to the first byte of the tag.
constexpr std::int64_t DocTagSkew(DocTagKind kind) {
    switch (kind) {
        case DocTagKind::ParaEnd: return kParaEndSkew;
        case DocTagKind::TableStart: return 18;
        case DocTagKind::TableEnd: return 25;
        default: return 0;
    }
}

// Offset of the tag's first byte ("<" of "<w:p", "</w:p>", "<w:tbl", "</w:tbl>").
constexpr std::int64_t DocTagBegin(const DocTag& tag) { return tag.m_nPos + DocTagSkew(tag.m_kind); }

// "ParaStart", "ParaEnd", "TableStart", "TableEnd" or "".
const char* DocTagName(DocTagKind kind);
