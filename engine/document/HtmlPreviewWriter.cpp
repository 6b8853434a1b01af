#include "engine/document/HtmlPreviewWriter.h"

#include <algorithm>
#include <cstring>

#include "engine/document/CDocxParser.h"
#include "engine/document/Progress.h"
#include "engine/document/XmlBytes.h"
#include "platform/core/ByteFile.h"
#include "platform/core/RunningFlag.h"

using platform::core::ByteFile;
using platform::core::ReadRunningFlag;

namespace {

constexpr std::string_view kPageStart = "<Html><head><meta charset=\"utf-8\"></head><body>";
constexpr std::string_view kPageEnd = "</body> </html>";
constexpr std::size_t kFlushSize = 256 * 1024;
// Compared as views, whose lengths are compared first: most values differ
// from these in length.
constexpr std::string_view kSeparatorText = RUN_SEPARATOR_TEXT;
constexpr std::string_view kBlankParagraphText = "####";
constexpr std::string_view kNull = "NULL";
constexpr std::string_view kCentre = "center";

// Output gathered in memory and written in large pieces. The buffer never
// grows past kFlushSize: a long text (a run can hold hundreds of megabytes)
// goes through it a piece at a time.
class PageOutput {
public:
    explicit PageOutput(ByteFile& file) : m_file(file) { m_buffer.reserve(kFlushSize); }

    PageOutput& operator<<(std::string_view bytes) {
        while (!bytes.empty()) {
            const std::size_t take = std::min(bytes.size(), kFlushSize - m_buffer.size());
            m_buffer.append(bytes.data(), take);
            bytes.remove_prefix(take);
            if (m_buffer.size() >= kFlushSize && !Flush()) break;
        }
        return *this;
    }
    bool Flush() {
        if (m_ok && !m_buffer.empty()) m_ok = m_file.Write(m_buffer.data(), m_buffer.size());
        m_buffer.clear();
        return m_ok;
    }
    bool Ok() const { return m_ok; }

private:
    ByteFile& m_file;
    std::string m_buffer;
    bool m_ok = true;
};

// Font, colour and highlight are left out when they hold nothing, "NULL" or
// the separator's text.
bool IsAbsent(std::string_view value) { return value.empty() || value == kNull || value == kSeparatorText; }

// A style value taken from the document is written only when it cannot end
// the declaration or the attribute: letters (any byte of a UTF-8 sequence
// counts as one), digits, space, "#", "-", "_", "." and ",".
bool IsSafeStyleValue(const std::string& value) {
    for (const char c : value) {
        const unsigned char u = static_cast<unsigned char>(c);
        const bool safe = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u >= 0x80 ||
                          u == ' ' || u == '#' || u == '-' || u == '_' || u == '.' || u == ',';
        if (!safe) return false;
    }
    return true;
}

bool IsWritten(const std::string& value) { return !IsAbsent(value) && IsSafeStyleValue(value); }

// A colour written as six hexadecimal digits (as a document writes its
// colours) goes to the page with "#": a browser takes bare digits only in
// quirks mode, and not at all when they read as a number (2E74B5, 674E82).
// A named value ("red", "yellow") goes as it stands.
void WriteColour(PageOutput& out, std::string_view value) {
    bool hex = value.size() == 6;
    for (std::size_t i = 0; hex && i < value.size(); ++i) hex = docxml::HexDigitValue(value[i]) >= 0;
    if (hex) out << "#";
    out << value;
}

// Bytes with the characters that would start or end markup escaped; with
// ampersands too when the bytes are literal text (a CDATA section's), since
// outside one an ampersand already begins an entity reference.
void WriteEscaped(PageOutput& out, std::string_view bytes, bool literal) {
    std::size_t from = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        const char* entity = c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '&' && literal ? "&amp;" : nullptr;
        if (!entity) continue;
        out << bytes.substr(from, i - from) << entity;
        from = i + 1;
    }
    out << bytes.substr(from);
}

// A run's text as page text: markup it holds shows as text, and a CDATA
// section gives its content (to its end, or to the end of the text when
// the section is cut short) as literal text.
void WriteText(PageOutput& out, std::string_view text) {
    constexpr std::string_view kCdataStart = "<![CDATA[";
    constexpr std::string_view kCdataEnd = "]]>";
    // Most texts hold neither bracket (a part writes them as references).
    if (!std::memchr(text.data(), '<', text.size()) && !std::memchr(text.data(), '>', text.size())) {
        out << text;
        return;
    }
    while (!text.empty()) {
        const std::size_t start = text.find(kCdataStart);
        WriteEscaped(out, text.substr(0, start), false);
        if (start == std::string_view::npos) return;
        text.remove_prefix(start + kCdataStart.size());
        const std::size_t end = text.find(kCdataEnd);
        WriteEscaped(out, text.substr(0, end), true);
        if (end == std::string_view::npos) return;
        text.remove_prefix(end + kCdataEnd.size());
    }
}

// Opens the paragraph of run: centred in its own style (a <center> inside
// the <p> would close the paragraph in every HTML parser), and a numbered
// paragraph starts with its mark.
void OpenParagraph(PageOutput& out, const RunProps& props) {
    out << (std::string_view(props.m_strAlign) == kCentre ? "<p style=\"text-align:center;\">" : "<p>");
    if (props.m_bNumbered) out << "->\t";
}

// One run as an inline element with its own font, colour, size, weight and
// slant (a run without formatting of its own takes the page's), its
// highlight and underline inside it.
void WriteRunSpan(PageOutput& out, const RunRecord& run) {
    const RunProps& props = run.Props();
    const bool font = IsWritten(props.m_strFont);
    const bool colour = IsWritten(props.m_strColor);
    // Sizes are points; a run whose size is unknown (0) takes the page's.
    const bool size = props.m_nSize != RUN_SEPARATOR_SIZE && props.m_nSize > 0;
    if (font || colour || size || props.m_bBold || props.m_bItalic) {
        out << "<span style=\"";
        if (font) out << "font-family:" << props.m_strFont << ";";
        if (colour) {
            out << "color:";
            WriteColour(out, props.m_strColor);
            out << ";";
        }
        if (size) out << "font-size:" << std::to_string(props.m_nSize) << "pt;";
        if (props.m_bBold) out << "font-weight:Bold;";
        if (props.m_bItalic) out << "font-style:Italic;";
        out << "\">";
    } else {
        out << "<span>";
    }
    const bool highlight = IsWritten(props.m_strHighlight);
    if (highlight) {
        out << "<span style=\"background-color:";
        WriteColour(out, props.m_strHighlight);
        out << ";\">";
    }
    if (props.m_bUnderlined) out << "<u>";
    WriteText(out, run.m_strText);
    if (props.m_bUnderlined) out << "</u>";
    if (highlight) out << "</span>";
    out << "</span>";
}

// What stands between two texts: a tab keeps its gap in a span that keeps
// white space (elsewhere a tab shows as at most one space), a break is a
// line break.
void WriteGap(PageOutput& out, TextGap gap) {
    out << (gap == TextGap::Tab ? "<span style=\"white-space:pre;\">\t</span>" : "<br>");
}

// Writes run inside the paragraph element of its paragraph: the first run of
// a paragraph closes the open one, if any, and opens its own.
void WriteRunInParagraph(PageOutput& out, const RunRecord& run, bool& open) {
    if (open && run.m_bParaStart) {
        out << "</p>";
        open = false;
    }
    if (!open) {
        OpenParagraph(out, run.Props());
        open = true;
    }
    if (run.m_gap != TextGap::None)
        WriteGap(out, run.m_gap);
    else
        WriteRunSpan(out, run);
}

// Writes the table that begins at runs[i] (an in-table record) and returns
// the index of the first record after it. Rows are told apart by a change of
// row number, cells by a change of cell number, the paragraphs of a cell by
// their first runs.
std::size_t WriteTable(PageOutput& out, const std::vector<RunRecord>& runs, std::size_t i) {
    const std::size_t count = runs.size();
    out << "<table border=1>";
    while (i < count && runs[i].m_bInTable && ReadRunningFlag()) {
        out << "<tr>";
        const std::int32_t row = runs[i].m_nRow;
        while (i < count && runs[i].m_bInTable && runs[i].m_nRow == row && ReadRunningFlag()) {
            out << "<td>";
            const std::int32_t cell = runs[i].m_nCell;
            bool open = false;
            for (; i < count && runs[i].m_bInTable && runs[i].m_nRow == row && runs[i].m_nCell == cell; ++i)
                WriteRunInParagraph(out, runs[i], open);
            if (open) out << "</p>";
            out << "</td>";
        }
        out << "</tr>";
    }
    out << "</table>";
    return i;
}

}  // namespace

int WriteHtmlPreview(const CDocxParser& engine, std::string path) {
    ProgressSender progress(engine.m_hNotifyWnd);
    progress.Range(0, 100);
    progress.Position(0);
    ByteFile file;
    if (!file.Open(path, ByteFile::Mode::CreateTruncate)) return 0;

    PageOutput out(file);
    bool written = true;
    try {
        out << kPageStart;
        const std::vector<RunRecord>& runs = engine.m_arrRuns;
        const std::size_t count = runs.size();
        std::size_t i = 0;
        bool open = false;  // a paragraph element of the body is open
        while (i < count && ReadRunningFlag() && out.Ok()) {
            progress.Position(static_cast<std::int64_t>(static_cast<std::uint64_t>(i) * 100 / count));
            const RunRecord& run = runs[i];
            if (run.m_bInTable) {
                i = WriteTable(out, runs, i);
                open = false;  // the table closed it
                continue;      // a table gets no paragraph close
            }
            const std::string_view text = run.m_strText;
            if (text != kSeparatorText) WriteRunInParagraph(out, run, open);
            // The separator closes the paragraph; the last record gets no close.
            if (i + 1 < count) {
                if (text == kBlankParagraphText && std::string_view(runs[i + 1].m_strText) == kBlankParagraphText)
                    out << "<p>&nbsp;</p>";
                else if (run.m_bParaEnd)
                    out << "</p>";
            }
            if (run.m_bParaEnd) open = false;
            ++i;
        }
    } catch (...) {
        written = false;  // out of memory: the page is closed off with what it has
    }
    progress.Position(100);
    try {
        out << kPageEnd;
    } catch (...) {
        written = false;
    }
    written = out.Flush() && written;
    written = file.Close() && written;
    return written ? 1 : 0;
}
