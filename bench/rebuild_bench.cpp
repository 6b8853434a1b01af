// Advanced save benchmark: a package whose document part is large (100 MB by
// default) goes through the steps of the Advanced save - extraction of the
// package and the template, open, tag scan, pruning, rebuild, packing - and
// the rebuild's time is shown as its share of the whole and as a ratio
// against a baseline measured in the same run: writing the same part's
// bytes to a file in 1 MiB chunks, the least a rebuild does.
//
// Usage: rebuild_bench TEMPLATE.docx [folder] [MB]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/document/CDocxParser.h"
#include "engine/rebuild/FolderPacking.h"
#include "engine/rebuild/PackageRebuild.h"
#include "engine/salvage/Zip.h"
#include "platform/core/ByteFile.h"
#include "platform/core/Paths.h"
#include "platform/core/RunningFlag.h"
#include "support/TestData.h"

namespace core = platform::core;

namespace {

using Clock = std::chrono::steady_clock;
// Each timing printed is the shortest of this many repetitions of the whole save.
constexpr int kRepetitions = 3;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Any failed step ends the process with status 2 and the step's name, so no table is printed from
// a partial save.
void Require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "rebuild_bench: %s failed\n", what);
    std::exit(2);
}

// A document part of about size bytes: paragraphs, now and then a table of
// them, a hyperlink and a picture naming the document's relationships.
std::string DocumentPart(std::size_t size) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
        "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
        "xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\" "
        "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\"><w:body>";
    // The loop stops only once the size is reached, so the last pass can run past it by one block,
    // a linking paragraph and the closing tags; the reserve covers the closing tags only.
    out.reserve(size + 4096);
    std::uint32_t seed = 1;
    // Each pass appends one block of about 64 KiB of generated paragraphs; for 100 MB that is
    // roughly 1,500 passes.
    while (out.size() < size) {
        const std::string block = testsupport::MarkupText(64 * 1024, seed);
        // The block is cut after its last closing paragraph tag, so only whole paragraphs are
        // appended.
        const std::string paragraphs = block.substr(0, block.rfind("</w:p>") + 6);
        // Every fourth pass (seed 4, 8, 12, ...) puts the paragraphs in the first cell of a
        // one-row table whose second cell holds an empty paragraph, so the part also contains
        // tables.
        if (seed % 4 == 0) {
            out += "<w:tbl><w:tblPr/><w:tr><w:tc>" + paragraphs + "</w:tc><w:tc><w:p w:rsidR=\"00A1\"/></w:tc></w:tr></w:tbl>";
        } else {
            out += paragraphs;
        }
        // The paragraph's hyperlink and picture name rId2 and rId3, the two relationships that
        // WritePackage writes for this part.
        out += "<w:p w14:paraId=\"1A2B3C4D\" w:rsidR=\"00A1\"><w:hyperlink r:id=\"rId2\"><w:r><w:t>link</w:t></w:r>"
               "</w:hyperlink><w:r><w:drawing><wp:inline><a:blip xmlns:a=\"urn:a\" r:embed=\"rId3\"/></wp:inline>"
               "</w:drawing></w:r></w:p>";
        // The seed changes both the generated text and whether the next block becomes a table.
        ++seed;
    }
    out += "<w:sectPr/></w:body></w:document>";
    return out;
}

void WritePackage(const std::string& folder, const std::string& archive, std::size_t size) {
    const std::string rels =
        "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink\" "
        "Target=\"https://example.org/\" TargetMode=\"External\"/>"
        "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
        "Target=\"media/image1.png\"/></Relationships>";
    Require(core::MakeDirectories(folder + "/word/_rels") && core::MakeDirectories(folder + "/word/media"), "folders");
    Require(core::WriteWholeFile(folder + "/word/document.xml", DocumentPart(size)), "document");
    Require(core::WriteWholeFile(folder + "/word/_rels/document.xml.rels", rels), "relationships");
    // The picture is only a few signature bytes; it exists so that the image relationship's target
    // is present in the package.
    Require(core::WriteWholeFile(folder + "/word/media/image1.png", "\x89PNG"), "picture");
    Require(PackFolder(archive, folder) == 1, "packing the input");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: rebuild_bench TEMPLATE.docx [folder] [MB]\n");
        return 1;
    }
    const std::string templatePackage = argv[1];
    // Everything the run writes lives under this folder, which is removed before the run and again
    // at the end.
    const std::string root = core::JoinPath(argc > 2 ? argv[2] : "/tmp", "rebuild-bench");
    // The size is in decimal megabytes: 100 gives a target of 100,000,000 bytes.
    const std::size_t megabytes = argc > 3 ? static_cast<std::size_t>(std::atoi(argv[3])) : 100;
    std::atomic<int> running{1};
    core::BindRunningFlag(&running);
    core::RemoveTree(root);
    Require(core::MakeDirectories(root), "work folder");
    const std::string input = root + "/input.docx";
    WritePackage(root + "/source", input, megabytes * 1000 * 1000);

    // The slots start huge so that the first repetition's times replace them.
    double best[6] = {1e30, 1e30, 1e30, 1e30, 1e30, 1e30};  // extract, scan, rebuild, pack, total, baseline
    for (int rep = 0; rep < kRepetitions; ++rep) {
        const std::string damaged = root + "/damaged";
        const std::string templ = root + "/template";
        // The previous repetition's outputs are removed so that each extraction and packing starts
        // from empty folders.
        core::RemoveTree(damaged);
        core::RemoveTree(templ);
        core::RemoveTree(root + "/out.docx");
        Require(core::MakeDirectory(damaged) && core::MakeDirectory(templ), "folders");
        const Clock::time_point t0 = Clock::now();
        Zip zip;
        // The template's extraction counts as part of the extraction time.
        Require(zip.ExtractAll(input, damaged) == 1 && zip.ExtractAll(templatePackage, templ) == 1, "extraction");
        const Clock::time_point t1 = Clock::now();
        CDocxParser engine;
        Require(engine.OpenDocumentXml(damaged + "/word/document.xml") == 1, "open");
        engine.ScanTags();
        engine.PruneTableTags();
        const Clock::time_point t2 = Clock::now();
        // The rebuild writes into the template folder, which is why that folder is extracted fresh
        // on every repetition.
        Require(RebuildDocxFolder(engine, damaged, templ) == 1, "rebuild");
        const Clock::time_point t3 = Clock::now();
        Require(PackFolder(root + "/out.docx", templ) == 1, "packing");
        const Clock::time_point t4 = Clock::now();

        // Baseline: the same part's bytes written in 1 MiB chunks.
        const std::string_view part = engine.DocumentBytes();
        const Clock::time_point b0 = Clock::now();
        {
            core::ByteFile file;
            Require(file.Open(root + "/baseline.xml", core::ByteFile::Mode::CreateTruncate), "baseline file");
            // A part of 2.5 MiB is written as two 1 MiB chunks and one of 0.5 MiB.
            for (std::size_t at = 0; at < part.size(); at += 1 << 20)
                Require(file.Write(part.data() + at, std::min<std::size_t>(1 << 20, part.size() - at)), "baseline write");
            Require(file.Close(), "baseline close");
        }
        const Clock::time_point b1 = Clock::now();
        engine.Close();
        // Each slot keeps its own minimum, so the best times may come from different repetitions
        // and the steps need not add up to the whole.
        const double times[6] = {Seconds(t0, t1), Seconds(t1, t2), Seconds(t2, t3), Seconds(t3, t4), Seconds(t0, t4),
                                 Seconds(b0, b1)};
        for (int i = 0; i < 6; ++i) best[i] = std::min(best[i], times[i]);
    }
    std::printf("Advanced save of a %zu MB document part (best of %d):\n", megabytes, kRepetitions);
    std::printf("  extraction  %8.3f s\n  open+scan   %8.3f s\n  rebuild     %8.3f s\n  packing     %8.3f s\n",
                best[0], best[1], best[2], best[3]);
    std::printf("  whole save  %8.3f s\n", best[4]);
    // For example, a rebuild of 0.8 s in a save of 4.0 s prints 20.0 %.
    std::printf("  rebuild share of the save: %.1f %%\n", 100.0 * best[2] / best[4]);
    // A ratio near 1.00 means the rebuild costs little more than writing the part's bytes once.
    std::printf("  baseline (write the part): %.3f s; rebuild / baseline = %.2f\n", best[5], best[2] / best[5]);
    core::RemoveTree(root);
    return 0;
}
