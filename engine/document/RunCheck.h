#pragma once
// Whether a text of a paragraph is the document's text or debris that a
// damaged stream decoded into it. After a changed bit, inflate goes on
// writing wrong bytes, among them pieces of real markup copied to wrong
// places, and a lexical pairing of "<w:t>" with "</w:t>" finds "text" in
// them. A text is kept only when the run ("<w:r>" ... "</w:r>") it stands
// in is well-formed XML by itself, with the prefixes declared around it
// (RunPrefixes: the part's root, read as far as damage lets it be read, and
// the elements between the root and the run), holds no character data of
// its own outside its elements (a run's content is elements only), and the
// text holds no markup but CDATA sections (a "<" cannot stand in character
// data).
//
// Each run is judged on its own bytes, never on more: the runs nested in it
// (a text box's) are left out of it and judged on theirs; a text that
// stands in no run is judged by its own text element. A run that lost its
// end tag is judged by what stands before each of its texts' ends: a text
// is kept when the run's bytes from its start tag through that text's
// "</w:t>" are well-formed as far as they go (elements may still be open
// there), so damage after a text costs only the texts after it. So a lost
// paragraph or run end tag, a table that lost its end, and hyperlinks,
// fields and smart tags around runs cost no text.
//
// A part that the engine knows whole (CDocxParser::PartKnownWhole) holds no
// such debris: for it the check is off, every text is kept and nothing is
// noted or read. In a part whose stream may have lost its step
// (PartDecoding::Shifted), two texts in a row that are debris mark the
// point where it did: a changed byte that kept the step spoils the one
// text it stands in, while a stream that lost it spoils everything after.
// From there on no text of the part is kept (nor checked).
//
// The paragraph pass hands over the run and text tags of the paragraph as
// it meets them; a run is checked only when one of its texts is asked
// about, and at most once. The quick check (QuickFragmentCheck) answers for
// the plain runs, of which it reads each start tag as it is handed over;
// the strict check decides the rest. Its lists and both checks' working
// memory count against the engine's memory budget.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/document/QuickFragmentCheck.h"
#include "engine/document/RunPrefixes.h"

class CDocxParser;
namespace xmlcheck {
class XmlChecker;
struct NamespaceBinding;
}  // namespace xmlcheck

class RunCheck {
public:
    RunCheck();
    ~RunCheck();
    RunCheck(const RunCheck&) = delete;
    RunCheck& operator=(const RunCheck&) = delete;

    // Starts a paragraph of the engine's part that ends at end, where its
    // "</w:p>" is (or would be, when it was lost). When stoppable, a Stop
    // ends a check under way (the text is not kept).
    void BeginParagraph(CDocxParser& engine, std::int64_t end, bool stoppable);
    // Notes the tag whose "<" is at pos; called for the paragraph's tags in
    // order. False when the memory budget forbids noting it. Most tags are
    // none of a run's or a text's, and are passed over here.
    bool Tag(std::int64_t pos);
    // The same for a pass that tells the tags apart itself: a run's start
    // tag ("<w:r" and ">", "/" or white space), a text's (IsTextStartAt)
    // and "</w:r>"; every other tag is none of the check's.
    bool RunStart(std::int64_t pos);
    bool TextStart(std::int64_t pos);
    void RunEnd(std::int64_t pos);
    // A paragraph's start tag (IsParaStartAt) or "</w:p>": every run still
    // open there lost its end tag there, and a text after it is judged with
    // the runs that follow, as in a paragraph of its own; but a paragraph of
    // a text box ("<w:txbxContent>") opened inside a run is the run's, and
    // the run goes on after the box. The paragraph pass hands over none of
    // these tags, as it reads a paragraph only up to the next paragraph tag
    // outside a text box; Tag does, for the rebuild's pieces, which may hold
    // several paragraphs (ones whose end tags damage left unpaired), so that
    // each text is judged as the page judges it.
    void ParagraphTag(std::int64_t pos);
    void BoxStart(std::int64_t pos);
    void BoxEnd(std::int64_t pos);
    // Whether to keep text, the text of the text element whose start tag is
    // at textStart and whose "</w:t>" is at endTag, asked in the order of
    // the texts. False also when the memory budget ran out or a Stop came.
    bool Keeps(std::int64_t textStart, std::int64_t endTag, std::string_view text);
    // Starts a pass over the engine's part (the texts are then asked about
    // in the order of the part): nothing of an earlier pass counts.
    void BeginPass(const CDocxParser& engine);
    // In a shifted part: the texts asked about so far in this pass show the
    // point where its stream lost its step, so no text that stands past it
    // is kept (a text from before it, asked about again, still is).
    bool StepLost() const { return m_on && m_watchStep && m_debrisInRow >= kDebrisInRowOfLostStep; }
    // The next texts of the pass are whole, and are not asked about (a
    // piece the rebuild copies).
    void NoteWholeTexts() { m_debrisInRow = 0; }
    // Frees the lists and the checker; the engine, which counted their
    // bytes, gives them back itself.
    void Release();

private:
    struct Run {
        std::int32_t start;
        std::int32_t end;       // past its "</w:r>", or the paragraph's end when it lost it
        std::uint32_t after;    // index of the first run after the runs nested in it
        std::int32_t content;   // past its start tag when the quick check read that tag whole, else -1
        std::uint8_t nameSize;  // of its start tag, then
        std::uint8_t verdict;   // not yet judged, whole or broken
        bool closed;            // it has its own end tag
        bool enclosingTried;    // the prefixes declared around it were looked for
        bool enclosing;         // it is judged with them
    };
    struct NotedText {
        std::int32_t pos;
        std::uint32_t run;  // the innermost open run, or none
    };
    // How far the checker has read a run that lost its end tag: its bytes
    // up to to, less the nested runs before next.
    struct FedRun {
        std::uint32_t run;  // none: the checker holds no such run
        std::int64_t to;
        std::uint32_t next;
        bool whole;  // well-formed as far as read
    };

    // Debris texts in a row that show a stream that lost its step.
    static constexpr int kDebrisInRowOfLostStep = 2;

    void BindRootPrefixes();
    // Ends the runs still open, which lost their end tags, at end: all of
    // them, or those that stand in no text box opened inside an open run.
    void EndOpenRuns(std::int64_t end);
    void EndRunsOutsideBoxes(std::int64_t end);
    void CloseOpenRuns();
    // Whether the text whose start tag is at textStart and whose "</w:t>" is
    // at endTag stands in whole markup: its run, judged whole or as far as
    // the text's end, or its own element.
    bool MarkupAroundIsWhole(std::uint32_t run, std::int64_t textStart, std::int64_t endTag);
    // Binds the checker to the prefixes that owner is judged with: the
    // part's (kNoRun), or with those that the elements around it declare
    // (a run judged with them).
    void BindPrefixesFor(std::uint32_t owner);
    // Binds the checker to the part's prefixes with those that the elements
    // open at pos declare, for owner; false (nothing changed) when they
    // declare none.
    bool BindEnclosingPrefixes(std::int64_t pos, std::uint32_t owner);
    // A run with its own end tag, judged whole (once).
    bool Judge(std::uint32_t index);
    // A run that lost its end tag: its bytes through to are well-formed as
    // far as they go.
    bool JudgeAsFarAs(std::uint32_t index, std::int64_t to);
    void ResetChecker();
    // Whether the part's bytes [from, to), a whole run or element, are
    // well-formed; first as for QuickFragmentCheck::SurelyWhole.
    bool IsWholePiece(std::int64_t from, std::int64_t to,
                      const xmlcheck::QuickFragmentCheck::StartTag* first = nullptr);
    bool Feed(std::string_view bytes);
    // Counts what the checker and the quick check hold beyond what was
    // counted; false when the budget forbids it.
    bool CountCheckerBytes();

    CDocxParser* m_engine = nullptr;
    bool m_on = true;  // the paragraph's part is not known whole
    std::string_view m_part;
    std::int64_t m_paraEnd = 0;
    bool m_stoppable = false;
    std::vector<Run> m_runs;
    std::vector<std::uint32_t> m_open;  // the runs still open, innermost last
    // For each open run, the text box contents opened inside it and still open.
    std::vector<std::uint32_t> m_openBoxes;
    std::vector<NotedText> m_texts;
    std::size_t m_textCursor = 0;
    bool m_runsClosed = false;  // the runs still open at the paragraph's end were closed there
    // Over the whole part, in the order the texts are asked about.
    bool m_watchStep = false;  // the part may have lost its step
    int m_debrisInRow = 0;     // the last texts asked about that were debris
    std::int64_t m_lastCounted = -1;  // the start of the last text counted

    // The checker and the quick check in front of it, bound to the prefixes
    // of the part they were made for.
    std::vector<xmlcheck::NamespaceBinding> m_outer;
    std::int64_t m_bodyFrom = 0;  // past the part's root start tag
    xmlcheck::DeclarationSightings m_declarations;
    std::unique_ptr<xmlcheck::XmlChecker> m_checker;
    FedRun m_fed{~std::uint32_t(0), 0, 0, false};
    std::uint32_t m_boundTo = ~std::uint32_t(0);  // whose prefixes the checker has (none: the part's)
    xmlcheck::QuickFragmentCheck m_quick;
    const char* m_boundPart = nullptr;
    std::size_t m_checkerBytes = 0;  // its working memory counted so far
};
