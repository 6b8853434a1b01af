#pragma once
// The run formatting and the extracted run records of the document engine.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/document/TextGaps.h"

// Text and size of the separator record that closes each paragraph outside tables.
inline constexpr char RUN_SEPARATOR_TEXT[] = "###";
inline constexpr std::int32_t RUN_SEPARATOR_SIZE = 9999;

// The formatting of one run: the values of its own properties block (none
// when it has no block: empty strings, size 0, flags clear), with the
// numbering and alignment of its paragraph.
struct RunProps {
    std::string m_strFont;
    std::string m_strColor;
    std::string m_strThemeColor;
    std::string m_strThemeShade;
    std::int32_t m_nSize = 0;  // points: the w:sz value halved
    std::string m_strHighlight;
    std::string m_strUnderline;
    std::string m_strLanguage;
    bool m_bItalic = false;
    bool m_bBold = false;
    bool m_bUnderlined = false;
    bool m_bNumbered = false;
    std::string m_strAlign;

    // Back to a run without formatting of its own; the paragraph's numbering
    // and alignment stay.
    void ClearRunFormatting();

    bool operator==(const RunProps& other) const;
    bool operator!=(const RunProps& other) const { return !(*this == other); }
};

// One extracted run. Its formatting is a shared, immutable snapshot of the
// run properties: consecutive runs with the same formatting share one
// snapshot, which keeps a record small (a large document has millions).
struct RunRecord {
    RunRecord();

    std::shared_ptr<const RunProps> m_pProps;  // never null
    std::string m_strText;
    bool m_bParaEnd = false;    // set only on a separator record
    bool m_bParaStart = false;  // the first run of its paragraph
    bool m_bInTable = false;
    // A gap record: the tab or line break that stands between two texts of
    // its paragraph; it has no text and takes no formatting.
    TextGap m_gap = TextGap::None;
    std::int32_t m_nRow = 0;   // 1-based table row, 0 outside tables
    std::int32_t m_nCell = 0;  // 1-based cell of the row, 0 outside tables

    const RunProps& Props() const { return *m_pProps; }
};
static_assert(sizeof(RunRecord) <= 64, "a run record stays one cache line: large documents have millions");

// A separator record: every string RUN_SEPARATOR_TEXT, size RUN_SEPARATOR_SIZE,
// paragraph-end set, the other flags clear.
RunRecord MakeSeparatorRecord(std::int32_t row, std::int32_t cell);
// The record of a table cell that gives no run: empty text, in the table at
// this row and cell, without formatting.
RunRecord MakeEmptyCellRecord(std::int32_t row, std::int32_t cell);

// Hands out shared snapshots of run formatting, reusing a recent snapshot of
// the same formatting (a cache of fixed size indexed by a hash), so that a
// document whose runs repeat a few formats holds each of them about once.
class RunPropsPool {
public:
    std::shared_ptr<const RunProps> Get(const RunProps& props);
    void Clear() { m_slots.clear(); }

private:
    static constexpr std::size_t kSlots = 4096;
    std::vector<std::shared_ptr<const RunProps>> m_slots;
};
