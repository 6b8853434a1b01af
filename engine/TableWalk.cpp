// The table walk: rows of a table, cells of a row, paragraphs of a cell.
// Rows and cells are taken at the table's own level: a table nested in a
// cell does not add rows or cells, its paragraphs belong to the cell that
// holds it.
#include "engine/CDocxParser.h"
#include "engine/XmlBytes.h"
#include "platform/core/RunningFlag.h"

using docxml::BytesAt;
using platform::core::ReadRunningFlag;

namespace {

constexpr std::string_view kRowEnd = "</w:tr>";
constexpr std::string_view kCellStart = "<w:tc>";
constexpr std::string_view kCellEnd = "</w:tc>";
constexpr std::string_view kParaEnd = "</w:p>";
constexpr std::string_view kTableEnd = "</w:tbl>";
// How far before its end tag an end mark's offset lies.
constexpr std::int64_t kRowEndSkew = 13;
constexpr std::int64_t kCellEndSkew = 6;
constexpr std::int64_t kParaEndSkew = 12;

// Calls onTag(pos) for each tag in [from, to) that lies at nesting depth 0
// relative to from; table start and end tags change the depth.
template <class Fn>
void ForEachTopLevelTag(std::string_view data, std::int64_t from, std::int64_t to, Fn&& onTag) {
    int depth = 0;
    docxml::ForEachTagStart(data, from, to, [&](std::int64_t pos) {
        if (!ReadRunningFlag()) return false;
        if (docxml::IsTableStartAt(data, pos)) {
            ++depth;
        } else if (BytesAt(data, pos, kTableEnd)) {
            if (depth > 0) --depth;
        } else if (depth == 0) {
            onTag(pos);
        }
        return true;
    });
}

}  // namespace

void CDocxParser::ParseTable(std::int64_t tableStart, std::int64_t tableEnd) {
    const std::string_view data = DocumentBytes();
    // The tokens' tags: "<w:tbl" 18 bytes after tableStart, "</w:tbl>" 25
    // bytes after tableEnd. Rows are the tags inside them at depth 0.
    const std::int64_t from = tableStart + DocTagSkew(DocTagKind::TableStart);
    const std::int64_t to = tableEnd + DocTagSkew(DocTagKind::TableEnd);
    if (docxml::IsTableStartAt(data, from)) {
        ForEachTopLevelTag(data, from + 1, to, [&](std::int64_t pos) {
            if (docxml::IsRowStartAt(data, pos))
                m_arrRowMarks.push_back({'S', pos});
            else if (BytesAt(data, pos, kRowEnd) && pos >= kRowEndSkew)
                m_arrRowMarks.push_back({'E', pos - kRowEndSkew});
        });
    }
    ParseRows();
    m_arrRowMarks.clear();
    m_arrCellMarks.clear();
}

void CDocxParser::ParseRows() {
    const std::size_t count = m_arrRowMarks.size();
    for (std::size_t i = 0; i + 1 < count; ++i) {
        if (!ReadRunningFlag()) break;
        const TagMark mark = m_arrRowMarks[i];
        if (mark.m_chKind != 'S') continue;
        const TagMark next = m_arrRowMarks[i + 1];
        if (next.m_chKind == 'E') {
            m_run.m_nRow = ++m_nRowCount;
            ScanCells(mark.m_nPos, next.m_nPos);
            ParseCells();
        }
        m_arrCellMarks.clear();
        m_nCellCount = 0;
    }
}

void CDocxParser::ScanCells(std::int64_t rowStart, std::int64_t rowEnd) {
    const std::string_view data = DocumentBytes();
    ForEachTopLevelTag(data, rowStart, rowEnd + kRowEndSkew, [&](std::int64_t pos) {
        if (BytesAt(data, pos, kCellStart))
            m_arrCellMarks.push_back({'S', pos});
        else if (BytesAt(data, pos, kCellEnd) && pos >= kCellEndSkew)
            m_arrCellMarks.push_back({'E', pos - kCellEndSkew});
    });
}

void CDocxParser::ParseCells() {
    const std::string_view data = DocumentBytes();
    const std::size_t count = m_arrCellMarks.size();
    for (std::size_t i = 0; i + 1 < count; ++i) {
        if (!ReadRunningFlag()) break;
        const TagMark mark = m_arrCellMarks[i];
        if (mark.m_chKind != 'S') continue;
        const TagMark next = m_arrCellMarks[i + 1];
        if (next.m_chKind == 'E') {
            m_run.m_nCell = ++m_nCellCount;
            // Every paragraph of the cell, those of tables nested in it too,
            // in document order. A self-closing paragraph has no end tag.
            docxml::ForEachTagStart(data, mark.m_nPos, next.m_nPos + kCellEndSkew, [&](std::int64_t pos) {
                if (!ReadRunningFlag()) return false;
                if (docxml::IsParaStartAt(data, pos)) {
                    if (!docxml::IsSelfClosingTagAt(data, pos)) m_arrParaMarks.push_back({'S', pos});
                } else if (BytesAt(data, pos, kParaEnd) && pos >= kParaEndSkew) {
                    m_arrParaMarks.push_back({'E', pos - kParaEndSkew});
                }
                return true;
            });
            ParseCellParagraphs();
        }
        m_arrParaMarks.clear();
    }
}

void CDocxParser::ParseCellParagraphs() {
    const std::size_t count = m_arrParaMarks.size();
    for (std::size_t i = 0; i + 1 < count; ++i) {
        if (!ReadRunningFlag()) break;
        if (m_arrParaMarks[i].m_chKind == 'S' && m_arrParaMarks[i + 1].m_chKind == 'E')
            ParseParagraph(m_arrParaMarks[i].m_nPos, m_arrParaMarks[i + 1].m_nPos);
    }
}
