// The table walk: rows of a table, cells of a row, paragraphs of a cell.
// Rows and cells are taken at the table's own level: a table nested in a
// cell does not add rows or cells, its paragraphs belong to the cell that
// holds it. One pass over the table's bytes collects the marks of all three
// levels; the walk then pairs each start mark with the end mark right after
// it, level by level.
#include "engine/document/CDocxParser.h"
#include "engine/document/XmlBytes.h"

using docxml::BytesAt;

namespace {

constexpr std::string_view kRowEnd = "</w:tr>";
constexpr std::string_view kCellStart = "<w:tc>";
constexpr std::string_view kCellEnd = "</w:tc>";
// How far before its end tag an end mark's offset lies.
constexpr std::int64_t kRowEndSkew = 13;
constexpr std::int64_t kCellEndSkew = 6;

// Offset of a mark's tag.
std::int64_t TagOf(const TagMark& mark, std::int64_t endSkew) {
    return mark.m_chKind == 'E' ? mark.m_nPos + endSkew : mark.m_nPos;
}

// The marks whose tags lie in [from, to): indexes [first, last). Ranges are
// asked for in increasing order, so cursor only moves forward.
struct MarkRange {
    std::size_t first;
    std::size_t last;
};
MarkRange MarksIn(const std::vector<TagMark>& marks, std::size_t& cursor, std::int64_t from, std::int64_t to,
                  std::int64_t endSkew) {
    while (cursor < marks.size() && TagOf(marks[cursor], endSkew) < from) ++cursor;
    std::size_t last = cursor;
    while (last < marks.size() && TagOf(marks[last], endSkew) < to) ++last;
    const MarkRange range{cursor, last};
    cursor = last;
    return range;
}

}  // namespace

bool CDocxParser::WalkGoesOn() const { return m_pParagraphSink != nullptr || KeepGoing(); }

std::vector<std::pair<std::int64_t, std::int64_t>> CDocxParser::TableParagraphs(std::int64_t tableStart,
                                                                                std::int64_t tableEnd) {
    std::vector<std::pair<std::int64_t, std::int64_t>> paragraphs;
    const RunRecord run = m_run;
    const std::int32_t rows = m_nRowCount;
    const std::int32_t cells = m_nCellCount;
    m_pParagraphSink = &paragraphs;
    ParseTable(tableStart, tableEnd);
    m_pParagraphSink = nullptr;
    m_run = run;
    m_nRowCount = rows;
    m_nCellCount = cells;
    return paragraphs;
}

void CDocxParser::ParseTable(std::int64_t tableStart, std::int64_t tableEnd) {
    const std::string_view data = DocumentBytes();
    // The tokens' tags: "<w:tbl" 18 bytes after tableStart, "</w:tbl>" 25
    // bytes after tableEnd.
    const std::int64_t from = tableStart + DocTagSkew(DocTagKind::TableStart);
    const std::int64_t to = tableEnd + DocTagSkew(DocTagKind::TableEnd);
    if (docxml::IsTableStartAt(data, from)) {
        int depth = 0;  // of tables nested in this one
        docxml::ForEachTagStart(data, from + 1, to, [&](std::int64_t pos) {
            if (!WalkGoesOn()) return false;
            if (docxml::IsTableStartAt(data, pos)) {
                ++depth;
            } else if (BytesAt(data, pos, kTableEndTag)) {
                if (depth > 0) --depth;
            } else if (docxml::IsParaStartAt(data, pos)) {
                // A self-closing paragraph has no end tag.
                if (!docxml::IsSelfClosingTagAt(data, pos)) return Append(m_arrParaMarks, TagMark{'S', pos});
            } else if (BytesAt(data, pos, kParaEndTag)) {
                if (pos >= kParaEndSkew) return Append(m_arrParaMarks, TagMark{'E', pos - kParaEndSkew});
            } else if (depth == 0) {
                if (docxml::IsRowStartAt(data, pos))
                    return Append(m_arrRowMarks, TagMark{'S', pos});
                if (BytesAt(data, pos, kRowEnd) && pos >= kRowEndSkew)
                    return Append(m_arrRowMarks, TagMark{'E', pos - kRowEndSkew});
                if (BytesAt(data, pos, kCellStart)) return Append(m_arrCellMarks, TagMark{'S', pos});
                if (BytesAt(data, pos, kCellEnd) && pos >= kCellEndSkew)
                    return Append(m_arrCellMarks, TagMark{'E', pos - kCellEndSkew});
            }
            return true;
        });
    }
    ParseRows();
    m_arrRowMarks.clear();
    m_arrCellMarks.clear();
    m_arrParaMarks.clear();
}

// Rows are numbered from 1, counting start marks directly followed by an end mark.
void CDocxParser::ParseRows() {
    std::size_t cellCursor = 0;
    std::size_t paraCursor = 0;
    const std::size_t count = m_arrRowMarks.size();
    for (std::size_t i = 0; i + 1 < count; ++i) {
        if (!WalkGoesOn()) break;
        const TagMark mark = m_arrRowMarks[i];
        if (mark.m_chKind != 'S') continue;
        const TagMark next = m_arrRowMarks[i + 1];
        if (next.m_chKind == 'E') {
            m_run.m_nRow = ++m_nRowCount;
            const MarkRange cells = MarksIn(m_arrCellMarks, cellCursor, mark.m_nPos, TagOf(next, kRowEndSkew), kCellEndSkew);
            ParseCells(cells.first, cells.last, paraCursor);
        }
        m_nCellCount = 0;
    }
}

// Cells of one row (cell marks [first, last)), numbered from 1 like rows.
void CDocxParser::ParseCells(std::size_t first, std::size_t last, std::size_t& paraCursor) {
    for (std::size_t i = first; i + 1 < last; ++i) {
        if (!WalkGoesOn()) break;
        const TagMark mark = m_arrCellMarks[i];
        const TagMark next = m_arrCellMarks[i + 1];
        if (mark.m_chKind != 'S' || next.m_chKind != 'E') continue;
        m_run.m_nCell = ++m_nCellCount;
        const std::int64_t cellEnd = TagOf(next, kCellEndSkew);
        const MarkRange paras = MarksIn(m_arrParaMarks, paraCursor, mark.m_nPos, cellEnd, kParaEndSkew);
        const std::size_t runsBefore = m_arrRuns.size();
        ParseCellParagraphs(paras.first, paras.last, cellEnd);
        // A cell without text (an empty one, or one that continues a
        // vertically merged cell) still stands in its row, so that the cells
        // after it stay under their columns.
        if (!m_pParagraphSink && m_arrRuns.size() == runsBefore && WalkGoesOn() &&
            !Append(m_arrRuns, MakeEmptyCellRecord(m_run.m_nRow, m_run.m_nCell)))
            break;
    }
}

// Paragraphs of one cell (paragraph marks [first, last)): every start mark
// directly followed by an end mark; every start mark whose end tag was
// lost (pairing by nesting, as brackets pair), which ends where the next
// mark's tag or the cell's end tag (at cellEnd) begins; and every start
// mark that holds others (a text box's), whose own text goes to its own end
// mark, the paragraphs inside it following on their own (a text box's
// paragraphs given twice once, see AlternateContent). Listed for the
// rebuild's stand-in, which takes such a paragraph's text whole, the
// paragraphs inside it are not listed again.
void CDocxParser::ParseCellParagraphs(std::size_t first, std::size_t last, std::int64_t cellEnd) {
    if (first >= last) return;
    m_loneMarks.assign(last - first, false);
    std::size_t unpairedEnds = 0;
    for (std::size_t i = last; i-- > first;) {
        if (m_arrParaMarks[i].m_chKind == 'E')
            ++unpairedEnds;
        else if (unpairedEnds > 0)
            --unpairedEnds;
        else
            m_loneMarks[i - first] = true;
    }
    const AlternateContent::Place tablePlace = m_passPlace;
    std::size_t listedUntil = first;  // the marks inside a listed paragraph
    for (std::size_t i = first; i < last; ++i) {
        if (!WalkGoesOn()) break;
        if (m_arrParaMarks[i].m_chKind != 'S' || i < listedUntil) continue;
        const std::int64_t start = m_arrParaMarks[i].m_nPos;
        m_passPlace = tablePlace;
        if (!m_pParagraphSink && m_alternates.HasNoted()) {
            const AlternateContent::Place place = m_alternates.PlaceOf(start);
            if (m_alternates.Passed())
                m_alternates.Clear();
            else if (!m_alternates.Stands(place))
                continue;
            if (place != AlternateContent::kOutside) m_passPlace = place;
        }
        const bool hasNext = i + 1 < last;
        std::int64_t end = 0;
        if (hasNext && m_arrParaMarks[i + 1].m_chKind == 'E') {
            end = m_arrParaMarks[i + 1].m_nPos;
        } else if (m_loneMarks[i - first]) {
            end = (hasNext ? m_arrParaMarks[i + 1].m_nPos : cellEnd) - kParaEndSkew;
        } else {
            // It holds others: its own end follows them (it has one, not being lone).
            std::size_t own = i + 1;
            for (int depth = 1; own < last; ++own) {
                depth += m_arrParaMarks[own].m_chKind == 'S' ? 1 : -1;
                if (depth == 0) break;
            }
            if (own == last) continue;
            end = m_arrParaMarks[own].m_nPos;
            if (m_pParagraphSink) listedUntil = own;
        }
        if (m_pParagraphSink)
            m_pParagraphSink->emplace_back(start, end);
        else
            ParseParagraph(start, end);
    }
    m_passPlace = tablePlace;
}
