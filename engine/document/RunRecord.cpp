/*
 * Supplies the formatting snapshots that run records point to, and builds the two kinds of
 * synthetic record. Every record starts from one shared empty snapshot, and a separator record
 * uses one shared separator snapshot. RunPropsPool hands out snapshots for parsed formatting,
 * choosing a slot with HashOf and checking it with operator== before reuse.
 */
#include "engine/document/RunRecord.h"

namespace {

// Built once and shared, so each new record gets a non-null props pointer without its own
// allocation.
const std::shared_ptr<const RunProps>& EmptyProps() {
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

std::size_t HashOf(const RunProps& p) {
    std::size_t h = std::hash<std::int32_t>()(p.m_nSize);
    const auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    for (const std::string* s : {&p.m_strFont, &p.m_strColor, &p.m_strThemeColor, &p.m_strThemeShade,
                                 &p.m_strHighlight, &p.m_strUnderline, &p.m_strLanguage, &p.m_strAlign})
        mix(std::hash<std::string>()(*s));
    // The four flags are packed as bits and mixed as one value: italic and numbered give 1 | 8 =
    // 9.
    mix(static_cast<std::size_t>(p.m_bItalic) | static_cast<std::size_t>(p.m_bBold) << 1 |
        static_cast<std::size_t>(p.m_bUnderlined) << 2 | static_cast<std::size_t>(p.m_bNumbered) << 3);
    return h;
}

}  // namespace

void RunProps::ClearRunFormatting() {
    m_strFont.clear();
    m_strColor.clear();
    m_strThemeColor.clear();
    m_strThemeShade.clear();
    m_nSize = 0;
    m_strHighlight.clear();
    m_strUnderline.clear();
    m_strLanguage.clear();
    m_bItalic = m_bBold = m_bUnderlined = false;
}

bool RunProps::operator==(const RunProps& o) const {
    return m_nSize == o.m_nSize && m_bItalic == o.m_bItalic && m_bBold == o.m_bBold &&
           m_bUnderlined == o.m_bUnderlined && m_bNumbered == o.m_bNumbered && m_strFont == o.m_strFont &&
           m_strColor == o.m_strColor && m_strThemeColor == o.m_strThemeColor &&
           m_strThemeShade == o.m_strThemeShade && m_strHighlight == o.m_strHighlight &&
           m_strUnderline == o.m_strUnderline && m_strLanguage == o.m_strLanguage && m_strAlign == o.m_strAlign;
}

std::shared_ptr<const RunProps> RunPropsPool::Get(const RunProps& props) {
    // The slots are allocated on first use, and again after Clear has emptied them.
    if (m_slots.empty()) m_slots.resize(kSlots);
    std::shared_ptr<const RunProps>& slot = m_slots[HashOf(props) % kSlots];
    // A slot holds one snapshot, so a different format hashing to the same slot replaces it. Two
    // formats alternating there each get a new snapshot every time, while equal formats get the
    // very same pointer back.
    if (!slot || *slot != props) slot = std::make_shared<const RunProps>(props);
    return slot;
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

// No props are set, so the record keeps the shared empty snapshot from the constructor.
RunRecord MakeEmptyCellRecord(std::int32_t row, std::int32_t cell) {
    RunRecord record;
    record.m_bParaStart = true;
    record.m_bInTable = true;
    record.m_nRow = row;
    record.m_nCell = cell;
    return record;
}
