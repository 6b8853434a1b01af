#include "engine/document/HtmlPreviewWriter.h"

#include <algorithm>
#include <cstring>

#include "engine/document/CDocxParser.h"
#include "engine/document/Progress.h"
#include "platform/core/ByteFile.h"
#include "platform/core/RunningFlag.h"

using platform::core::ByteFile;
using platform::core::ReadRunningFlag;

namespace {

constexpr std::string_view kPageStart = "<Html><head><meta charset=\"utf-8\"></head><body>";
constexpr std::string_view kPageEnd = "</body> </html>";
constexpr std::size_t kFlushSize = 256 * 1024;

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

// Font, colour and highlight are left out when they hold "NULL" or the
// separator's text.
bool IsAbsent(const std::string& value) { return value == "NULL" || value == RUN_SEPARATOR_TEXT; }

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

void WriteStyledRun(PageOutput& out, const RunRecord& run) {
    const RunProps& props = run.Props();
    out << "<p style=\"";
    if (IsWritten(props.m_strFont)) out << "font-family:" << props.m_strFont << ";";
    if (IsWritten(props.m_strColor)) out << "color:" << props.m_strColor << ";";
    // Sizes are points; a run whose size is unknown (0) takes the page's.
    if (props.m_nSize != RUN_SEPARATOR_SIZE && props.m_nSize > 0)
        out << "font-size:" << std::to_string(props.m_nSize) << "pt;";
    if (props.m_bBold) out << "font-weight:Bold;";
    if (props.m_bItalic) out << "font-style:Italic;";
    // Centred in the paragraph's own style: a <center> inside the <p> would
    // close the paragraph in every HTML parser and leave the text unstyled.
    const bool centred = props.m_strAlign == "center";
    if (centred) out << "text-align:center;";
    out << "\">";
    const bool highlight = IsWritten(props.m_strHighlight);
    if (highlight) out << "<span style=\"background-color:" << props.m_strHighlight << ";\">";
    if (props.m_bUnderlined) out << "<u>";
    if (props.m_bNumbered) out << "->\t";
    WriteText(out, run.m_strText);
    if (props.m_bUnderlined) out << "</u>";
    if (highlight) out << "</span>";
}

// Writes the table that begins at runs[i] (an in-table record) and returns
// the index of the first record after it. Rows are told apart by a change of
// row number, cells by a change of cell number.
std::size_t WriteTable(PageOutput& out, const std::vector<RunRecord>& runs, std::size_t i) {
    const std::size_t count = runs.size();
    out << "<table border=1>";
    while (i < count && runs[i].m_bInTable && ReadRunningFlag()) {
        out << "<tr>";
        const std::int32_t row = runs[i].m_nRow;
        while (i < count && runs[i].m_bInTable && runs[i].m_nRow == row && ReadRunningFlag()) {
            out << "<td>";
            const std::int32_t cell = runs[i].m_nCell;
            for (; i < count && runs[i].m_bInTable && runs[i].m_nRow == row && runs[i].m_nCell == cell; ++i) {
                out << "<p>";
                WriteText(out, runs[i].m_strText);
                out << "</p>";
            }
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
        while (i < count && ReadRunningFlag() && out.Ok()) {
            progress.Position(static_cast<std::int64_t>(static_cast<std::uint64_t>(i) * 100 / count));
            const RunRecord& run = runs[i];
            if (run.m_bInTable) {
                i = WriteTable(out, runs, i);
                continue;  // a table gets no paragraph close
            }
            if (run.m_strText != RUN_SEPARATOR_TEXT) WriteStyledRun(out, run);
            // The last record gets no close.
            if (i + 1 < count) {
                if (run.m_strText == "####" && runs[i + 1].m_strText == "####")
                    out << "<p>&nbsp;</p>";
                else if (run.m_bParaEnd)
                    out << "</p>";
            }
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
