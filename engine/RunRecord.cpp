/*
 * Supplies the shared properties that run records point to. A default record takes one empty
 * RunProps built once, and MakeSeparatorRecord gives a paragraph-end record whose properties and
 * text are the separator constants. Equality compares every field, so AppendTextRun can keep its
 * snapshot when nothing changed.
 */
#include "engine/RunRecord.h"

namespace {

const std::shared_ptr<const RunProps>& EmptyProps() {
    // Built on the first call and shared by every default-constructed record, so such a record
    // never holds a null pointer.
    static const std::shared_ptr<const RunProps> empty = std::make_shared<const RunProps>();
    return empty;
}

const std::shared_ptr<const RunProps>& SeparatorProps() {
    static const std::shared_ptr<const RunProps> separator = [] {
        auto props = std::make_shared<RunProps>();
        props->m_strFont = props->m_strColor = props->m_strThemeColor = props->m_strThemeShade =
            props->m_strHighlight = props->m_strUnderline = props->m_strLanguage = props->m_strAlign =
                RUN_SEPARATOR_TEXT;
        props->m_nSize = RUN_SEPARATOR_SIZE;
        return std::shared_ptr<const RunProps>(std::move(props));
    }();
    return separator;
}

}  // namespace

// Numbering and alignment count too, so a change of either alone makes AppendTextRun take a new
// snapshot.
bool RunProps::operator==(const RunProps& o) const {
    return m_nSize == o.m_nSize && m_bItalic == o.m_bItalic && m_bBold == o.m_bBold &&
           m_bUnderlined == o.m_bUnderlined && m_bNumbered == o.m_bNumbered && m_strFont == o.m_strFont &&
           m_strColor == o.m_strColor && m_strThemeColor == o.m_strThemeColor &&
           m_strThemeShade == o.m_strThemeShade && m_strHighlight == o.m_strHighlight &&
           m_strUnderline == o.m_strUnderline && m_strLanguage == o.m_strLanguage && m_strAlign == o.m_strAlign;
}

RunRecord::RunRecord() : m_pProps(EmptyProps()) {}

RunRecord MakeSeparatorRecord(std::int32_t row, std::int32_t cell) {
    RunRecord record;
    record.m_pProps = SeparatorProps();
    record.m_strText = RUN_SEPARATOR_TEXT;
    record.m_bParaEnd = true;
    record.m_nRow = row;
    record.m_nCell = cell;
    return record;
}
