#pragma once
// The document engine: maps one word/document.xml read-only, finds its
// paragraph and table tags lexically (no XML parser, so a truncated or
// malformed part still yields what survives), extracts the text runs with
// their formatting, and keeps the results for the HTML writer and the
// package rebuild.
//
// Standard order: OpenDocumentXml, ScanTags, PruneTableTags, ExtractRuns,
// WriteHtmlPreview, ReleaseBuffers, Close. Advanced order: OpenDocumentXml,
// ScanTags, PruneTableTags, then the rebuild copies byte ranges of
// DocumentBytes() located by m_arrTags (DocTagBegin), then Close.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/document/AlternateContent.h"
#include "engine/document/DocTag.h"
#include "engine/document/PartDecoding.h"
#include "engine/document/RunCheck.h"
#include "engine/document/RunRecord.h"
#include "engine/document/TextGaps.h"
#include "platform/core/MappedFile.h"
#include "platform/core/Messages.h"

struct HostParagraph;

// One start or end mark of the table walk. m_nPos follows the tokens'
// convention: a start mark is at its tag; an end mark is the tag's offset
// less the distance the walk looks ahead for it (13 for "</w:tr>", 6 for
// "</w:tc>", 12 for "</w:p>").
struct TagMark {
    char m_chKind = 0;  // 'S' start tag, 'E' end tag
    std::int64_t m_nPos = 0;
};

class CDocxParser {
public:
    CDocxParser();
    ~CDocxParser();
    CDocxParser(const CDocxParser&) = delete;
    CDocxParser& operator=(const CDocxParser&) = delete;

    // Maps the part at path read-only. Fails (0) for a missing path, a
    // symbolic link, anything but a regular file, or a file that cannot be
    // mapped.
    int OpenDocumentXml(const std::string& path);
    bool IsOpen() const { return m_part.IsOpen(); }
    // Unmaps the part; the token and run lists stay.
    void Close();
    // The part's bytes while open (empty otherwise).
    std::string_view DocumentBytes() const { return m_part.Bytes(); }
    // How the package's extraction decoded the open part (see
    // PartDecoding). A part known whole holds no debris of a damaged stream,
    // so its runs are not checked for it (in either mode) and it costs what
    // it cost before that check; the checksum is never used to refuse data,
    // only to spare this check. In a shifted part, the run check also finds
    // where the stream lost its step (see RunCheck). InStep after every open
    // and close (runs checked, no step assumed lost): only the caller that
    // extracted the part can say more.
    void SetPartDecoding(PartDecoding decoding) { m_partDecoding = decoding; }
    PartDecoding PartDecodedAs() const { return m_partDecoding; }
    bool PartKnownWhole() const { return m_partDecoding == PartDecoding::Whole; }

    // Appends the paragraph and table tags of the part to m_arrTags in file
    // order. 1, or 0 when the memory budget ran out (see below).
    int ScanTags();
    // Leaves each table start directly followed by its own table end (or by
    // the list's last token when it has none), dropping what lies between.
    void PruneTableTags();
    // Fills m_arrRuns from the pruned tokens.
    void ExtractRuns();
    // Appends the runs of the paragraph whose start tag is at start and whose
    // "</w:p>" lies 12 bytes after end. Always 1.
    int ParseParagraph(std::int64_t start, std::int64_t end);
    // Appends the runs of the table whose tokens have these offsets.
    void ParseTable(std::int64_t tableStart, std::int64_t tableEnd);
    // Empties the token and run lists.
    void ReleaseBuffers();

    // The texts that the run extraction takes from the paragraph between
    // these offsets (as ParseParagraphTags's, the texts of broken runs left
    // out), with the gaps between them, without making runs.
    std::vector<ParagraphPiece> ParagraphTexts(std::int64_t start, std::int64_t end);
    // A pass that asks ParagraphTexts about the part's paragraphs in order
    // begins: see RunCheck::BeginPass, StepLost and NoteWholeTexts.
    void BeginTextPass() { m_runCheck.BeginPass(*this); }
    bool TextStepLost() const { return m_runCheck.StepLost(); }
    void NoteWholeTexts() { m_runCheck.NoteWholeTexts(); }
    // The (start, end) offsets of the paragraphs that the table walk parses
    // in the table whose tokens have these offsets, in order.
    std::vector<std::pair<std::int64_t, std::int64_t>> TableParagraphs(std::int64_t tableStart, std::int64_t tableEnd);

    std::vector<DocTag>& Tags() { return m_arrTags; }

    // Memory budget. Before the token list, the run list or the marks of the
    // paragraph or table being parsed grow past it, the phase under way stops
    // as a Stop would and MemoryBudgetExceeded() turns true; the later phases
    // then do nothing, and the callers report the document as not recovered.
    // A part of 2 GiB or more (beyond the 32-bit offsets) counts the same way.
    // The budget is fixed when the scan starts: half of the memory the system
    // reports available then, at least kMinMemoryBudget and at most
    // kMaxMemoryBudget. The lists of real documents stay far below the
    // ceiling (a 100 MB part needs about 40 MB); only a pathological part,
    // millions of empty paragraphs, reaches it, and it must not take a
    // desktop's memory on the way.
    static constexpr std::size_t kMinMemoryBudget = std::size_t(256) << 20;
    static constexpr std::size_t kMaxMemoryBudget = std::size_t(1) << 30;
    bool MemoryBudgetExceeded() const { return m_bOverBudget; }
    // Replaces the budget of every engine that starts a scan from now on
    // (0: back to the default). For tests and benchmarks.
    static void SetMemoryBudgetOverride(std::size_t bytes);
    // Counts bytes that a phase holds outside the lists (the rebuild's piece
    // arrays) against the same budget: false, with the budget marked
    // exceeded, when they do not fit. GiveBackBytes returns them.
    bool TakeBytes(std::size_t bytes);
    void GiveBackBytes(std::size_t bytes);
    // The budget in bytes (fixed now if it was not yet).
    std::size_t MemoryBudget();
    // What the budget has left now, for a phase whose workers count their
    // own memory and give up only their own task when it runs out (the
    // rebuild's piece checks): 0 once the budget is exceeded.
    std::size_t BytesLeft();
    // A phase that reads the part once from start to end gives back, behind
    // it, the pages of the part that this process holds (a later read maps
    // them again): RewindPartRelease when it starts, then ReleasePartBelow
    // as it goes (pages go back in steps of 1 MiB).
    void RewindPartRelease() { m_nReleasedBelow = 0; }
    void ReleasePartBelow(std::int64_t offset);

    // Progress target; the creator sets it before any other operation.
    platform::core::HWND m_hNotifyWnd = 0;
    std::vector<DocTag> m_arrTags;
    std::vector<RunRecord> m_arrRuns;

private:
    bool ScanRange(std::int64_t from, std::int64_t to);
    bool DropUnpairedTableStarts();
    // Neither a Stop nor an exhausted budget: the loops go on.
    bool KeepGoing() const;
    void FixBudget();
    // Bytes the lists hold now.
    std::size_t HeldBytes() const;
    // True when list may take one more element (and extraBytes more outside
    // it) within the budget; otherwise marks the budget exceeded.
    template <class T>
    bool HasRoomFor(const std::vector<T>& list, std::size_t extraBytes = 0);
    // Appends to list unless the budget forbids it.
    template <class T>
    bool Append(std::vector<T>& list, T item, std::size_t extraBytes = 0);
    void ParseParagraphTags(std::int64_t start, std::int64_t end, bool checkNumbering);
    void SetNumbered(bool numbered);
    void ClearRunFormatting();
    void ApplyPropertiesBlock(std::string_view block);
    void AppendTextRun(std::string_view text);
    void AppendGapRecord(TextGap gap);
    // Copies a run's text into out; false (the budget marked exceeded) when
    // the memory for it cannot be had.
    bool CopyText(std::string_view text, std::string& out);
    void ParseRows();
    void ParseCells(std::size_t first, std::size_t last, std::size_t& paraCursor);
    void ParseCellParagraphs(std::size_t first, std::size_t last, std::int64_t cellEnd);

    platform::core::MappedFile m_part;
    PartDecoding m_partDecoding = PartDecoding::InStep;
    std::size_t m_nReleasedBelow = 0;
    std::size_t m_nBudget = 0;  // 0 until fixed
    bool m_bOverBudget = false;
    std::size_t m_nTextHeapBytes = 0;  // run texts kept outside the records
    std::size_t m_nTakenBytes = 0;     // held outside the lists (TakeBytes)

    // Which paragraph marks of the cell being walked lost their end tag.
    std::vector<bool> m_loneMarks;
    // Table walk state: current row and cell numbers and the row, cell and
    // paragraph marks of the table being walked.
    std::int32_t m_nRowCount = 0;
    std::int32_t m_nCellCount = 0;
    std::vector<TagMark> m_arrRowMarks;
    std::vector<TagMark> m_arrCellMarks;
    std::vector<TagMark> m_arrParaMarks;
    // While set, the table walk lists the paragraphs it finds here instead
    // of parsing them, and runs to its end whatever the running flag says.
    std::vector<std::pair<std::int64_t, std::int64_t>>* m_pParagraphSink = nullptr;
    bool WalkGoesOn() const;

    // A properties or text tag of the paragraph being parsed.
    struct ParaEvent {
        // kRunBoundary: a run's start or end tag, or the end of the paragraph
        // properties, where the formatting read so far stops applying.
        // kTab, kBreak: a gap (TextGapAt) that may stand between two texts.
        // kNestStart, kNestEnd: a paragraph or table nested in this one (a
        // text box's); kAlternate: a tag of alternate content (see
        // AlternateContent).
        enum Kind : std::uint8_t {
            kPropsStart, kPropsEnd, kTextStart, kTextEnd, kRunBoundary, kTab, kBreak, kNestStart, kNestEnd, kAlternate
        } kind;
        std::int32_t pos;  // offset of the tag
    };
    std::vector<ParaEvent> m_paraEvents;
    // Which texts of the paragraph being parsed stand in whole runs.
    RunCheck m_runCheck;
    // Which texts of a text box given twice count (the walk's and the
    // paragraph passes'), and where the next pass stands.
    AlternateContent m_alternates;
    AlternateContent::Place m_passPlace = AlternateContent::kOutside;
    // While the run extraction walks the body: the paragraphs that hold
    // others in the stretch being walked (see FindHostParagraphs).
    const std::vector<HostParagraph>* m_pHosts = nullptr;
    // The offset of the own end tag of the paragraph or table nested in a
    // paragraph of the body whose start tag is at pos, by the tokens; -1
    // when they do not tell it.
    std::int64_t NestedEndTag(std::int64_t pos) const;

    // The formatting of the run being read, and the snapshot that new runs
    // share while it stays the same.
    RunProps m_props;
    std::shared_ptr<const RunProps> m_pPropsSnapshot;
    bool m_bPropsChanged = true;
    RunPropsPool m_propsPool;
    // Carries the in-table flag and the row and cell numbers from the table
    // walk to the paragraph parser, and whether the paragraph has no run yet.
    RunRecord m_run;
};
