#include "engine/document/RunCheck.h"

#include <algorithm>

#include "engine/document/CDocxParser.h"
#include "engine/document/CountedLists.h"
#include "engine/document/RunPrefixes.h"
#include "engine/document/TextElements.h"
#include "engine/document/XmlBytes.h"
#include "engine/document/XmlCheck.h"
#include "platform/core/RunningFlag.h"

using docxml::ByteAt;
using docxml::BytesAt;

namespace {

constexpr std::uint32_t kNoRun = ~std::uint32_t(0);
// The checker is bound to the prefixes around a text that stands in no run.
constexpr std::uint32_t kLoneText = kNoRun - 1;
enum : std::uint8_t { kNotJudged, kWhole, kBroken };
constexpr std::string_view kRunEnd = "</w:r>";

// A run is fed to the checker this much at a time: its working memory is
// counted, and the running flag read, after each piece.
constexpr std::size_t kFeedPiece = 64 * 1024;

}  // namespace

RunCheck::RunCheck() = default;
RunCheck::~RunCheck() = default;

void RunCheck::BindRootPrefixes() {
    m_outer = xmlcheck::RunOuterBindings(m_part, m_bodyFrom);
    m_declarations.Reset(m_bodyFrom);
    m_checker = std::make_unique<xmlcheck::XmlChecker>(xmlcheck::XmlChecker::Mode::Fragment);
    m_checker->SetOuterBindings(m_outer);
    m_checker->SetRunsHoldElementsOnly(true);
    m_fed.run = kNoRun;
    m_boundTo = kNoRun;
    // The remembered tags take at most a small share of the budget.
    constexpr std::size_t kMostRememberedTags = 1024;
    m_quick.Bind(m_outer, std::min(kMostRememberedTags, m_engine->MemoryBudget() / 2048));
    m_boundPart = m_part.data();
}

void RunCheck::ResetChecker() {
    m_checker->Reset();
    m_fed.run = kNoRun;
}

void RunCheck::BeginPass(const CDocxParser& engine) {
    m_on = !engine.PartKnownWhole();
    m_watchStep = engine.PartDecodedAs() == PartDecoding::Shifted;
    m_debrisInRow = 0;
    m_lastCounted = -1;
}

void RunCheck::BeginParagraph(CDocxParser& engine, std::int64_t end, bool stoppable) {
    m_on = !engine.PartKnownWhole();
    if (!m_on) return;
    m_watchStep = engine.PartDecodedAs() == PartDecoding::Shifted;
    m_engine = &engine;
    m_part = engine.DocumentBytes();
    if (!m_checker || m_boundPart != m_part.data()) BindRootPrefixes();
    // The runs of the last paragraph are gone, and what was bound for one of them.
    BindPrefixesFor(kNoRun);
    m_paraEnd = std::min<std::int64_t>(end, static_cast<std::int64_t>(m_part.size()));
    m_stoppable = stoppable;
    m_runs.clear();
    m_open.clear();
    m_openBoxes.clear();
    m_texts.clear();
    m_textCursor = 0;
    m_runsClosed = false;
    m_fed.run = kNoRun;
}

bool RunCheck::Tag(std::int64_t pos) {
    if (!m_on) return true;
    if (BytesAt(m_part, pos, kRunEnd)) {
        RunEnd(pos);
        return true;
    }
    if (docxml::IsRunStartAt(m_part, pos)) return RunStart(pos);
    if (BytesAt(m_part, pos, kParaEndTag) || docxml::IsParaStartAt(m_part, pos)) {
        ParagraphTag(pos);
        return true;
    }
    if (BytesAt(m_part, pos, kBoxContentStart) && !docxml::IsSelfClosingTagAt(m_part, pos)) {
        BoxStart(pos);
        return true;
    }
    if (BytesAt(m_part, pos, kBoxContentEnd)) {
        BoxEnd(pos);
        return true;
    }
    return !IsTextStartAt(m_part, pos) || TextStart(pos);
}

bool RunCheck::RunStart(std::int64_t pos) {
    if (!m_on || pos >= m_paraEnd) return true;
    // An empty run ("<w:r/>") holds nothing. The quick check's read of the
    // start tag tells, and spares reading it again when the run is judged.
    const char fourth = ByteAt(m_part, pos + 4);
    if (fourth == '/') return true;
    const xmlcheck::QuickFragmentCheck::StartTag tag = m_quick.ReadStartTag(m_part, pos, m_paraEnd);
    if (tag.end < 0 ? fourth != '>' && docxml::IsSelfClosingTagAt(m_part, pos) : tag.selfClosing) return true;
    const std::uint32_t index = static_cast<std::uint32_t>(m_runs.size());
    const Run run{static_cast<std::int32_t>(pos), 0, 0, static_cast<std::int32_t>(tag.end),
                  static_cast<std::uint8_t>(tag.nameSize), kNotJudged, false, false, false};
    return PushCounted(m_runs, run, *m_engine) && PushCounted(m_open, index, *m_engine) &&
           PushCounted(m_openBoxes, std::uint32_t(0), *m_engine);
}

bool RunCheck::TextStart(std::int64_t pos) {
    if (!m_on || pos >= m_paraEnd) return true;
    const NotedText text{static_cast<std::int32_t>(pos), m_open.empty() ? kNoRun : m_open.back()};
    return PushCounted(m_texts, text, *m_engine);
}

void RunCheck::RunEnd(std::int64_t pos) {
    if (!m_on || pos >= m_paraEnd || m_open.empty()) return;
    Run& run = m_runs[m_open.back()];
    m_open.pop_back();
    m_openBoxes.pop_back();
    run.end = static_cast<std::int32_t>(pos + static_cast<std::int64_t>(kRunEnd.size()));
    run.after = static_cast<std::uint32_t>(m_runs.size());
    run.closed = true;
}

void RunCheck::ParagraphTag(std::int64_t pos) {
    if (m_on && pos < m_paraEnd) EndRunsOutsideBoxes(pos);
}

void RunCheck::BoxStart(std::int64_t pos) {
    if (m_on && pos < m_paraEnd && !m_openBoxes.empty()) ++m_openBoxes.back();
}

void RunCheck::BoxEnd(std::int64_t pos) {
    if (!m_on || pos >= m_paraEnd) return;
    // The runs still open inside the box lost their end tags there.
    EndRunsOutsideBoxes(pos);
    if (!m_openBoxes.empty()) --m_openBoxes.back();
}

void RunCheck::EndRunsOutsideBoxes(std::int64_t end) {
    while (!m_open.empty() && m_openBoxes.back() == 0) {
        Run& run = m_runs[m_open.back()];
        run.end = static_cast<std::int32_t>(end);
        run.after = static_cast<std::uint32_t>(m_runs.size());
        m_open.pop_back();
        m_openBoxes.pop_back();
    }
}

void RunCheck::EndOpenRuns(std::int64_t end) {
    for (const std::uint32_t index : m_open) {
        m_runs[index].end = static_cast<std::int32_t>(end);
        m_runs[index].after = static_cast<std::uint32_t>(m_runs.size());
    }
    m_open.clear();
    m_openBoxes.clear();
}

void RunCheck::CloseOpenRuns() {
    EndOpenRuns(m_paraEnd);
    m_runsClosed = true;
}

bool RunCheck::Feed(std::string_view bytes) {
    xmlcheck::XmlChecker& checker = *m_checker;
    do {
        if (m_stoppable && !platform::core::ReadRunningFlag()) return false;
        const std::string_view piece = bytes.substr(0, kFeedPiece);
        bytes.remove_prefix(piece.size());
        if (!checker.Feed(piece) || !CountCheckerBytes()) return false;
    } while (!bytes.empty());
    return true;
}

bool RunCheck::CountCheckerBytes() {
    const std::size_t working = m_checker->WorkingBytes() + m_quick.Bytes();
    if (working > m_checkerBytes) {
        if (!m_engine->TakeBytes(working - m_checkerBytes)) return false;
        m_checkerBytes = working;
    }
    return true;
}

bool RunCheck::Judge(std::uint32_t index) {
    Run& run = m_runs[index];
    if (run.verdict != kNotJudged) return run.verdict == kWhole;
    bool whole = true;
    if (run.after == index + 1) {
        xmlcheck::QuickFragmentCheck::StartTag first;
        first.end = run.content;
        first.nameSize = run.nameSize;
        whole = IsWholePiece(run.start, run.end, &first);
    } else {
        ResetChecker();
        // The run's own bytes: the runs nested in it are judged on their own.
        std::int64_t from = run.start;
        for (std::uint32_t child = index + 1; whole && child < run.after; child = m_runs[child].after) {
            whole = Feed(docxml::Slice(m_part, from, m_runs[child].start));
            from = m_runs[child].end;
        }
        whole = whole && Feed(docxml::Slice(m_part, from, run.end)) && m_checker->Finish();
    }
    run.verdict = whole ? kWhole : kBroken;
    return whole;
}

bool RunCheck::JudgeAsFarAs(std::uint32_t index, std::int64_t to) {
    const Run& run = m_runs[index];
    // The texts of a run are asked about in order, so the checker goes on
    // from where it stopped; anything else read in between starts it over.
    if (m_fed.run != index || to < m_fed.to) {
        ResetChecker();
        m_fed = FedRun{index, run.start, index + 1, true};
    }
    // The run's own bytes: the runs nested in it are judged on their own.
    while (m_fed.whole && m_fed.next < run.after && m_runs[m_fed.next].start < to) {
        const Run& child = m_runs[m_fed.next];
        // A run that starts inside this text and ends past it: markup in the text.
        if (child.end > to) return false;
        m_fed.whole = Feed(docxml::Slice(m_part, m_fed.to, child.start));
        m_fed.to = child.end;
        m_fed.next = child.after;
    }
    if (m_fed.whole && to > m_fed.to) {
        m_fed.whole = Feed(docxml::Slice(m_part, m_fed.to, to));
        m_fed.to = to;
    }
    return m_fed.whole;
}

bool RunCheck::IsWholePiece(std::int64_t from, std::int64_t to,
                            const xmlcheck::QuickFragmentCheck::StartTag* first) {
    // A piece the strict check would take in one feed: the quick check
    // answers for most, with the running flag read and the memory counted
    // as that feed would.
    if (to - from <= static_cast<std::int64_t>(kFeedPiece) && to <= static_cast<std::int64_t>(m_part.size()) &&
        m_quick.SurelyWhole(m_part, from, to, first))
        return (!m_stoppable || platform::core::ReadRunningFlag()) && (m_checkerBytes != 0 || CountCheckerBytes());
    ResetChecker();
    return Feed(docxml::Slice(m_part, from, to)) && m_checker->Finish();
}

bool RunCheck::MarkupAroundIsWhole(std::uint32_t run, std::int64_t textStart, std::int64_t endTag) {
    const std::int64_t textEnd = endTag + static_cast<std::int64_t>(kTextEndTag.size());
    if (run == kNoRun) {
        BindPrefixesFor(kNoRun);
        return IsWholePiece(textStart, textEnd) ||
               (BindEnclosingPrefixes(textStart, kLoneText) && IsWholePiece(textStart, textEnd));
    }
    Run& r = m_runs[run];
    BindPrefixesFor(r.enclosing ? run : kNoRun);
    const bool whole = r.closed ? Judge(run) : JudgeAsFarAs(run, textEnd);
    // Prefixes that the elements around the run declare count for it too:
    // a broken run is judged again with them, once, when there are any.
    if (whole || r.enclosingTried) return whole;
    r.enclosingTried = true;
    if (!BindEnclosingPrefixes(r.start, run)) return false;
    r.enclosing = true;
    r.verdict = kNotJudged;
    return r.closed ? Judge(run) : JudgeAsFarAs(run, textEnd);
}

void RunCheck::BindPrefixesFor(std::uint32_t owner) {
    if (owner == m_boundTo) return;
    if (owner == kNoRun || !BindEnclosingPrefixes(m_runs[owner].start, owner)) {
        m_checker->SetOuterBindings(m_outer);
        m_boundTo = kNoRun;
        ResetChecker();
    }
}

bool RunCheck::BindEnclosingPrefixes(std::int64_t pos, std::uint32_t owner) {
    if (!m_declarations.NearBefore(m_part, pos)) return false;
    const std::vector<xmlcheck::NamespaceBinding> enclosing = xmlcheck::EnclosingDeclarations(m_part, m_bodyFrom, pos);
    if (enclosing.empty()) return false;
    m_checker->SetOuterBindings(xmlcheck::WithInner(m_outer, enclosing));
    m_boundTo = owner;
    ResetChecker();
    return true;
}

bool RunCheck::Keeps(std::int64_t textStart, std::int64_t endTag, std::string_view text) {
    if (!m_on) return true;
    // Only the texts past the point where the step was lost go: one asked
    // about again from before it (the rebuild makes a stand-in twice, once
    // for its check and once for the file) is judged as it was the first
    // time, so that both makings give the same paragraph.
    if (StepLost() && textStart > m_lastCounted) return false;
    if (!m_runsClosed) CloseOpenRuns();
    while (m_textCursor < m_texts.size() && m_texts[m_textCursor].pos < textStart) ++m_textCursor;
    const bool noted = m_textCursor < m_texts.size() && m_texts[m_textCursor].pos == textStart;
    const std::uint32_t run = noted ? m_texts[m_textCursor].run : kNoRun;
    const bool whole = MarkupAroundIsWhole(run, textStart, endTag);
    const bool keeps = whole && IsPlainText(m_part, textStart, text);
    // A text asked about again (the rebuild makes a stand-in twice) counts once.
    if (textStart > m_lastCounted) {
        m_lastCounted = textStart;
        m_debrisInRow = keeps ? 0 : m_debrisInRow + 1;
    }
    return keeps;
}

void RunCheck::Release() {
    std::vector<Run>().swap(m_runs);
    std::vector<std::uint32_t>().swap(m_open);
    std::vector<std::uint32_t>().swap(m_openBoxes);
    std::vector<NotedText>().swap(m_texts);
    m_checker.reset();
    m_fed.run = kNoRun;
    m_boundTo = kNoRun;
    m_boundPart = nullptr;
    m_checkerBytes = 0;
    m_debrisInRow = 0;
    m_lastCounted = -1;
    m_engine = nullptr;
}
