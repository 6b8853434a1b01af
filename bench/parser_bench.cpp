// Document engine benchmark: builds synthetic word/document.xml parts of
// several sizes (formatted paragraphs, numbering, tracked formatting
// changes, tables and nested tables) and times each phase of the Standard
// pipeline against a baseline pass over the same part measured in the same
// run: counting the "<" bytes with memchr, the least any tag scan does.
//
// Each size runs in a child process of its own (this program started again),
// so that its peak memory (getrusage) is the pipeline's alone.
//
// A last row feeds a part of tiny paragraphs that inflates to 2 GB (as a
// small, highly compressed package can) through the same pipeline under a
// memory budget (the engine's own unless --budget is given): the pipeline
// must stop at the budget, as the workers then
// report the document as not recovered, with its peak memory bounded and in
// reasonable time, instead of growing until the system runs out.
//
// Three more rows feed pathological parts under the engine's default budget,
// each once and in the mode in which it once took far more than the budget:
// one run of 900 MB (Standard), the same run inside an unterminated CDATA
// section (Advanced: scan, prune and the rebuild into a template package),
// and 31 million empty paragraphs (Advanced). Each prints its peak memory,
// which must stay under 1.1 GB.
//
// The sized parts are measured as a part that the extraction could not
// vouch for (the run check on), or with --known-whole as one that came out
// of its package whole (the run check off).
//
// Usage: parser_bench [folder] [sizes in MB, default 10 50 100]
//        [--tiny MB (default 2000, 0: no such row)] [--budget MB (default: the engine's own)]
//        [--pathological-only | --no-pathological] [--known-whole]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/document/CDocxParser.h"
#include "engine/document/HtmlPreviewWriter.h"
#include "engine/rebuild/PackageRebuild.h"
#include "platform/core/ByteFile.h"
#include "platform/core/MappedFile.h"
#include "platform/core/Paths.h"
#include "platform/core/RunningFlag.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRepetitions = 5;
constexpr int kPruneRepetitions = 20;

// ---- Synthetic part -------------------------------------------------------

class Generator {
public:
    explicit Generator(std::uint64_t seed) : m_state(seed) {}

    std::string Part(std::size_t targetBytes) {
        std::string out;
        out.reserve(targetBytes + 64 * 1024);
        out += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
               "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
               "xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\"><w:body>";
        while (out.size() < targetBytes) {
            const unsigned pick = Next(100);
            if (pick < 3)
                Table(out, Next(10) == 0);
            else if (pick < 5)
                out += "<w:p/>";
            else
                Paragraph(out);
        }
        out += "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr></w:body></w:document>";
        return out;
    }

private:
    unsigned Next(unsigned bound) {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<unsigned>((m_state >> 33) % bound);
    }

    std::string Hex(int digits) {
        static const char kHex[] = "0123456789ABCDEF";
        std::string s;
        for (int i = 0; i < digits; ++i) s += kHex[Next(16)];
        return s;
    }

    void Words(std::string& out) {
        static const char* kWords[] = {"recovery", "document", "the",   "of",     "table", "paragraph", "caf\xC3\xA9",
                                       "report",   "&amp;",    "quick", "brown",  "fox",   "lorem",     "ipsum",
                                       "data",     "section",  "and",   "result", "2024",  "value"};
        const unsigned count = 1 + Next(8);
        for (unsigned i = 0; i < count; ++i) {
            if (i) out += ' ';
            out += kWords[Next(20)];
        }
    }

    void RunProperties(std::string& out) {
        static const char* kFonts[] = {"Calibri", "Arial", "Times New Roman", "Cambria"};
        static const char* kPalette[] = {"000000", "FF0000", "00B050", "0070C0", "7030A0", "C00000", "FFC000", "1F3864",
                                         "2E74B5", "404040", "808080", "A5A5A5", "ED7D31", "70AD47", "4472C4", "264478"};
        out += "<w:rPr>";
        out += "<w:rFonts w:ascii=\"";
        out += kFonts[Next(4)];
        out += "\" w:hAnsi=\"Calibri\" w:cs=\"Calibri\"/>";
        if (Next(3) == 0) out += "<w:b/>";
        if (Next(4) == 0) out += "<w:i/>";
        // Documents use a palette of colours, not a new one per run.
        if (Next(3) == 0) out += std::string("<w:color w:val=\"") + kPalette[Next(16)] + "\" w:themeColor=\"accent1\" w:themeShade=\"BF\"/>";
        const std::string size = std::to_string(16 + 2 * Next(10));
        out += "<w:sz w:val=\"" + size + "\"/><w:szCs w:val=\"" + size + "\"/>";
        if (Next(10) == 0) out += "<w:highlight w:val=\"yellow\"/>";
        if (Next(8) == 0) out += Next(2) ? "<w:u w:val=\"single\"/>" : "<w:u w:val=\"none\"/>";
        out += " <w:lang w:val=\"en-US\"/>";
        if (Next(20) == 0) out += "<w:rPrChange w:id=\"" + std::to_string(Next(9999)) + "\" w:author=\"A\"><w:rPr><w:b/></w:rPr></w:rPrChange>";
        out += "</w:rPr>";
    }

    void Run(std::string& out) {
        out += "<w:r w:rsidRPr=\"00" + Hex(6) + "\">";
        if (Next(4) != 0) RunProperties(out);
        out += Next(2) ? "<w:t xml:space=\"preserve\">" : "<w:t>";
        Words(out);
        out += "</w:t></w:r>";
        if (Next(12) == 0) out += "<w:proofErr w:type=\"spellStart\"/>";
    }

    void Paragraph(std::string& out) {
        switch (Next(3)) {
            case 0: out += "<w:p w:rsidR=\"00" + Hex(6) + "\" w:rsidRDefault=\"00" + Hex(6) + "\">"; break;
            case 1: out += "<w:p w14:paraId=\"" + Hex(8) + "\" w14:textId=\"" + Hex(8) + "\" w:rsidR=\"00" + Hex(6) + "\">"; break;
            default: out += "<w:p>"; break;
        }
        out += "<w:pPr><w:pStyle w:val=\"Normal\"/>";
        if (Next(6) == 0) out += "<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr>";
        if (Next(5) == 0) out += "<w:jc w:val=\"center\"/>";
        out += "<w:rPr><w:lang w:val=\"en-US\"/></w:rPr></w:pPr>";
        const unsigned runs = 1 + Next(5);
        for (unsigned i = 0; i < runs; ++i) Run(out);
        out += "</w:p>";
    }

    void Table(std::string& out, bool nested) {
        const unsigned rows = 2 + Next(4);
        const unsigned cols = 2 + Next(3);
        out += "<w:tbl><w:tblPr><w:tblStyle w:val=\"TableGrid\"/><w:tblW w:w=\"0\" w:type=\"auto\"/></w:tblPr><w:tblGrid>";
        for (unsigned c = 0; c < cols; ++c) out += "<w:gridCol w:w=\"3005\"/>";
        out += "</w:tblGrid>";
        for (unsigned r = 0; r < rows; ++r) {
            out += Next(2) ? "<w:tr w:rsidR=\"00" + Hex(6) + "\">" : "<w:tr>";
            for (unsigned c = 0; c < cols; ++c) {
                out += "<w:tc><w:tcPr><w:tcW w:w=\"3005\" w:type=\"dxa\"/></w:tcPr>";
                Paragraph(out);
                if (nested && r == 0 && c == 0) Table(out, false);
                if (Next(3) == 0) Paragraph(out);
                out += "</w:tc>";
            }
            out += "</w:tr>";
        }
        out += "</w:tbl>";
    }

    std::uint64_t m_state;
};

// ---- Measurement ------------------------------------------------------------

enum Phase { kOpen, kScan, kPrune, kExtract, kHtml, kRelease, kPhaseCount };
const char* const kPhaseNames[kPhaseCount] = {"open (read)", "scan", "prune", "extract", "html", "release+close"};

struct Result {
    double megabytes = 0;
    double budgetMegabytes = 0;  // 0: the engine's default budget
    bool overBudget = false;
    double wall = 0;  // seconds from the open to the end of the release, one run
    double baseline = 0;  // seconds
    double phase[kPhaseCount] = {};
    double pipeline = 0;
    double peakMegabytes = 0;
    std::size_t tags = 0;
    std::size_t runs = 0;
};

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

std::size_t CountTagOpenings(std::string_view data) {
    std::size_t count = 0;
    const char* p = data.data();
    const char* end = p + data.size();
    while ((p = static_cast<const char*>(std::memchr(p, '<', static_cast<std::size_t>(end - p))))) {
        ++count;
        ++p;
    }
    return count;
}

// The baseline, measured after the pipeline's peak memory was read (it is
// the benchmark's own): seconds to count the "<" bytes of the part, mapped
// as the engine maps it. A part read often is counted once to bring its
// pages in, then timed best of repetitions; a part read once (the large
// one) is counted a piece at a time, each piece given back after it, as
// the engine's scan does.
double Baseline(const std::string& path, int repetitions) {
    platform::core::MappedFile part;
    if (!part.Open(path)) std::exit(5);
    volatile std::size_t sink = 0;
    if (repetitions == 1) {
        constexpr std::size_t kPiece = std::size_t(8) << 20;
        const Clock::time_point start = Clock::now();
        for (std::size_t at = 0; at < part.Size(); at += kPiece) {
            const std::size_t end = std::min(part.Size(), at + kPiece);
            sink = sink + CountTagOpenings(part.Bytes().substr(at, end - at));
            part.ReleasePages(at, end);
        }
        return Seconds(start, Clock::now());
    }
    sink = sink + CountTagOpenings(part.Bytes());
    double best = 1e30;
    for (int rep = 0; rep < repetitions; ++rep) {
        const Clock::time_point start = Clock::now();
        sink = sink + CountTagOpenings(part.Bytes());
        best = std::min(best, Seconds(start, Clock::now()));
    }
    return best;
}

// Runs in the child: times the pipeline on the part that the parent wrote,
// best of repetitions runs. With a budget the page is written only when the
// lists stayed within it, as the workers do.
Result Measure(const std::string& folder, double megabytes, int repetitions, double budgetMegabytes, bool knownWhole) {
    Result result;
    result.megabytes = megabytes;
    result.budgetMegabytes = budgetMegabytes;
    if (budgetMegabytes > 0)
        CDocxParser::SetMemoryBudgetOverride(static_cast<std::size_t>(budgetMegabytes * (1 << 20)));
    const std::string part = platform::core::JoinPath(folder, "document.xml");
    const std::string page = platform::core::JoinPath(folder, "output.html");
    std::atomic<int> running{1};
    platform::core::BindRunningFlag(&running);
    for (double& p : result.phase) p = 1e30;
    result.pipeline = 1e30;
    for (int rep = 0; rep < repetitions; ++rep) {
        CDocxParser engine;
        Clock::time_point t[kPhaseCount + 1];
        t[0] = Clock::now();
        if (engine.OpenDocumentXml(part) != 1) std::exit(3);
        engine.SetPartDecoding(knownWhole ? PartDecoding::Whole : PartDecoding::Shifted);
        t[1] = Clock::now();
        engine.ScanTags();
        t[2] = Clock::now();
        engine.PruneTableTags();
        t[3] = Clock::now();
        engine.ExtractRuns();
        t[4] = Clock::now();
        result.overBudget = engine.MemoryBudgetExceeded();
        if (!result.overBudget && WriteHtmlPreview(engine, page) != 1) std::exit(4);
        t[5] = Clock::now();
        result.tags = engine.m_arrTags.size();
        result.runs = engine.m_arrRuns.size();
        const Clock::time_point r0 = Clock::now();
        engine.ReleaseBuffers();
        engine.Close();
        const Clock::time_point r1 = Clock::now();
        for (int p = 0; p < kRelease; ++p) result.phase[p] = std::min(result.phase[p], Seconds(t[p], t[p + 1]));
        result.phase[kRelease] = std::min(result.phase[kRelease], Seconds(r0, r1));
        result.pipeline = std::min(result.pipeline, Seconds(t[0], t[5]) + Seconds(r0, r1));
        result.wall = Seconds(t[0], r1);
    }
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    result.peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
    result.baseline = Baseline(part, repetitions);
    // The pruning takes well under a millisecond: time it again, best of many
    // passes over copies of the scanned list, so that timer and scheduling
    // noise do not decide its figure (after the peak memory was read: the
    // copy is the benchmark's, not the pipeline's).
    if (repetitions > 1) {
        CDocxParser engine;
        if (engine.OpenDocumentXml(part) != 1) std::exit(3);
        engine.ScanTags();
        const std::vector<DocTag> scanned = engine.m_arrTags;
        for (int again = 0; again < kPruneRepetitions; ++again) {
            engine.m_arrTags = scanned;
            const Clock::time_point p0 = Clock::now();
            engine.PruneTableTags();
            result.phase[kPrune] = std::min(result.phase[kPrune], Seconds(p0, Clock::now()));
        }
    }
    platform::core::RemoveFile(page);
    return result;
}

// Writes a part of tiny paragraphs of about the given size (decimal
// megabytes), a piece at a time; returns its size in bytes, 0 on failure.
std::uint64_t WriteTinyParagraphPart(const std::string& path, std::uint64_t bytes) {
    platform::core::ByteFile file;
    if (!file.Open(path, platform::core::ByteFile::Mode::CreateTruncate)) return 0;
    const std::string head =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
        "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>";
    const std::string tail = "<w:sectPr/></w:body></w:document>";
    const std::string paragraph = "<w:p><w:r><w:t>x</w:t></w:r></w:p>";
    std::string piece;
    while (piece.size() < (1u << 20)) piece += paragraph;
    std::uint64_t written = 0;
    if (!file.Write(head)) return 0;
    written += head.size();
    while (written + piece.size() + tail.size() <= bytes) {
        if (!file.Write(piece)) return 0;
        written += piece.size();
    }
    if (!file.Write(tail) || !file.Close()) return 0;
    return written + tail.size();
}

// ---- Pathological rows ---------------------------------------------------

enum class Pathology { LongRun, CdataRun, EmptyParagraphs };

struct PathologyRow {
    Pathology kind;
    const char* name;
    bool advanced;
};
const PathologyRow kPathologies[] = {
    {Pathology::LongRun, "one run of 900 MB, Standard", false},
    {Pathology::CdataRun, "the run inside an unterminated CDATA section, Advanced", true},
    {Pathology::EmptyParagraphs, "31 million empty paragraphs, Advanced", true},
};

// Writes head, then filler until about fillBytes, then tail, a piece at a
// time; returns the part's size, 0 on failure.
std::uint64_t WriteFilledPart(const std::string& path, const std::string& head, const std::string& filler,
                              std::uint64_t fillBytes, const std::string& tail) {
    platform::core::ByteFile file;
    if (!file.Open(path, platform::core::ByteFile::Mode::CreateTruncate) || !file.Write(head)) return 0;
    std::string piece;
    while (piece.size() < (1u << 20)) piece += filler;
    piece.resize(piece.size() / filler.size() * filler.size());
    std::uint64_t written = 0;
    while (written < fillBytes) {
        const std::uint64_t left = fillBytes - written;
        const std::size_t take = left >= piece.size() ? piece.size() : static_cast<std::size_t>(left / filler.size() * filler.size());
        if (take == 0 || !file.Write(piece.data(), take)) break;
        written += take;
    }
    if (!file.Write(tail) || !file.Close()) return 0;
    return head.size() + written + tail.size();
}

std::uint64_t WritePathologicalPart(const std::string& path, Pathology kind) {
    const std::string head =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
        "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>";
    const std::string tail = "<w:sectPr/></w:body></w:document>";
    switch (kind) {
        case Pathology::LongRun:
            return WriteFilledPart(path, head + "<w:p><w:r><w:t>", "recovered text ", 900000000,
                                   "</w:t></w:r></w:p>" + tail);
        case Pathology::CdataRun:
            return WriteFilledPart(path, head + "<w:p><w:r><w:t><![CDATA[", "recovered text ", 900000000,
                                   "</w:t></w:r></w:p>" + tail);
        case Pathology::EmptyParagraphs:
            return WriteFilledPart(path, head, "<w:p></w:p>", std::uint64_t(31000000) * 11, tail);
    }
    return 0;
}

// Runs in the child: the row's pipeline once on folder/pkg/word/document.xml,
// under the engine's default budget (or budgetMegabytes).
Result MeasurePathology(const std::string& folder, const PathologyRow& row, double budgetMegabytes) {
    namespace core = platform::core;
    Result result;
    result.budgetMegabytes = budgetMegabytes;
    if (budgetMegabytes > 0)
        CDocxParser::SetMemoryBudgetOverride(static_cast<std::size_t>(budgetMegabytes * (1 << 20)));
    const std::string package = core::JoinPath(folder, "pkg");
    const std::string templ = core::JoinPath(folder, "Sample docx");
    const std::string part = core::JoinPath(package, "word/document.xml");
    std::atomic<int> running{1};
    core::BindRunningFlag(&running);
    const Clock::time_point start = Clock::now();
    CDocxParser engine;
    if (engine.OpenDocumentXml(part) != 1) std::exit(3);
    result.megabytes = static_cast<double>(engine.DocumentBytes().size()) / (1 << 20);
    engine.ScanTags();
    engine.PruneTableTags();
    result.tags = engine.m_arrTags.size();
    if (!row.advanced) {
        engine.ExtractRuns();
        result.runs = engine.m_arrRuns.size();
        if (!engine.MemoryBudgetExceeded() && WriteHtmlPreview(engine, core::JoinPath(folder, "output.html")) != 1)
            std::exit(4);
    } else if (!engine.MemoryBudgetExceeded()) {
        RebuildDocxFolder(engine, package, templ);
    }
    result.overBudget = engine.MemoryBudgetExceeded();
    engine.ReleaseBuffers();
    engine.Close();
    result.wall = Seconds(start, Clock::now());
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    result.peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return result;
}

// Runs this program again as "parser_bench MODE FOLDER FIRST <fd> REST..."
// (a fresh program image: a forked copy would inherit this process's memory
// high-water mark from the generation) and reads its Result from a pipe.
bool RunMeasuringChild(const char* mode, const std::string& folder, const std::string& first,
                       const std::vector<std::string>& rest, Result& out) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        close(fds[0]);
        std::vector<std::string> args{"parser_bench", mode, folder, first, std::to_string(fds[1])};
        args.insert(args.end(), rest.begin(), rest.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv("/proc/self/exe", argv.data());
        _exit(127);
    }
    close(fds[1]);
    const bool got = read(fds[0], &out, sizeof out) == static_cast<ssize_t>(sizeof out);
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return got && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Writes the row's part (and a template package for the rebuild), measures
// it in a child process and removes what it wrote.
bool MeasurePathologyInChild(const std::string& folder, std::size_t rowIndex, double budgetMegabytes, Result& out) {
    namespace core = platform::core;
    const std::string package = core::JoinPath(folder, "pkg");
    const std::string templ = core::JoinPath(folder, "Sample docx");
    if (!core::MakeDirectories(core::JoinPath(package, "word")) || !core::MakeDirectories(core::JoinPath(templ, "word")))
        return false;
    if (WritePathologicalPart(core::JoinPath(package, "word/document.xml"), kPathologies[rowIndex].kind) == 0) return false;
    if (!core::WriteWholeFile(core::JoinPath(templ, "word/document.xml"),
                              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<w:document "
                              "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body><w:p/>"
                              "</w:body></w:document>"))
        return false;
    const bool ok = RunMeasuringChild("--measure-pathology", folder, std::to_string(rowIndex),
                                      {std::to_string(budgetMegabytes)}, out);
    core::RemoveTree(package);
    core::RemoveTree(templ);
    core::RemoveFile(core::JoinPath(folder, "output.html"));
    return ok;
}

// Writes the part, then runs Measure in a child process (whose peak memory
// is then the pipeline's alone) and returns its result through a pipe.
bool MeasureInChild(const std::string& folder, std::size_t megabytes, bool tiny, int repetitions,
                    double budgetMegabytes, bool knownWhole, Result& out) {
    const std::string part = platform::core::JoinPath(folder, "document.xml");
    double partMegabytes = 0;
    if (tiny) {
        const std::uint64_t size = WriteTinyParagraphPart(part, std::uint64_t(megabytes) * 1000000);
        if (size == 0) return false;
        partMegabytes = static_cast<double>(size) / (1 << 20);
    } else {
        const std::string xml = Generator(megabytes).Part(megabytes << 20);
        partMegabytes = static_cast<double>(xml.size()) / (1 << 20);
        if (!platform::core::WriteWholeFile(part, xml)) return false;
    }
    const bool ok = RunMeasuringChild("--measure", folder, std::to_string(partMegabytes),
                                      {std::to_string(repetitions), std::to_string(budgetMegabytes),
                                       knownWhole ? "1" : "0"},
                                      out);
    platform::core::RemoveFile(part);
    return ok;
}

void PrintRow(const Result& r) {
    std::printf("%-16s %10s %10s %10s\n", "phase", "ms", "MB/s", "x baseline");
    for (int p = 0; p < kPhaseCount; ++p)
        std::printf("%-16s %10.1f %10.0f %10.2f\n", kPhaseNames[p], r.phase[p] * 1e3, r.megabytes / r.phase[p],
                    r.phase[p] / r.baseline);
    std::printf("%-16s %10.1f %10.0f %10.2f\n", "pipeline", r.pipeline * 1e3, r.megabytes / r.pipeline,
                r.pipeline / r.baseline);
    std::printf("peak memory %.1f MB = %.2f x part\n", r.peakMegabytes, r.peakMegabytes / r.megabytes);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 6 && std::strcmp(argv[1], "--measure-pathology") == 0) {
        const std::size_t index = static_cast<std::size_t>(std::atoi(argv[3]));
        if (index >= sizeof kPathologies / sizeof kPathologies[0]) return 2;
        const Result result = MeasurePathology(argv[2], kPathologies[index], std::atof(argv[5]));
        const int fd = std::atoi(argv[4]);
        return write(fd, &result, sizeof result) == static_cast<ssize_t>(sizeof result) ? 0 : 1;
    }
    if (argc == 8 && std::strcmp(argv[1], "--measure") == 0) {
        const Result result =
            Measure(argv[2], std::atof(argv[3]), std::atoi(argv[5]), std::atof(argv[6]), std::atoi(argv[7]) == 1);
        const int fd = std::atoi(argv[4]);
        return write(fd, &result, sizeof result) == static_cast<ssize_t>(sizeof result) ? 0 : 1;
    }
    std::string folder;
    std::vector<std::size_t> sizes;
    std::size_t tinyMegabytes = 2000;
    double budgetMegabytes = 0;  // the engine's default budget
    bool folderGiven = false;
    bool knownWhole = false;
    int pathological = 1;  // 0: no such rows, 1: after the others, 2: those rows alone
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--tiny" && i + 1 < argc) {
            tinyMegabytes = static_cast<std::size_t>(std::atoi(argv[++i]));
        } else if (arg == "--budget" && i + 1 < argc) {
            budgetMegabytes = std::atof(argv[++i]);
        } else if (arg == "--pathological-only") {
            pathological = 2;
        } else if (arg == "--no-pathological") {
            pathological = 0;
        } else if (arg == "--known-whole") {
            knownWhole = true;
        } else if (i == 1) {
            folder = arg;
            folderGiven = !folder.empty();
        } else {
            sizes.push_back(static_cast<std::size_t>(std::atoi(argv[i])));
        }
    }
    if (!folderGiven) {
        const char* tmp = std::getenv("TMPDIR");
        folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/parser-bench-XXXXXX";
        if (!mkdtemp(folder.data())) return 1;
    }
    if (sizes.empty()) sizes = {10, 50, 100};
    if (pathological == 2) {
        sizes.clear();
        tinyMegabytes = 0;
    }

    std::vector<Result> results;
    for (std::size_t mb : sizes) {
        Result r;
        if (!MeasureInChild(folder, mb, false, kRepetitions, 0, knownWhole, r)) {
            std::fprintf(stderr, "measurement of %zu MB failed\n", mb);
            return 1;
        }
        results.push_back(r);
        std::printf("\n== part %.1f MB (%s): %zu tokens after pruning, %zu runs; baseline (memchr '<' count) %.1f ms, "
                    "%.0f MB/s\n",
                    r.megabytes, knownWhole ? "known whole, runs not checked" : "not known whole, runs checked", r.tags,
                    r.runs, r.baseline * 1e3, r.megabytes / r.baseline);
        PrintRow(r);
    }
    // Scaling: each phase at the largest size against the size before it.
    if (results.size() >= 2) {
        const Result& a = results[results.size() - 2];
        const Result& b = results.back();
        std::printf("\n== scaling %.0f MB vs %.0f MB (size ratio %.2f)\n", b.megabytes, a.megabytes, b.megabytes / a.megabytes);
        for (int p = 0; p < kPhaseCount; ++p)
            std::printf("%-16s time ratio %.2f\n", kPhaseNames[p], b.phase[p] / a.phase[p]);
        std::printf("%-16s time ratio %.2f\n", "pipeline", b.pipeline / a.pipeline);
    }
    if (tinyMegabytes > 0) {
        Result r;
        if (!MeasureInChild(folder, tinyMegabytes, true, 1, budgetMegabytes, false, r)) {
            std::fprintf(stderr, "measurement of the tiny-paragraph part failed\n");
            return 1;
        }
        const std::string budget =
            r.budgetMegabytes > 0 ? std::to_string(static_cast<long>(r.budgetMegabytes)) + " MB" : "the engine's own";
        std::printf("\n== tiny paragraphs: part %.1f MB (%zu MB decimal), budget %s; %zu tokens, %zu runs when "
                    "it ended; %s; baseline (memchr '<' count) %.1f ms\n",
                    r.megabytes, tinyMegabytes, budget.c_str(), r.tags, r.runs,
                    r.overBudget ? "stopped at the budget (not recovered)" : "within the budget (page written)",
                    r.baseline * 1e3);
        PrintRow(r);
        std::printf("wall time %.1f s; peak memory %.1f MB (target: under 1024 MB, within 60 s)\n", r.wall,
                    r.peakMegabytes);
    }
    for (std::size_t i = 0; pathological > 0 && i < sizeof kPathologies / sizeof kPathologies[0]; ++i) {
        Result r;
        if (!MeasurePathologyInChild(folder, i, budgetMegabytes, r)) {
            std::fprintf(stderr, "measurement of the row \"%s\" failed\n", kPathologies[i].name);
            return 1;
        }
        const std::string budget =
            r.budgetMegabytes > 0 ? std::to_string(static_cast<long>(r.budgetMegabytes)) + " MB" : "the engine's own";
        std::printf("\n== %s: part %.1f MB, budget %s; %zu tokens; %s\n", kPathologies[i].name, r.megabytes,
                    budget.c_str(), r.tags, r.overBudget ? "too large (stopped at the budget)" : "recovered");
        std::printf("wall time %.1f s; peak memory %.1f MB (%.2f GB; target: under 1.1 GB)\n", r.wall, r.peakMegabytes,
                    r.peakMegabytes * (1 << 20) / 1e9);
    }
    if (!folderGiven) platform::core::RemoveTree(folder);
    return 0;
}
