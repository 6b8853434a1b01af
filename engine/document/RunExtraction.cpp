// Run extraction: turns the pruned tokens into run records, each with the
// formatting of its own run and the alignment and numbering of its paragraph.
#include <algorithm>
#include <new>
#include <utility>

#include "engine/document/CDocxParser.h"
#include "engine/document/CountedLists.h"
#include "engine/document/HostParagraphs.h"
#include "engine/document/LoneParagraphs.h"
#include "engine/document/OnOffProperty.h"
#include "engine/document/Progress.h"
#include "engine/document/TextElements.h"
#include "engine/document/TextGaps.h"
#include "engine/document/XmlBytes.h"

using docxml::ByteAt;
using docxml::BytesAt;

namespace {

constexpr std::string_view kNumPrStart = "<w:numPr>";
constexpr std::string_view kNumPrEnd = "</w:numPr>";
constexpr std::string_view kRPrStart = "<w:rPr>";
constexpr std::string_view kRPrEnd = "</w:rPr>";
constexpr std::string_view kRunEnd = "</w:r>";
constexpr std::string_view kPPrEnd = "</w:pPr>";
constexpr std::string_view kAlign = "<w:jc w:val=";
// How far before its end tag a paragraph's window offset lies for each end
// tag: the start tag's length.
constexpr std::int64_t kRPrSkew = 7;
constexpr std::int64_t kNumPrSkew = 9;
// A text longer than this is copied a piece of this size at a time.
constexpr std::size_t kLongTextPiece = std::size_t(8) << 20;
// The last offset at which a text's "</w:t>" may begin in the paragraph
// whose end offset is end: right before the paragraph's "</w:p>", so that
// the last run's text counts when the run's own end tag was lost.
constexpr std::int64_t LastTextEnd(std::int64_t end) {
    return end + kParaEndSkew - static_cast<std::int64_t>(kTextEndTag.size());
}
// libstdc++ keeps a text of up to 15 bytes inside the string object.
constexpr std::size_t kInlineTextBytes = 15;

// The patterns of a properties block. Each holds "w:" at colon - 1, which
// the block scan below uses to find every occurrence with one pass.
// kChange, the record of the run's earlier formatting (a tracked change, the
// block's last element), ends the run's own properties.
enum BlockPattern { kFont, kThemeColor, kThemeShade, kSize, kColor, kHighlight, kUnderline, kLanguage, kBold, kItalic, kChange, kPatternCount };
struct PatternInfo {
    std::string_view text;
    std::size_t colon;
};
constexpr PatternInfo kPatterns[kPatternCount] = {
    {"w:rFonts w:ascii=", 1}, {"w:themeColor=", 1}, {"w:themeShade=", 1},        {"<w:sz w:val=", 2},
    {"<w:color w:val=", 2},   {"<w:highlight w:val=", 2}, {"<w:u w:val=", 2}, {" <w:lang w:val=", 3},
    {"<w:b", 2},              {"<w:i", 2},                 {"<w:rPrChange", 2},
};

// First index of every pattern in block (npos when absent), up to the
// block's record of an earlier formatting.
struct BlockMatches {
    std::size_t at[kPatternCount];

    explicit BlockMatches(std::string_view block) {
        for (std::size_t& a : at) a = std::string_view::npos;
        const char* base = block.data();
        std::size_t from = 0;
        while (from < block.size()) {
            const void* hit = std::memchr(base + from, ':', block.size() - from);
            if (!hit) break;
            const std::size_t colon = static_cast<std::size_t>(static_cast<const char*>(hit) - base);
            from = colon + 1;
            if (colon == 0 || block[colon - 1] != 'w' || colon + 1 >= block.size()) continue;
            switch (block[colon + 1]) {
                case 'r':
                    if (Try(block, colon, kChange)) return;
                    Try(block, colon, kFont);
                    break;
                case 't': Try(block, colon, kThemeColor), Try(block, colon, kThemeShade); break;
                case 's': Try(block, colon, kSize); break;
                case 'c': Try(block, colon, kColor); break;
                case 'h': Try(block, colon, kHighlight); break;
                case 'u': Try(block, colon, kUnderline); break;
                case 'l': Try(block, colon, kLanguage); break;
                case 'b': Try(block, colon, kBold); break;
                case 'i': Try(block, colon, kItalic); break;
                default: break;
            }
        }
    }

    bool Found(BlockPattern p) const { return at[p] != std::string_view::npos; }

    // The pattern's attribute value, or fallback when the block lacks it.
    std::string ValueOr(std::string_view block, BlockPattern p, const char* fallback) const {
        if (!Found(p)) return fallback;
        return std::string(docxml::QuotedValueFrom(block, at[p] + kPatterns[p].text.size()));
    }

private:
    // True when p is found here for the first time.
    bool Try(std::string_view block, std::size_t colon, BlockPattern p) {
        if (Found(p) || colon < kPatterns[p].colon) return false;
        const std::size_t start = colon - kPatterns[p].colon;
        if (!BytesAt(block, static_cast<std::int64_t>(start), kPatterns[p].text)) return false;
        // Bold and italic are whole element names, read however written.
        const std::size_t nameEnd = start + kPatterns[p].text.size();
        if ((p == kBold || p == kItalic) && !EndsElementName(ByteAt(block, static_cast<std::int64_t>(nameEnd))))
            return false;
        at[p] = start;
        return true;
    }
};

}  // namespace

void CDocxParser::ExtractRuns() {
    ProgressSender progress(m_hNotifyWnd);
    progress.Range(0, 100);
    progress.Position(0);
    const std::size_t count = m_arrTags.size();
    if (count == 0 || m_bOverBudget) return;
    BeginTextPass();
    const std::string_view data = DocumentBytes();
    std::size_t visited = 0;  // paragraph and table starts so far
    m_nReleasedBelow = 0;
    // A paragraph start whose end tag was lost still gives its text, up to
    // where the next tag begins (the last token too, when it is one).
    const std::size_t loneBytes = (count + 7) / 8;
    if (!TakeBytes(loneBytes)) return;
    std::size_t readBelow = data.size();
    const std::vector<bool> lone = LoneParagraphStarts(m_arrTags, data, [&](std::int64_t offset) {
        // The pass reads only the start tags' few bytes; what it has passed
        // goes back in steps, as the scan's pages did.
        const std::size_t from = static_cast<std::size_t>(std::max<std::int64_t>(0, offset));
        if (from + (std::size_t(1) << 20) > readBelow) return;
        m_part.ReleasePages(from, readBelow);
        readBelow = from;
    });

    // The paragraphs that hold others (a text box's) in the stretch being walked.
    std::vector<HostParagraph> hosts;
    std::size_t hostCursor = 0;
    m_pHosts = &hosts;
    m_alternates.Clear();

    for (std::size_t t = 0; t < count; ++t) {
        if (!KeepGoing()) break;
        const DocTag tag = m_arrTags[t];
        const bool last = t + 1 == count;
        if (last && !lone[t]) break;
        ReleasePartBelow(tag.m_nPos);
        const DocTag next = last ? DocTag() : m_arrTags[t + 1];
        // A text box's paragraphs in a Fallback whose Choice gave text are
        // left out: the box's text comes once.
        m_passPlace = AlternateContent::kOutside;
        if (m_alternates.HasNoted()) {
            m_passPlace = m_alternates.PlaceOf(DocTagBegin(tag));
            if (m_alternates.Passed()) {
                m_alternates.Clear();
            } else if (!m_alternates.Stands(m_passPlace)) {
                SetNumbered(false);
                continue;
            }
        }
        if (tag.m_kind == DocTagKind::ParaStart) {
            ++visited;
            // A self-closing paragraph has no end tag of its own.
            const bool selfClosing = docxml::IsSelfClosingTagAt(data, tag.m_nPos);
            if (next.m_kind == DocTagKind::ParaEnd && !selfClosing) {
                progress.Position(static_cast<std::int64_t>(visited * 100 / count));
                ParseParagraphTags(tag.m_nPos, next.m_nPos, true);
            } else if (lone[t]) {
                progress.Position(static_cast<std::int64_t>(visited * 100 / count));
                ParseParagraphTags(tag.m_nPos, LoneParagraphEnd(m_arrTags, t, data) - kParaEndSkew, true);
            } else if (!selfClosing) {
                // A paragraph that holds others: its own text, to its own
                // end; the paragraphs inside it come after it, each on its own.
                while (hostCursor < hosts.size() && hosts[hostCursor].start < t) ++hostCursor;
                if (hostCursor == hosts.size() || hosts[hostCursor].start != t) {
                    if (!FindHostParagraphs(*this, t, hosts)) break;
                    hostCursor = 0;
                }
                if (hostCursor < hosts.size() && hosts[hostCursor].start == t && hosts[hostCursor].end != t) {
                    const std::uint32_t own = hosts[hostCursor].end;
                    progress.Position(static_cast<std::int64_t>(visited * 100 / count));
                    ParseParagraphTags(tag.m_nPos, m_arrTags[own].m_nPos, true);
                }
            }
            if (!Append(m_arrRuns, MakeSeparatorRecord(m_run.m_nRow, m_run.m_nCell))) break;
        }
        SetNumbered(false);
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
    m_passPlace = AlternateContent::kOutside;
    m_alternates.Clear();
    m_pHosts = nullptr;
    ReleaseCounted(hosts, *this);
    GiveBackBytes(loneBytes);
    // The runs hold their own copies: the part's pages are not needed again
    // for the page (the rebuild, which reads them, does not come after this).
    m_part.ReleasePages(0, data.size());
}

int CDocxParser::ParseParagraph(std::int64_t start, std::int64_t end) {
    ParseParagraphTags(start, end, false);
    return 1;
}

void CDocxParser::SetNumbered(bool numbered) {
    if (m_props.m_bNumbered == numbered) return;
    m_props.m_bNumbered = numbered;
    m_bPropsChanged = true;
}

// One pass over the paragraph's tags collects what the runs need: the first
// alignment, the numbering elements and the properties and text tags, each
// taken in the range that its window allows (a window at every offset from
// start through end). The alignment and the numbering apply to every run of
// the paragraph, so the runs are made after the pass.
void CDocxParser::ParseParagraphTags(std::int64_t start, std::int64_t end, bool checkNumbering) {
    if (!KeepGoing()) return;
    const std::string_view data = DocumentBytes();
    bool numbered = false;
    std::int64_t align = -1;
    m_paraEvents.clear();
    // The paragraphs and tables nested in this one (a text box's) are parsed
    // on their own after it: of their tags only their start and end are
    // recorded here (the run check still sees their runs). A paragraph or
    // table start outside any text box is not nested but the next one at
    // this paragraph's level: this paragraph lost its end tag there, and its
    // pass ends.
    int nested = 0;    // depth of the nested paragraph or table being passed over
    int boxes = 0;     // text box contents open at this paragraph's level
    bool cut = false;  // the pass ended at the next paragraph or table
    // Records a tag of this paragraph's own; false (ending the pass) when the
    // budget forbids it.
    const auto event = [&](ParaEvent::Kind kind, std::int64_t pos) {
        return nested > 0 || Append(m_paraEvents, ParaEvent{kind, static_cast<std::int32_t>(pos)});
    };
    // Where the pass goes on after passing over a nested paragraph or table
    // whose end it knows (-1: at the next tag).
    std::int64_t resume = -1;
    const auto nestStart = [&](std::int64_t pos) {
        if (nested == 0 && boxes == 0) {
            cut = true;
            return true;
        }
        if (nested == 0) {
            // Passed over whole when its end is known, so that boxes inside
            // boxes cost one pass each.
            const std::int64_t endTag = NestedEndTag(pos);
            if (endTag > pos) {
                resume = endTag + 1;
                return event(ParaEvent::kNestStart, pos) && event(ParaEvent::kNestEnd, endTag);
            }
        }
        const bool kept = event(ParaEvent::kNestStart, pos);
        ++nested;
        return kept;
    };
    const auto nestEnd = [&](std::int64_t pos) {
        if (nested == 0) return true;
        --nested;
        return event(ParaEvent::kNestEnd, pos);
    };
    bool room = true;
    m_runCheck.BeginParagraph(*this, end + kParaEndSkew, true);
    // The run check is told of the run and text tags as they are told apart.
    // It goes on past a nested paragraph or table that it passed over whole.
    for (std::int64_t from = start; room && !cut && from >= 0; from = std::exchange(resume, -1))
    docxml::ForEachTagStart(data, from, end + kNumPrSkew + 1, [&](std::int64_t pos) {
        const char second = ByteAt(data, pos + 1);
        if (second == 'w') {
            switch (ByteAt(data, pos + 3)) {
                case 'r':
                    if (pos <= end && BytesAt(data, pos, kRPrStart))
                        room = event(ParaEvent::kPropsStart, pos);
                    else if (docxml::IsRunStartAt(data, pos))
                        room = m_runCheck.RunStart(pos) && event(ParaEvent::kRunBoundary, pos);
                    break;
                case 't':
                    if (IsTextStartAt(data, pos))
                        room = m_runCheck.TextStart(pos) && (pos > end || event(ParaEvent::kTextStart, pos));
                    else if (pos <= end && TextGapAt(data, pos) == TextGap::Tab)
                        room = event(ParaEvent::kTab, pos);
                    else if (nested == 0 && BytesAt(data, pos, kBoxContentStart))
                        ++boxes;
                    else if (pos > start && pos <= end && docxml::IsTableStartAt(data, pos))
                        room = nestStart(pos);
                    break;
                case 'b':
                case 'c':
                    if (pos <= end && TextGapAt(data, pos) == TextGap::Break) room = event(ParaEvent::kBreak, pos);
                    break;
                case 'p':
                    if (pos > start && pos <= end && docxml::IsParaStartAt(data, pos) && !docxml::IsSelfClosingTagAt(data, pos))
                        room = nestStart(pos);
                    break;
                case 'j':
                    if (align < 0 && nested == 0 && BytesAt(data, pos, kAlign)) align = pos;
                    break;
                case 'n':
                    // Numbered unless "<w:numPr>" and "</w:numPr>" form one empty element.
                    if (checkNumbering && nested == 0 && pos <= end && pos != 0 && BytesAt(data, pos, kNumPrStart) &&
                        !BytesAt(data, pos + kNumPrSkew, kNumPrEnd))
                        numbered = true;
                    break;
                default: break;
            }
        } else if (second == '/') {
            switch (ByteAt(data, pos + 4)) {
                case 'r':
                    if (pos - kRPrSkew >= start && pos - kRPrSkew <= end && BytesAt(data, pos, kRPrEnd)) {
                        room = event(ParaEvent::kPropsEnd, pos);
                    } else if (BytesAt(data, pos, kRunEnd)) {
                        m_runCheck.RunEnd(pos);
                        room = event(ParaEvent::kRunBoundary, pos);
                    }
                    break;
                case 'p':
                    // The paragraph mark's properties end here; they format no run.
                    if (BytesAt(data, pos, kPPrEnd))
                        room = event(ParaEvent::kRunBoundary, pos);
                    else if (BytesAt(data, pos, kParaEndTag))  // the own end lies past the range
                        room = nestEnd(pos);
                    break;
                case 't':
                    if (pos - kTextSkew >= start && pos <= LastTextEnd(end) && BytesAt(data, pos, kTextEndTag))
                        room = event(ParaEvent::kTextEnd, pos);
                    else if (nested == 0 && boxes > 0 && BytesAt(data, pos, kBoxContentEnd))
                        --boxes;
                    else if (BytesAt(data, pos, kTableEndTag))
                        room = nestEnd(pos);
                    break;
                case ':':
                    if (ByteAt(data, pos + 2) == 'm') room = event(ParaEvent::kAlternate, pos);
                    break;
                case 'n': {
                    const std::int64_t window = pos - kNumPrSkew;
                    if (checkNumbering && nested == 0 && window >= start && window != 0 && BytesAt(data, pos, kNumPrEnd) &&
                        !BytesAt(data, window, kNumPrStart))
                        numbered = true;
                    break;
                }
                default: break;
            }
        } else if (second == 'm' && ByteAt(data, pos + 2) == 'c' && ByteAt(data, pos + 3) == ':') {
            room = event(ParaEvent::kAlternate, pos);
        }
        return room && !cut && resume < 0;
    });
    if (!room) return;

    if (checkNumbering) SetNumbered(numbered);
    // The alignment is read from the paragraph's text, which ends 12 bytes
    // before its "</w:p>" and at its first zero byte.
    std::string alignValue = "NULL";
    if (align >= 0) {
        const std::string_view paragraph = docxml::UpToZero(docxml::Slice(data, start, end));
        const std::size_t at = static_cast<std::size_t>(align - start);
        if (at + kAlign.size() <= paragraph.size()) alignValue = std::string(docxml::QuotedValueFrom(paragraph, at + kAlign.size()));
    }
    if (alignValue != m_props.m_strAlign) {
        m_props.m_strAlign = std::move(alignValue);
        m_bPropsChanged = true;
    }

    // Each text lies between a start tag and the next end tag of its kind; an
    // end tag without a start since the last text is ignored. A run's
    // formatting is its own properties block, from its start tag to the
    // first end tag after it: nothing carries over from an earlier run, the
    // paragraph mark or an earlier paragraph.
    ClearRunFormatting();
    m_run.m_bParaStart = true;
    std::int64_t propsStart = -1;
    std::int64_t textStart = -1;
    // A gap counts only between two texts: the records past the last text
    // are taken back when the paragraph ends.
    bool textKept = false;
    std::size_t runsToLastText = m_arrRuns.size();
    if (m_alternates.Passed()) m_alternates.Clear();
    m_alternates.BeginPass(m_passPlace);
    for (const ParaEvent& tag : m_paraEvents) {
        if (!KeepGoing()) break;
        switch (tag.kind) {
            case ParaEvent::kNestStart: m_alternates.NoteParagraph(tag.pos); break;
            case ParaEvent::kNestEnd:
                m_alternates.EndParagraph(tag.pos + static_cast<std::int64_t>(
                                                        (ByteAt(data, tag.pos + 4) == 't' ? kTableEndTag : kParaEndTag).size()));
                break;
            case ParaEvent::kAlternate: m_alternates.Tag(data, tag.pos); break;
            case ParaEvent::kPropsStart:
                if (propsStart < 0) propsStart = tag.pos;  // a block nested in it belongs to it
                break;
            case ParaEvent::kTextStart: textStart = tag.pos; break;
            case ParaEvent::kRunBoundary:
                ClearRunFormatting();
                propsStart = -1;
                break;
            case ParaEvent::kPropsEnd:
                if (propsStart >= 0 && tag.pos - kRPrSkew - propsStart >= 1) {
                    ApplyPropertiesBlock(docxml::UpToZero(docxml::Slice(data, propsStart + kRPrSkew, tag.pos)));
                    propsStart = -1;
                }
                break;
            case ParaEvent::kTextEnd:
                if (textStart >= 0 && tag.pos - kTextSkew - textStart >= 1) {
                    const std::string_view text = ElementText(data, textStart, tag.pos);
                    const AlternateContent::Place here = m_alternates.Here();
                    if (m_alternates.Stands(here) && m_runCheck.Keeps(textStart, tag.pos, text)) {
                        AppendTextRun(text);
                        if (!text.empty()) m_alternates.GaveText(here);
                        textKept = true;
                        runsToLastText = m_arrRuns.size();
                    }
                    textStart = -1;
                }
                break;
            case ParaEvent::kTab:
            case ParaEvent::kBreak:
                if (textKept) AppendGapRecord(tag.kind == ParaEvent::kTab ? TextGap::Tab : TextGap::Break);
                break;
        }
    }
    if (m_arrRuns.size() > runsToLastText)
        m_arrRuns.erase(m_arrRuns.begin() + static_cast<std::ptrdiff_t>(runsToLastText), m_arrRuns.end());
    m_alternates.EndPass(end + kParaEndSkew);
}

std::vector<ParagraphPiece> CDocxParser::ParagraphTexts(std::int64_t start, std::int64_t end) {
    // The text tags as ParseParagraphTags takes them: start tags at offsets
    // start through end, end tags from start through the paragraph's end;
    // each text from a start to the next end, kept when its run is whole;
    // the gaps as it takes them, between two kept texts, and a line break
    // where a paragraph nested in this one (a text box's) ends. A text box
    // given twice (its paragraphs lie inside this one) gives its text once
    // (see AlternateContent).
    const std::string_view data = DocumentBytes();
    struct Element {
        std::int64_t start, endTag;
        TextGap gap;
        AlternateContent::Place place;
    };
    std::vector<Element> elements;
    std::int64_t textStart = -1;
    AlternateContent alternates;
    alternates.BeginPass(AlternateContent::kOutside);
    m_runCheck.BeginParagraph(*this, end + kParaEndSkew, false);
    docxml::ForEachTagStart(data, start, LastTextEnd(end) + 1, [&](std::int64_t pos) {
        if (!m_runCheck.Tag(pos)) return false;
        if (pos <= end && IsTextStartAt(data, pos)) {
            textStart = pos;
        } else if (pos - kTextSkew >= start && BytesAt(data, pos, kTextEndTag)) {
            if (textStart >= 0 && pos - kTextSkew - textStart >= 1) {
                elements.push_back({textStart, pos, TextGap::None, alternates.Here()});
                textStart = -1;
            }
        } else if (ByteAt(data, pos + 1) == 'm' || (ByteAt(data, pos + 1) == '/' && ByteAt(data, pos + 2) == 'm')) {
            alternates.Tag(data, pos);
        } else if (pos <= end) {
            const TextGap gap = BytesAt(data, pos, kParaEndTag) ? TextGap::Break : TextGapAt(data, pos);
            if (gap != TextGap::None) elements.push_back({pos, pos, gap, alternates.Here()});
        }
        return true;
    });
    std::vector<ParagraphPiece> texts;
    std::size_t toLastText = 0;
    for (const Element& e : elements) {
        if (!alternates.Stands(e.place)) continue;
        if (e.gap != TextGap::None) {
            if (toLastText > 0) texts.push_back({{}, e.gap});
            continue;
        }
        const std::string_view text = ElementText(data, e.start, e.endTag);
        if (m_runCheck.Keeps(e.start, e.endTag, text)) {
            texts.push_back({text, TextGap::None});
            toLastText = texts.size();
            if (!text.empty()) alternates.GaveText(e.place);
        }
    }
    texts.resize(toLastText);
    return texts;
}

void CDocxParser::ClearRunFormatting() {
    m_props.ClearRunFormatting();
    m_bPropsChanged = true;
}

void CDocxParser::ApplyPropertiesBlock(std::string_view block) {
    const BlockMatches found(block);
    RunProps& p = m_props;
    p.m_strFont = found.ValueOr(block, kFont, "Default");
    if (found.Found(kSize))
        p.m_nSize = docxml::ParseDecimal(docxml::QuotedValueFrom(block, found.at[kSize] + kPatterns[kSize].text.size())) / 2;
    p.m_strColor = found.ValueOr(block, kColor, "NULL");
    p.m_strThemeColor = found.ValueOr(block, kThemeColor, "NULL");
    p.m_strThemeShade = found.ValueOr(block, kThemeShade, "NULL");
    p.m_strHighlight = found.ValueOr(block, kHighlight, "NULL");
    p.m_strUnderline = found.ValueOr(block, kUnderline, "NULL");
    p.m_bUnderlined = found.Found(kUnderline) && p.m_strUnderline != "none";
    p.m_strLanguage = found.ValueOr(block, kLanguage, "Default");
    p.m_bBold = found.Found(kBold) && OnOffPropertyIsOn(block, found.at[kBold] + kPatterns[kBold].text.size());
    p.m_bItalic = found.Found(kItalic) && OnOffPropertyIsOn(block, found.at[kItalic] + kPatterns[kItalic].text.size());
    m_bPropsChanged = true;
}

void CDocxParser::AppendGapRecord(TextGap gap) {
    RunRecord record;
    record.m_gap = gap;
    record.m_bInTable = m_run.m_bInTable;
    record.m_nRow = m_run.m_nRow;
    record.m_nCell = m_run.m_nCell;
    Append(m_arrRuns, std::move(record));
}

void CDocxParser::AppendTextRun(std::string_view text) {
    if (!HasRoomFor(m_arrRuns, text.size() + 1)) return;  // before the text is copied
    if (m_bPropsChanged) {
        if (!m_pPropsSnapshot || *m_pPropsSnapshot != m_props) m_pPropsSnapshot = m_propsPool.Get(m_props);
        m_bPropsChanged = false;
    }
    RunRecord run;
    run.m_pProps = m_pPropsSnapshot;
    if (!CopyText(text, run.m_strText)) return;
    run.m_bParaStart = m_run.m_bParaStart;
    run.m_bInTable = m_run.m_bInTable;
    run.m_nRow = m_run.m_nRow;
    run.m_nCell = m_run.m_nCell;
    if (Append(m_arrRuns, std::move(run), text.size() > kInlineTextBytes ? text.size() + 1 : 0))
        m_run.m_bParaStart = false;
}

bool CDocxParser::CopyText(std::string_view text, std::string& out) {
    if (text.size() <= kLongTextPiece) {
        out.assign(text.data(), text.size());
        return true;
    }
    // A long text is copied a piece at a time, the part's pages behind each
    // piece given back, so that the text is not held twice (mapped and copied).
    try {
        out.reserve(text.size());
    } catch (const std::bad_alloc&) {
        m_bOverBudget = true;
        return false;
    }
    const std::string_view part = DocumentBytes();
    const bool inPart = text.data() >= part.data() && text.data() + text.size() <= part.data() + part.size();
    while (!text.empty()) {
        const std::size_t take = std::min(text.size(), kLongTextPiece);
        out.append(text.data(), take);
        text.remove_prefix(take);
        if (inPart) m_part.ReleasePages(static_cast<std::size_t>(text.data() - part.data()) - take,
                                        static_cast<std::size_t>(text.data() - part.data()));
    }
    return true;
}
