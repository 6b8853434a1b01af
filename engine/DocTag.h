#pragma once
// One tag token of the document engine: its kind and the byte offset of the
// scan window in which the tag was found. The tag itself begins a fixed
// distance after that offset (DocTagBegin).
#include <cstdint>

enum class DocTagKind : std::uint8_t { None, ParaStart, ParaEnd, TableStart, TableEnd };

struct DocTag {
    DocTagKind m_kind = DocTagKind::None;
    std::int64_t m_nPos = 0;  // offset of the scan window in word/document.xml
};

// Distance from the scan window's offset to the first byte of the tag.
constexpr std::int64_t DocTagSkew(DocTagKind kind) {
    switch (kind) {
        case DocTagKind::ParaEnd: return 12;
        case DocTagKind::TableStart: return 18;
        case DocTagKind::TableEnd: return 25;
        default: return 0;
    }
}

// Offset of the tag's first byte ("<" of "<w:p", "</w:p>", "<w:tbl", "</w:tbl>").
constexpr std::int64_t DocTagBegin(const DocTag& tag) { return tag.m_nPos + DocTagSkew(tag.m_kind); }

// "ParaStart", "ParaEnd", "TableStart", "TableEnd" or "".
const char* DocTagName(DocTagKind kind);
