// Run extraction: turns the pruned tokens into run records with the run
// formatting read last before each text.
#include "engine/CDocxParser.h"
#include "engine/Progress.h"
#include "engine/XmlBytes.h"
#include "platform/core/RunningFlag.h"

using docxml::BytesAt;

namespace {

constexpr std::string_view kNumPrStart = "<w:numPr>";
constexpr std::string_view kNumPrEnd = "</w:numPr>";
constexpr std::string_view kRPrStart = "<w:rPr>";
constexpr std::string_view kRPrEnd = "</w:rPr>";
constexpr std::string_view kTextEnd = "</w:t>";
// Bytes that "<w:t " with xml:space="preserve"> leaves in front of the text.
constexpr std::size_t kPreserveAttributeLength = 21;

// "<w:t" followed by ">" or a space.
bool IsTextStartAt(std::string_view data, std::int64_t pos) {
    return BytesAt(data, pos, "<w:t>") || BytesAt(data, pos, "<w:t ");
}

// The value of pattern's attribute in block, or fallback when block lacks it.
std::string ValueOr(std::string_view block, std::string_view pattern, const char* fallback) {
    bool found = false;
    const std::string_view value = docxml::AttributeValue(block, pattern, found);
    return found ? std::string(value) : std::string(fallback);
}

}  // namespace

void CDocxParser::ExtractRuns() {
    ProgressSender progress(m_hNotifyWnd);
    progress.Range(0, 100);
    progress.Position(0);
    const std::size_t count = m_arrTags.size();
    if (count == 0) return;
    const std::string_view data = DocumentBytes();
    std::size_t visited = 0;  // paragraph and table starts so far

    for (std::size_t t = 0; t + 1 < count; ++t) {
        if (!platform::core::ReadRunningFlag()) break;
        const DocTag tag = m_arrTags[t];
        const DocTag next = m_arrTags[t + 1];
        if (tag.m_kind == DocTagKind::ParaStart) {
            ++visited;
            // A self-closing paragraph has no end tag of its own.
            if (next.m_kind == DocTagKind::ParaEnd && !docxml::IsSelfClosingTagAt(data, tag.m_nPos)) {
                progress.Position(static_cast<std::int64_t>(visited * 100 / count));
                const bool numbered = IsNumbered(tag.m_nPos, next.m_nPos);
                if (numbered != m_props.m_bNumbered) m_bPropsChanged = true;
                m_props.m_bNumbered = numbered;
                ParseParagraph(tag.m_nPos, next.m_nPos);
            }
            m_arrRuns.push_back(MakeSeparatorRecord(m_run.m_nRow, m_run.m_nCell));
        }
        if (m_props.m_bNumbered) {
            m_props.m_bNumbered = false;
            m_bPropsChanged = true;
        }
        if (tag.m_kind == DocTagKind::TableStart) {
            m_run.m_bInTable = true;
            ++visited;
            if (next.m_kind == DocTagKind::TableEnd) {
                progress.Position(static_cast<std::int64_t>(visited * 100 / count));
                ParseTable(tag.m_nPos, next.m_nPos);
            }
            m_run.m_bInTable = false;
            m_run.m_nRow = m_run.m_nCell = 0;
            m_nRowCount = m_nCellCount = 0;
        }
    }
}

// A paragraph is numbered when a "<w:numPr>" starts at an offset in
// [start, end], or a "</w:numPr>" 9 bytes after one, without the other
// completing an empty numbering element at that offset.
bool CDocxParser::IsNumbered(std::int64_t start, std::int64_t end) const {
    if (!platform::core::ReadRunningFlag()) return false;
    const std::string_view data = DocumentBytes();
    const std::int64_t skew = static_cast<std::int64_t>(kNumPrStart.size());
    bool numbered = false;
    docxml::ForEachTagStart(data, start, end + skew + 1, [&](std::int64_t pos) {
        if (pos <= end && BytesAt(data, pos, kNumPrStart) && !BytesAt(data, pos + skew, kNumPrEnd) && pos != 0)
            numbered = true;
        const std::int64_t window = pos - skew;
        if (window >= start && BytesAt(data, pos, kNumPrEnd) && !BytesAt(data, window, kNumPrStart) && window != 0)
            numbered = true;
        return !numbered;
    });
    return numbered;
}

int CDocxParser::ParseParagraph(std::int64_t start, std::int64_t end) {
    const std::string_view data = DocumentBytes();
    // The paragraph's text ends 12 bytes before its "</w:p>".
    const std::string_view paragraph = docxml::UpToZero(docxml::Slice(data, start, end));
    std::string align = ValueOr(paragraph, "<w:jc w:val=", "NULL");
    if (align != m_props.m_strAlign) {
        m_props.m_strAlign = std::move(align);
        m_bPropsChanged = true;
    }

    // Each properties block and each text lies between a start tag and the
    // next end tag of its kind. An end tag without a start since the last
    // block or text is ignored.
    std::int64_t propsStart = 0;
    bool hasPropsStart = false;
    std::int64_t textStart = 0;
    bool hasTextStart = false;
    const std::int64_t rPrSkew = static_cast<std::int64_t>(kRPrStart.size());
    const std::int64_t textSkew = 5;  // "<w:t>" or "<w:t "
    docxml::ForEachTagStart(data, start, end + rPrSkew + 1, [&](std::int64_t pos) {
        if (!platform::core::ReadRunningFlag()) return false;
        if (pos <= end && BytesAt(data, pos, kRPrStart)) {
            propsStart = pos;
            hasPropsStart = true;
        } else if (BytesAt(data, pos, kRPrEnd)) {
            const std::int64_t window = pos - rPrSkew;
            if (hasPropsStart && window >= start && window <= end && window - propsStart >= 1) {
                ApplyPropertiesBlock(docxml::UpToZero(docxml::Slice(data, propsStart + rPrSkew, pos)));
                hasPropsStart = false;
            }
        } else if (pos <= end && IsTextStartAt(data, pos)) {
            textStart = pos;
            hasTextStart = true;
        } else if (BytesAt(data, pos, kTextEnd)) {
            const std::int64_t window = pos - textSkew;
            if (hasTextStart && window >= start && window <= end && window - textStart >= 1) {
                std::string_view text = docxml::UpToZero(docxml::Slice(data, textStart + textSkew, pos));
                if (text.find("xml:space=") != std::string_view::npos)
                    text = text.substr(std::min(text.size(), kPreserveAttributeLength));
                AppendTextRun(text);
                hasTextStart = false;
            }
        }
        return true;
    });
    return 1;
}

void CDocxParser::ApplyPropertiesBlock(std::string_view block) {
    RunProps& p = m_props;
    p.m_strFont = ValueOr(block, "w:rFonts w:ascii=", "Default");
    bool hasSize = false;
    const std::string_view size = docxml::AttributeValue(block, "<w:sz w:val=", hasSize);
    if (hasSize) p.m_nSize = docxml::ParseDecimal(size) / 2;
    p.m_strColor = ValueOr(block, "<w:color w:val=", "NULL");
    p.m_strThemeColor = ValueOr(block, "w:themeColor=", "NULL");
    p.m_strThemeShade = ValueOr(block, "w:themeShade=", "NULL");
    p.m_strHighlight = ValueOr(block, "<w:highlight w:val=", "NULL");
    bool hasUnderline = false;
    const std::string_view underline = docxml::AttributeValue(block, "<w:u w:val=", hasUnderline);
    p.m_strUnderline = hasUnderline ? std::string(underline) : std::string("NULL");
    p.m_bUnderlined = hasUnderline && underline != "none";
    p.m_strLanguage = ValueOr(block, " <w:lang w:val=", "Default");
    p.m_bBold = block.find("<w:b/>") != std::string_view::npos;
    p.m_bItalic = block.find("<w:i/>") != std::string_view::npos;
    m_bPropsChanged = true;
}

void CDocxParser::AppendTextRun(std::string_view text) {
    if (m_bPropsChanged) {
        if (!m_pPropsSnapshot || *m_pPropsSnapshot != m_props)
            m_pPropsSnapshot = std::make_shared<const RunProps>(m_props);
        m_bPropsChanged = false;
    }
    RunRecord run;
    run.m_pProps = m_pPropsSnapshot;
    run.m_strText.assign(text.data(), text.size());
    run.m_bInTable = m_run.m_bInTable;
    run.m_nRow = m_run.m_nRow;
    run.m_nCell = m_run.m_nCell;
    m_arrRuns.push_back(std::move(run));
}
