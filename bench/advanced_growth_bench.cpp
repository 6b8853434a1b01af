// Growth of the Advanced repair with the package's size: three kinds of
// input, each built at two or three sizes, go through the engine alone in
// both modes - Standard (extraction, tag scan, pruning, run extraction, HTML
// page) and Advanced (extraction, tag scan, pruning, rebuild, packing), as
// the saves run them. Each run is a child process of its own: its wall time
// and peak memory (maximum resident set) are its own, and a run that takes
// longer than the time limit is ended and shown as "over N s".
//
//   advanced_growth_bench [--small] [--case pictures|attributes|relationships]
//                         [--timeout S] [--runs N] [--template PATH] [--keep] [FOLDER]
//
// Inputs:
//   pictures       N paragraphs, each citing its own picture through a
//                  relationship (1,000, 4,000 and 8,000 pictures)
//   attributes     one element carrying N attributes (1M, 2M and 10M)
//   relationships  a document relationship part listing N relationships to
//                  pictures the package lacks (500k and 1M)
// --small builds each at a small size (for comparing the repaired packages
// of two builds); --keep leaves the generated packages in FOLDER (to profile
// a child: advanced_growth_bench --child advanced|standard PACKAGE WORK
// TEMPLATE). Printed: time and peak memory of each mode ("ok, text": the
// element of many attributes was written as its text), Advanced / Standard
// on the same file, larger / smaller size for each mode, the targets the
// Advanced repair must meet, and for the largest size how long the repair
// goes on after a Stop 10 ms into the scan and into the rebuild.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "ChildRun.h"
#include "PictureMarkup.h"
#include "engine/document/CDocxParser.h"
#include "engine/document/HtmlPreviewWriter.h"
#include "engine/rebuild/FolderPacking.h"
#include "engine/rebuild/PackageRebuild.h"
#include "engine/rebuild/PartNames.h"
#include "engine/rebuild/RecoveredText.h"
#include "engine/salvage/Zip.h"
#include "platform/core/ByteFile.h"
#include "platform/core/MappedFile.h"
#include "platform/core/Paths.h"
#include "platform/core/RunningFlag.h"

namespace core = platform::core;

namespace {

// ---- Generated packages ---------------------------------------------------

const char kTypes[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Default Extension=\"png\" ContentType=\"image/png\"/>"
    "<Override PartName=\"/word/document.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>";
const char kPackageRels[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
    "officeDocument\" Target=\"word/document.xml\"/></Relationships>";
// Bytes that stand for a small picture (the engine never decodes them).
std::string PictureBytes(int i) {
    return std::string("\x89PNG\r\n\x1a\n", 8) + "picture " + std::to_string(i) + std::string(64, '\x11');
}

bool WriteCommonParts(const std::string& folder) {
    return core::MakeDirectories(folder + "/_rels") && core::MakeDirectories(folder + "/word/_rels") &&
           core::WriteWholeFile(folder + "/[Content_Types].xml", kTypes) &&
           core::WriteWholeFile(folder + "/_rels/.rels", kPackageRels);
}

// N paragraphs, each citing its own picture through its own relationship.
bool WritePictures(const std::string& folder, int count) {
    if (!WriteCommonParts(folder) || !core::MakeDirectories(folder + "/word/media")) return false;
    std::string document = kPictureDocumentStart + TextParagraph("A photo report");
    std::string rels = kRelationshipsStart;
    for (int i = 1; i <= count; ++i) {
        const std::string id = "rId" + std::to_string(i + 10);
        document += PictureParagraph(i, id);
        rels += ImageRelationship(id, i);
        if (!core::WriteWholeFile(folder + "/word/media/image" + std::to_string(i) + ".png", PictureBytes(i)))
            return false;
    }
    document += kPictureDocumentEnd;
    rels += kRelationshipsEnd;
    return core::WriteWholeFile(folder + "/word/document.xml", document) &&
           core::WriteWholeFile(folder + "/word/_rels/document.xml.rels", rels);
}

// One paragraph start tag carrying N attributes, between ordinary paragraphs.
bool WriteAttributes(const std::string& folder, long count) {
    if (!WriteCommonParts(folder)) return false;
    std::string document = kPictureDocumentStart + TextParagraph("Before");
    document.reserve(document.size() + static_cast<std::size_t>(count) * 14 + 1024);
    document += "<w:p w:rsidR=\"00A1B2C3\"";
    for (long i = 0; i < count; ++i) {
        document += " a";
        document += std::to_string(i);
        document += "=\"1\"";
    }
    document += "><w:r><w:t>Many attributes</w:t></w:r></w:p>" + TextParagraph("After") + kPictureDocumentEnd;
    return core::WriteWholeFile(folder + "/word/document.xml", document) &&
           core::WriteWholeFile(folder + "/word/_rels/document.xml.rels", std::string(kRelationshipsStart) + kRelationshipsEnd);
}

// A document relationship part listing N relationships; the package holds
// the picture of the first only, so the others are dropped.
bool WriteRelationships(const std::string& folder, long count) {
    if (!WriteCommonParts(folder) || !core::MakeDirectories(folder + "/word/media")) return false;
    std::string rels = kRelationshipsStart;
    rels.reserve(static_cast<std::size_t>(count) * 150 + 1024);
    for (long i = 1; i <= count; ++i) rels += ImageRelationship("rId" + std::to_string(i), static_cast<int>(i));
    rels += kRelationshipsEnd;
    const std::string document = kPictureDocumentStart + TextParagraph("Relationships") + PictureParagraph(1, "rId1") +
                                 kPictureDocumentEnd;
    return core::WriteWholeFile(folder + "/word/media/image1.png", PictureBytes(1)) &&
           core::WriteWholeFile(folder + "/word/document.xml", document) &&
           core::WriteWholeFile(folder + "/word/_rels/document.xml.rels", rels);
}

bool MakePackage(const std::string& kind, long size, const std::string& archive, const std::string& scratch) {
    core::RemoveTree(scratch);
    bool ok = false;
    if (kind == "pictures") ok = WritePictures(scratch, static_cast<int>(size));
    if (kind == "attributes") ok = WriteAttributes(scratch, size);
    if (kind == "relationships") ok = WriteRelationships(scratch, size);
    ok = ok && PackFolder(archive, scratch) == 1;
    core::RemoveTree(scratch);
    return ok;
}

// ---- The child: one mode on one package ------------------------------------

// A Stop that a child makes 10 ms after a step begins: the time from the
// Stop to the end of the repair (rebuild and packing) goes to a file.
class TimedStop {
public:
    TimedStop(std::atomic<int>& running, std::string resultFile) : m_running(running), m_file(std::move(resultFile)) {}
    ~TimedStop() {
        if (m_thread.joinable()) m_thread.join();
    }
    void StartIf(bool now) {
        if (!now) return;
        m_thread = std::thread([this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            m_at = std::chrono::steady_clock::now();
            m_running.store(0);
        });
    }
    // Writes nothing when the repair ended before the Stop.
    void RepairEnded() {
        if (!m_thread.joinable()) return;
        const auto end = std::chrono::steady_clock::now();
        m_thread.join();
        if (end > m_at) core::WriteWholeFile(m_file, std::to_string(std::chrono::duration<double>(end - m_at).count()));
    }

private:
    std::atomic<int>& m_running;
    std::string m_file;
    std::thread m_thread;
    std::chrono::steady_clock::time_point m_at;
};

// Exit codes: 0 recovered, 2 too large for the memory budget, 3 recovered
// with the paragraph of many attributes as its text, 1 otherwise. stopAt:
// "scan" or "rebuild" for a Stop 10 ms into that step, else "".
int RunMode(const std::string& mode, const std::string& input, const std::string& work, const std::string& templ,
            const std::string& stopAt, const std::string& stopResult) {
    std::atomic<int> running{1};
    core::BindRunningFlag(&running);
    TimedStop stop(running, stopResult);
    core::RemoveTree(work);
    const std::string package = work + "/package";
    const std::string templateFolder = work + "/Sample docx";
    if (!core::MakeDirectories(package) || !core::MakeDirectories(templateFolder)) return 1;
    Zip zip;
    zip.ExtractAll(input, package + "/");
    zip.ExtractAll(templ, templateFolder + "/");
    int status = 1;
    {
        CDocxParser engine;
        if (engine.OpenDocumentXml(DocumentPartPath(package)) == 1) {
            const bool manyAttributes = engine.DocumentBytes().find(" a0=\"1\"") != std::string_view::npos;
            stop.StartIf(stopAt == "scan");
            engine.ScanTags();
            engine.PruneTableTags();
            if (mode == "standard") {
                engine.ExtractRuns();
                status = engine.MemoryBudgetExceeded()           ? 2
                         : WriteHtmlPreview(engine, work + "/output.html") == 1 ? 0
                                                                                 : 1;
            } else {
                const bool found = TagsHoldText(engine);
                stop.StartIf(stopAt == "rebuild");
                if (!engine.MemoryBudgetExceeded() && found) RebuildDocxFolder(engine, package, templateFolder);
                const bool tooLarge = engine.MemoryBudgetExceeded();
                engine.Close();
                status = tooLarge ? 2 : PackFolder(work + "/out.docx", templateFolder) == 1 ? 0 : 1;
                std::string rebuilt;
                if (status == 0 && manyAttributes && core::ReadWholeFile(DocumentPartPath(templateFolder), rebuilt) &&
                    rebuilt.find(" a0=\"1\"") == std::string::npos)
                    status = 3;
            }
        }
    }
    stop.RepairEnded();
    core::RemoveTree(work);
    return status;
}

// ---- The parent -------------------------------------------------------------

// Recovered, the paragraph of many attributes kept or as its text.
bool Recovered(int status) { return status == 0 || status == 3; }
bool Recovered(const ChildRun& run) { return Recovered(run.status); }

std::string Outcome(const ChildRun& m, double timeout) {
    if (m.status == 0) return "ok";
    if (m.status == 3) return "ok, text";
    if (m.status == 2) return "too large";
    if (m.status == kOverTime) return "over " + std::to_string(static_cast<int>(timeout)) + " s";
    if (m.status > 128) return "signal " + std::to_string(m.status - 128);
    return "exit " + std::to_string(m.status);
}

std::string Count(long n) {
    if (n % 1000000 == 0) return std::to_string(n / 1000000) + "M";
    if (n % 1000 == 0) return std::to_string(n / 1000) + "k";
    return std::to_string(n);
}

struct Input {
    std::string kind;
    std::vector<long> sizes;  // the last two are the pair whose growth is judged
};

struct Row {
    ChildRun standard, advanced;
};

std::string Seconds(const ChildRun& m, double timeout) {
    char text[32];
    if (m.status == kOverTime) return "over " + std::to_string(static_cast<int>(timeout));
    std::snprintf(text, sizeof text, "%.2f", m.seconds);
    return text;
}

void PrintRatio(const char* what, const ChildRun& a, const ChildRun& b, double target) {
    if (!Recovered(a) || !Recovered(b)) {
        std::printf("    %-44s   n/a (a run did not end well)\n", what);
        return;
    }
    const double ratio = a.seconds / b.seconds;
    std::printf("    %-44s %6.2f", what, ratio);
    if (target > 0) std::printf("   (target <= %.1f: %s)", target, ratio <= target ? "met" : "NOT met");
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 6 && std::strcmp(argv[1], "--child") == 0)
        return RunMode(argv[2], argv[3], argv[4], argv[5], argc >= 8 ? argv[6] : "", argc >= 8 ? argv[7] : "");

    std::vector<Input> inputs = {
        {"pictures", {1000, 4000, 8000}},
        {"attributes", {1000000, 2000000, 10000000}},
        {"relationships", {500000, 1000000}},
    };
    std::string folder = "/tmp/advanced-growth-bench";
    std::string templ = DOCX_TEMPLATE_PACKAGE;
    std::string only;
    double timeout = 120;
    int runs = 1;
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--small") {
            inputs = {{"pictures", {100, 200}}, {"attributes", {10000, 20000}}, {"relationships", {5000, 10000}}};
        } else if (arg == "--case" && i + 1 < argc) {
            only = argv[++i];
        } else if (arg == "--timeout" && i + 1 < argc) {
            timeout = std::atof(argv[++i]);
        } else if (arg == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--keep") {
            keep = true;
        } else if (arg == "--template" && i + 1 < argc) {
            templ = argv[++i];
        } else {
            folder = arg;
        }
    }
    const double budgetMB =
        static_cast<double>(std::clamp<std::uint64_t>(core::AvailableMemoryBytes() / 2, CDocxParser::kMinMemoryBudget,
                                                      CDocxParser::kMaxMemoryBudget)) /
        (1024.0 * 1024.0);
    std::printf("Engine alone, each run a child process (time limit %.0f s, best of %d); memory budget %.0f MB\n",
                timeout, runs, budgetMB);
    std::printf("%-14s %6s %9s | %10s %8s %-10s | %10s %8s %-10s | %8s\n", "input", "size", "package", "Standard s",
                "peak MB", "outcome", "Advanced s", "peak MB", "outcome", "Adv/Std");
    std::fflush(stdout);
    core::RemoveTree(folder);
    core::MakeDirectories(folder);
    for (const Input& input : inputs) {
        if (!only.empty() && input.kind != only) continue;
        std::vector<Row> rows;
        for (const long size : input.sizes) {
            const std::string archive = folder + "/" + input.kind + Count(size) + ".docx";
            if (!MakePackage(input.kind, size, archive, folder + "/scratch")) {
                std::fprintf(stderr, "cannot write %s\n", archive.c_str());
                return 1;
            }
            core::ByteFile file;
            const double packageMB = file.Open(archive, core::ByteFile::Mode::Read) ? file.Size() / 1e6 : 0;
            file.Close();
            const std::string work = folder + "/work";
            Row row;
            row.standard = BestOf(runs, {"--child", "standard", archive, work, templ}, Recovered, timeout);
            row.advanced = BestOf(runs, {"--child", "advanced", archive, work, templ}, Recovered, timeout);
            core::RemoveTree(work);
            char ratio[16] = "n/a";
            if (Recovered(row.standard) && Recovered(row.advanced))
                std::snprintf(ratio, sizeof ratio, "%.2f", row.advanced.seconds / row.standard.seconds);
            std::printf("%-14s %6s %6.1f MB | %10s %8.0f %-10s | %10s %8.0f %-10s | %8s\n", input.kind.c_str(),
                        Count(size).c_str(), packageMB, Seconds(row.standard, timeout).c_str(), row.standard.peakMB,
                        Outcome(row.standard, timeout).c_str(), Seconds(row.advanced, timeout).c_str(),
                        row.advanced.peakMB, Outcome(row.advanced, timeout).c_str(), ratio);
            std::fflush(stdout);
            rows.push_back(row);
            if (!keep && size != input.sizes.back()) core::RemoveTree(archive);
        }
        // Growth between the last two sizes.
        const std::size_t n = rows.size();
        const std::string pair = Count(input.sizes[n - 1]) + " / " + Count(input.sizes[n - 2]);
        PrintRatio(("Standard, " + pair).c_str(), rows[n - 1].standard, rows[n - 2].standard, 0);
        if (input.kind == "attributes") {
            // The growth is judged on the 1M / 2M pair; the 10M row must end in time within the budget.
            PrintRatio(("Advanced, " + Count(input.sizes[1]) + " / " + Count(input.sizes[0])).c_str(),
                       rows[1].advanced, rows[0].advanced, 2.3);
            const ChildRun& big = rows[n - 1].advanced;
            std::printf("    %-44s %6.2f s, %.0f MB (target: ends <= 30 s within %.0f MB: %s)\n",
                        ("Advanced, " + Count(input.sizes[n - 1])).c_str(), big.seconds, big.peakMB, budgetMB,
                        (Recovered(big) || big.status == 2) && big.seconds <= 30 && big.peakMB <= budgetMB
                            ? "met"
                            : "NOT met");
        } else {
            PrintRatio(("Advanced, " + pair).c_str(), rows[n - 1].advanced, rows[n - 2].advanced, 2.3);
        }
        if (input.kind == "pictures")
            PrintRatio(("Advanced / Standard, " + Count(input.sizes[n - 1])).c_str(), rows[n - 1].advanced,
                       rows[n - 1].standard, 4.0);
        if (input.kind == "relationships") {
            const ChildRun& big = rows[n - 1].advanced;
            std::printf("    %-44s %6.2f s, %.0f MB (target: <= 10 s and <= 1,100 MB: %s)\n",
                        ("Advanced, " + Count(input.sizes[n - 1])).c_str(), big.seconds, big.peakMB,
                        Recovered(big) && big.seconds <= 10 && big.peakMB <= 1100 ? "met" : "NOT met");
        }
        // A Stop on the largest size: how long the repair goes on after it.
        const std::string largest = folder + "/" + input.kind + Count(input.sizes[n - 1]) + ".docx";
        std::printf("    %-44s", ("Stop 10 ms into the scan / the rebuild, " + Count(input.sizes[n - 1])).c_str());
        for (const char* step : {"scan", "rebuild"}) {
            const std::string result = folder + "/stop-" + step;
            core::RemoveFile(result);
            RunChild({"--child", "advanced", largest, folder + "/work", templ, step, result}, timeout);
            std::string seconds;
            std::printf(" %s", core::ReadWholeFile(result, seconds) ? (seconds.substr(0, 5) + " s").c_str() : "(ended first)");
        }
        std::printf(" until the repair ends\n");
        if (!keep) core::RemoveTree(largest);
        std::fflush(stdout);
    }
    if (!keep) core::RemoveTree(folder);
    return 0;
}
