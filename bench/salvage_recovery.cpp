// Recovery measure (developer tooling, not run by CTest): the share of a
// document's paragraphs that the Standard preview's steps (extraction, tag
// scan, pruning, run extraction, HTML page) still show after damage.
//
//   salvage_recovery [FIXTURE.docx ...]
//
// Documents: the fixtures given (their paragraphs are the texts of
// tests/fixtures/make_fixtures.py) and four packages generated here, in the
// shapes real word processors write: parts with sizes in their headers and a
// central directory, entries with data descriptors and the document part
// first or last, a text-only document, a small document with a table, and a
// long one (document part of many 16 KiB blocks compressed) followed by its
// pictures.
//
// Damage: each package cut to 90 %, 50 % and 20 % of its length; 1, 10 and
// 100 bytes flipped at random places of the whole package; and 1, 10 and 100
// bytes flipped inside the document part's compressed data (20 seeds per
// document and count). A paragraph counts as recovered when its text appears
// in the page. Printed: the mean share over documents (and seeds); for the
// generated documents also the share of their pictures that the extraction
// of the whole package writes byte for byte (one document's pictures are
// small and deflated, some to exactly their own length); the seconds each
// document's measure took, and the process's peak memory so far.
//
// Uses only interfaces that have been stable since the extractor's first
// version, so tools/measure-salvage.sh can build it against an older tree.
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "DocumentData.h"
#include "engine/document/CDocxParser.h"
#include "engine/document/HtmlPreviewWriter.h"
#include "engine/salvage/Zip.h"
#include "platform/core/ByteFile.h"
#include "platform/core/Paths.h"
#include "platform/core/RunningFlag.h"
#include "support/TestData.h"
#include "support/ZipBuilder.h"

namespace core = platform::core;
using testsupport::ZipBuilder;
using testsupport::ZipMethod;

namespace {

struct Document {
    std::string name;
    std::string bytes;
    std::vector<std::string> paragraphs;
    // The pictures the package holds, by part name (generated documents).
    std::map<std::string, std::string> pictures{};
    // The document part's compressed data in the package.
    std::size_t dataStart = 0;
    std::size_t dataEnd = 0;
};

const std::vector<std::string> kFixtureParagraphs = {
    "Harbour survey notes for the northern pier.", "The tide gauge was read every hour from dawn until dusk.",
    "Three pilings show cracks below the waterline and need repair.",
    "The next inspection is planned for the first week of spring.", "Piling", "Condition", "P-12", "cracked",
    "P-17", "sound", "Report closed by the harbour office."};

const char* const kWords[] = {"pier",   "tide",   "gauge", "crack", "piling", "survey", "harbour", "spring",
                              "repair", "office", "dawn",  "dusk",  "water",  "line",   "week",    "north",
                              "report", "notes",  "hour",  "below", "first",  "plan",   "stone",   "rope"};

std::uint32_t g_seed = 1;
std::uint32_t NextRandom() {
    g_seed = g_seed * 1103515245u + 12345u;
    return g_seed >> 8;
}

// Paragraphs as a current word processor writes them: paragraph and run
// properties, a revision id, sometimes two runs.
std::string BodyXml(const std::string& tag, int count, std::vector<std::string>& texts, bool withTable) {
    std::string body;
    for (int i = 0; i < count; ++i) {
        std::string text = tag + " " + std::to_string(i) + ":";
        const int words = 6 + static_cast<int>(NextRandom() % 14);
        for (int w = 0; w < words; ++w) text += std::string(" ") + kWords[NextRandom() % 24];
        text += ".";
        texts.push_back(text);
        char rsid[16];
        std::snprintf(rsid, sizeof rsid, "00%06X", NextRandom() & 0xFFFFFF);
        body += std::string("<w:p w:rsidR=\"") + rsid + "\" w:rsidRDefault=\"00A1B2C3\"><w:pPr><w:spacing w:after=\"" +
                std::to_string(NextRandom() % 300) + "\"/></w:pPr><w:r><w:rPr><w:sz w:val=\"" +
                std::to_string(18 + NextRandom() % 10) + "\"/></w:rPr><w:t xml:space=\"preserve\">" + text +
                "</w:t></w:r></w:p>";
        if (withTable && i == count / 2) {
            body += "<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/></w:tblPr>";
            for (int row = 0; row < 3; ++row) {
                body += "<w:tr>";
                for (int cell = 0; cell < 2; ++cell) {
                    const std::string cellText = tag + " cell " + std::to_string(row) + "." + std::to_string(cell);
                    texts.push_back(cellText);
                    body += "<w:tc><w:p w:rsidR=\"00C0FFEE\"><w:r><w:t>" + cellText + "</w:t></w:r></w:p></w:tc>";
                }
                body += "</w:tr>";
            }
            body += "</w:tbl>";
        }
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<w:document xmlns:w=\"http://"
           "schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" +
           body + "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr></w:body></w:document>";
}

void AddCommonParts(ZipBuilder& zip, bool descriptors) {
    const char* names[] = {"[Content_Types].xml", "_rels/.rels", "docProps/app.xml", "docProps/core.xml",
                           "word/_rels/document.xml.rels"};
    std::uint32_t seed = 3;
    for (const char* name : names) {
        zip.Add(name, testsupport::MarkupText(600 + 300 * seed, seed)).dataDescriptor = descriptors;
        ++seed;
    }
}

void AddStyleParts(ZipBuilder& zip, bool descriptors) {
    zip.Add("word/styles.xml", testsupport::MarkupText(30000, 21)).dataDescriptor = descriptors;
    zip.Add("word/theme/theme1.xml", testsupport::MarkupText(7000, 22)).dataDescriptor = descriptors;
    zip.Add("word/settings.xml", testsupport::MarkupText(2500, 23)).dataDescriptor = descriptors;
    zip.Add("word/fontTable.xml", testsupport::MarkupText(1500, 24)).dataDescriptor = descriptors;
}

testsupport::ZipEntrySpec& AddPicture(ZipBuilder& zip, Document& d, const std::string& name,
                                      const std::string& bytes, ZipMethod method) {
    d.pictures[name] = bytes;
    return zip.Add(name, bytes, method);
}

std::vector<Document> GeneratedDocuments() {
    std::vector<Document> docs;
    {
        // Sizes in the headers, the document part early, media after it.
        Document d{"sized, document first", "", {}};
        ZipBuilder zip;
        AddCommonParts(zip, false);
        zip.Add("word/document.xml", BodyXml("Sized", 300, d.paragraphs, true));
        AddPicture(zip, d, "word/media/image1.png", "\x89PNG\r\n\x1a\n" + testsupport::NoiseBytes(40000, 31),
                   ZipMethod::Stored);
        AddStyleParts(zip, false);
        d.bytes = zip.Build();
        docs.push_back(d);
    }
    {
        // Data descriptors on every entry, the document part early.
        Document d{"descriptors, document first", "", {}};
        ZipBuilder zip;
        AddCommonParts(zip, true);
        zip.Add("word/document.xml", BodyXml("Early", 400, d.paragraphs, true)).dataDescriptor = true;
        AddPicture(zip, d, "word/media/image1.png", "\x89PNG\r\n\x1a\n" + testsupport::NoiseBytes(12000, 32),
                   ZipMethod::Stored)
            .dataDescriptor = true;
        AddStyleParts(zip, true);
        d.bytes = zip.Build();
        docs.push_back(d);
    }
    {
        // Data descriptors on every entry, media first, the document part last.
        Document d{"descriptors, document last", "", {}};
        ZipBuilder zip;
        AddCommonParts(zip, true);
        AddPicture(zip, d, "word/media/image1.png", "\x89PNG\r\n\x1a\n" + testsupport::NoiseBytes(20000, 33),
                   ZipMethod::Stored)
            .dataDescriptor = true;
        AddStyleParts(zip, true);
        zip.Add("word/document.xml", BodyXml("Late", 300, d.paragraphs, true)).dataDescriptor = true;
        d.bytes = zip.Build();
        docs.push_back(d);
    }
    {
        // Text only: the document part is most of the package.
        Document d{"text only", "", {}};
        ZipBuilder zip;
        AddCommonParts(zip, false);
        zip.Add("word/document.xml", BodyXml("Text", 700, d.paragraphs, true));
        AddStyleParts(zip, false);
        d.bytes = zip.Build();
        docs.push_back(d);
    }
    {
        Document d{"small with a table", "", {}};
        ZipBuilder zip;
        AddCommonParts(zip, false);
        zip.Add("word/document.xml", BodyXml("Small", 40, d.paragraphs, true));
        AddStyleParts(zip, false);
        d.bytes = zip.Build();
        docs.push_back(d);
    }
    {
        Document d{"long, pictures after", "", {}};
        ZipBuilder zip;
        AddCommonParts(zip, false);
        zip.Add("word/document.xml", BodyXml("Long", 1500, d.paragraphs, false));
        AddStyleParts(zip, false);
        for (int i = 1; i <= 3; ++i)
            AddPicture(zip, d, "word/media/image" + std::to_string(i) + ".jpeg", testsupport::NoiseBytes(15000, 40 + i),
                       ZipMethod::Stored);
        d.bytes = zip.Build();
        docs.push_back(d);
    }
    {
        // Small pictures, deflated as a word processor does it: every third
        // one's data exactly as long as the picture (compression saved just
        // its own overhead), the others a little longer.
        Document d{"small pictures, deflated", "", {}};
        ZipBuilder zip;
        AddCommonParts(zip, false);
        zip.Add("word/document.xml", BodyXml("Pictures", 60, d.paragraphs, false));
        for (int i = 1; i <= 24; ++i) {
            const auto size = static_cast<std::size_t>(200 + 29 * i);
            const auto seed = static_cast<std::uint32_t>(50 + i);
            AddPicture(zip, d, "word/media/image" + std::to_string(i) + ".png",
                       i % 3 == 0 ? testsupport::DeflatesToItsOwnLength(size, seed) : testsupport::NoiseBytes(size, seed),
                       ZipMethod::Deflated);
        }
        AddStyleParts(zip, false);
        d.bytes = zip.Build();
        docs.push_back(d);
    }
    return docs;
}

// The Standard preview's steps on the package; returns the page's text
// ("" when the document part cannot be opened or the extraction failed).
std::string PreviewPage(const std::string& folder, const std::string& package) {
    core::RemoveTree(folder);
    core::MakeDirectory(folder);
    const std::string input = folder + "/in.docx";
    core::WriteWholeFile(input, package);
    const std::string out = folder + "/out/";
    core::MakeDirectory(out);
    Zip zip;
    if (zip.ExtractAll(input, out) != 1) return "";
    CDocxParser engine;
    if (engine.OpenDocumentXml(out + "word/document.xml") != 1) return "";
    if (engine.ScanTags() == 1) {
        engine.PruneTableTags();
        engine.ExtractRuns();
    }
    WriteHtmlPreview(engine, out + "output.html");
    engine.ReleaseBuffers();
    if (engine.IsOpen()) engine.Close();
    std::string page;
    core::ReadWholeFile(out + "output.html", page);
    return page;
}

// The share of the document's pictures that the last extraction into
// folder wrote byte for byte; -1 when it has none.
double PictureShare(const Document& d, const std::string& folder) {
    if (d.pictures.empty()) return -1;
    int same = 0;
    for (const auto& picture : d.pictures) {
        std::string bytes;
        same += core::ReadWholeFile(folder + "/out/" + picture.first, bytes) && bytes == picture.second ? 1 : 0;
    }
    return static_cast<double>(same) / static_cast<double>(d.pictures.size());
}

double PeakMiB() {
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

double Share(const Document& d, const std::string& folder, const std::string& damaged) {
    const std::string page = PreviewPage(folder, damaged);
    int found = 0;
    for (const std::string& text : d.paragraphs) found += page.find(text) != std::string::npos ? 1 : 0;
    return static_cast<double>(found) / static_cast<double>(d.paragraphs.size());
}

}  // namespace

int main(int argc, char** argv) {
    std::atomic<int> running{1};
    core::BindRunningFlag(&running);
    char pattern[] = "/tmp/salvage-recovery-XXXXXX";
    if (!::mkdtemp(pattern)) return 1;
    const std::string folder = std::string(pattern) + "/run";

    std::vector<Document> docs;
    for (int i = 1; i < argc; ++i) {
        Document d{core::FileNameOf(argv[i]), "", kFixtureParagraphs};
        if (!core::ReadWholeFile(argv[i], d.bytes)) {
            std::fprintf(stderr, "cannot read %s\n", argv[i]);
            return 1;
        }
        docs.push_back(d);
    }
    for (Document& d : GeneratedDocuments()) docs.push_back(d);

    std::printf("%-28s %7s %7s", "document", "bytes", "docpart");
    const char* labels[] = {"cut90", "cut50", "cut20", "flip1", "flip10", "flip100", "doc1", "doc10", "doc100"};
    for (const char* label : labels) std::printf(" %7s", label);
    std::printf(" %7s %7s %8s\n", "pics", "secs", "peakMiB");
    const int cuts[] = {90, 50, 20};
    const int flips[] = {1, 10, 100};
    constexpr int SEEDS = 20;
    std::vector<double> sums(9, 0.0);
    for (Document& d : docs) {
        benchdata::DataSpan data;
        const bool found = benchdata::FindDocumentData(d.bytes, data);
        d.dataStart = data.start;
        d.dataEnd = data.end;
        const auto started = std::chrono::steady_clock::now();
        if (!found || Share(d, folder, d.bytes) != 1.0) {
            std::fprintf(stderr, "%s: the whole package does not give every paragraph\n", d.name.c_str());
            return 1;
        }
        const double pictures = PictureShare(d, folder);
        std::printf("%-28s %7zu %7zu", d.name.c_str(), d.bytes.size(), d.dataEnd - d.dataStart);
        for (int c = 0; c < 3; ++c) {
            const double share = Share(d, folder, testsupport::Truncated(d.bytes, d.bytes.size() * cuts[c] / 100));
            sums[c] += share;
            std::printf(" %7.3f", share);
        }
        // Flips anywhere in the package, then inside the document part's data.
        for (int inDocument = 0; inDocument < 2; ++inDocument) {
            const std::size_t from = inDocument ? d.dataStart : 0;
            const std::size_t span = inDocument ? d.dataEnd - d.dataStart : d.bytes.size();
            for (int f = 0; f < 3; ++f) {
                double total = 0;
                for (int seed = 1; seed <= SEEDS; ++seed) {
                    g_seed = static_cast<std::uint32_t>(seed * 7919 + flips[f] + 100000 * inDocument);
                    std::string damaged = d.bytes;
                    for (int n = 0; n < flips[f]; ++n) {
                        const std::size_t at = from + ((static_cast<std::size_t>(NextRandom()) << 8) ^ NextRandom()) % span;
                        testsupport::FlipBytes(damaged, at, 1, static_cast<unsigned char>(1 + NextRandom() % 255));
                    }
                    total += Share(d, folder, damaged);
                }
                sums[3 + 3 * inDocument + f] += total / SEEDS;
                std::printf(" %7.3f", total / SEEDS);
            }
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (pictures < 0)
            std::printf(" %7s", "-");
        else
            std::printf(" %7.3f", pictures);
        std::printf(" %7.2f %8.1f\n", seconds, PeakMiB());
    }
    std::printf("%-28s %7s %7s", "mean", "", "");
    for (double s : sums) std::printf(" %7.3f", s / static_cast<double>(docs.size()));
    std::printf("\n");
    core::RemoveTree(pattern);
    return 0;
}
