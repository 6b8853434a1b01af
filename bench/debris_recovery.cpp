// Debris measure (developer tooling, not run by CTest): how much of a real
// document each mode still shows after its document part is damaged, and
// how much of what it shows is not the document's text at all.
//
//   debris_recovery [--seeds N] [--template T.docx] [--per-document] [FIXTURE.docx ...]
//
// Documents: the real documents of tests/fixtures unless others are given:
// the long reports (LibreOffice, python-docx and pandoc) and the small ones,
// a note of one paragraph and a one-page memo (LibreOffice and python-docx),
// each bare and with revision ids. The Advanced rebuild uses the program's
// template package (res/template).
//
// Damage, each applied to the compressed data of word/document.xml only:
// none (intact); the package cut at a random point of that data; 1, 10 and
// 100 random bytes changed; one 4 KiB block zeroed. Every damage but the
// intact one is drawn with N seeds (default 20).
//
// For each damage and mode (Standard: the text of the page; Advanced: the
// text of the rebuilt word/document.xml, made as the program makes it)
// printed: the share of the source's paragraphs whose text appears in the
// output (mean over documents and seeds), the share of the output's words
// that are not words of the source (debris, pooled over all runs; words are
// what white space separates), the mean
// time of one recovery (extraction to output) and the peak memory of the
// process that ran that damage and mode for every document and seed. Each
// damage and mode has a row for the small documents (fewer than 50
// paragraphs) and one for the long ones, since a mean over long reports
// hides a rule that takes a short letter's whole text; with the default
// documents and seeds each row also shows the figures of the engine before
// the run check (kBaseline) and the change from them.
//
// Text is compared as a reader sees it: the page's tags dropped (each of its
// paragraphs, cells and rows a block of its own) and its entities decoded;
// the rebuilt part's text elements decoded, each paragraph a block of its
// own and the runs of one paragraph run on.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "DocumentData.h"
#include "engine/document/CDocxParser.h"
#include "engine/document/HtmlPreviewWriter.h"
#include "engine/rebuild/FolderPacking.h"
#include "engine/rebuild/PackageRebuild.h"
#include "engine/rebuild/RecoveredText.h"
#include "engine/salvage/Zip.h"
#include "platform/core/Paths.h"
#include "platform/core/RunningFlag.h"

namespace core = platform::core;

namespace {

using Clock = std::chrono::steady_clock;

// ---- Text as a reader sees it --------------------------------------------

// Appends the character that the reference at text[i] ("&...;") stands for
// and returns the index past it; a reference it does not know stays.
std::size_t AppendReference(const std::string& text, std::size_t i, std::string& out) {
    const std::size_t semi = text.find(';', i);
    if (semi == std::string::npos || semi - i > 10) {
        out += '&';
        return i + 1;
    }
    const std::string name = text.substr(i + 1, semi - i - 1);
    unsigned long code = 0;
    if (name == "lt") code = '<';
    else if (name == "gt") code = '>';
    else if (name == "amp") code = '&';
    else if (name == "quot") code = '"';
    else if (name == "apos") code = '\'';
    else if (name == "nbsp") code = ' ';
    else if (name.size() > 1 && name[0] == '#')
        code = name[1] == 'x' ? std::strtoul(name.c_str() + 2, nullptr, 16) : std::strtoul(name.c_str() + 1, nullptr, 10);
    if (code == 0) {
        out += '&';
        return i + 1;
    }
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    return semi + 1;
}

// The name of the tag whose "<" is at i ("/p" for "</p>").
std::string TagName(const std::string& markup, std::size_t i) {
    std::size_t end = i + 1;
    while (end < markup.size() && markup[end] != '>' && markup[end] != ' ' && markup[end] != '/') ++end;
    if (end == i + 1 && end < markup.size() && markup[end] == '/') {
        ++end;
        while (end < markup.size() && markup[end] != '>' && markup[end] != ' ') ++end;
    }
    return markup.substr(i + 1, end - i - 1);
}

// The page's text as a browser lays it out: tags dropped, every paragraph
// (each "<p>" is a block of its own), cell, row and table on a line of its
// own, entities decoded; the page's own numbering marks ("->" and a tab)
// are not text of the document.
std::string PageText(const std::string& page) {
    std::string out;
    for (std::size_t i = 0; i < page.size();) {
        const char c = page[i];
        if (page.compare(i, 3, "->\t") == 0) {
            out += ' ';
            i += 3;
        } else if (c == '<') {
            const std::size_t close = page.find('>', i);
            if (close == std::string::npos) break;
            const std::string name = TagName(page, i);
            if (name == "p" || name == "/p" || name == "td" || name == "/td" || name == "tr" || name == "/tr" ||
                name == "table" || name == "/table" || name == "br")
                out += '\n';
            i = close + 1;
        } else if (c == '&') {
            i = AppendReference(page, i, out);
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// The paragraphs of a document part, each the text of its text elements
// ("<w:t>" or "<w:t ...>" up to "</w:t>", references and CDATA sections
// decoded); a paragraph inside another (a text box's) is a paragraph of its
// own. The part must be well-formed (the source, or a rebuilt part).
std::vector<std::string> DocumentParagraphs(const std::string& xml) {
    std::vector<std::string> done;
    std::vector<std::string> open;
    std::string loose;  // text outside any paragraph
    for (std::size_t i = xml.find('<'); i != std::string::npos && i < xml.size(); i = xml.find('<', i)) {
        const std::size_t close = xml.find('>', i);
        if (close == std::string::npos) break;
        const std::string name = TagName(xml, i);
        const bool empty = xml[close - 1] == '/';
        if (name == "w:p" && !empty) {
            open.emplace_back();
        } else if (name == "/w:p" && !open.empty()) {
            done.push_back(open.back());
            open.pop_back();
        } else if (name == "w:t" && !empty) {
            const std::size_t end = xml.find("</w:t>", close);
            if (end == std::string::npos) break;
            std::string text;
            for (std::size_t j = close + 1; j < end;) {
                if (xml.compare(j, 9, "<![CDATA[") == 0) {
                    const std::size_t cdataEnd = xml.find("]]>", j);
                    text += xml.substr(j + 9, cdataEnd - j - 9);
                    j = cdataEnd + 3;
                } else if (xml[j] == '&') {
                    j = AppendReference(xml, j, text);
                } else {
                    text += xml[j++];
                }
            }
            (open.empty() ? loose : open.back()) += text;
            i = end + 6;
            continue;
        }
        i = close + 1;
    }
    for (const std::string& p : open) done.push_back(p);
    if (!loose.empty()) done.push_back(loose);
    return done;
}

bool IsSpace(const std::string& s, std::size_t i, std::size_t& width) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    width = 1;
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') return true;
    if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0xA0) {
        width = 2;  // a no-break space
        return true;
    }
    return false;
}

std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t width;
        if (IsSpace(text, i, width)) {
            if (!word.empty()) words.push_back(word);
            word.clear();
            i += width;
        } else {
            word += text[i++];
        }
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

// The words joined by one space each.
std::string Normalized(const std::string& text) {
    std::string out;
    for (const std::string& w : Words(text)) {
        if (!out.empty()) out += ' ';
        out += w;
    }
    return out;
}

// ---- Documents and damage --------------------------------------------------

struct Document {
    std::string name;
    bool small = false;  // fewer than kSmallDocument paragraphs
    std::string bytes;
    benchdata::DataSpan data;
    std::vector<std::string> paragraphs;  // normalized, none empty
    std::set<std::string> words;
};

enum Damage { kIntact, kCut, kFlip1, kFlip10, kFlip100, kZero4k, kDamageCount };
const char* const kDamageNames[kDamageCount] = {"intact", "cut short", "1 byte", "10 bytes", "100 bytes", "4 KiB zeroed"};
enum Mode { kStandard, kAdvanced, kModeCount };
const char* const kModeNames[kModeCount] = {"Standard", "Advanced"};
enum Size { kSmall, kLong, kSizeCount };
const char* const kSizeNames[kSizeCount] = {"small", "long"};
// A document with fewer paragraphs than this is a small one (a letter, a
// memo, a form).
constexpr std::size_t kSmallDocument = 50;

// The figures of the engine before the run check (fbafd1b) over the default
// documents with 20 seeds: share of paragraphs found and debris share, per
// damage, mode and size. Made once by building this file against that
// commit's engine, in a worktree of its own (git worktree add DIR fbafd1b;
// this file and DocumentData.h copied into its bench/, with the one line
// that tells the engine how the part was decoded taken out, since that
// engine has no such call), and running it with --seeds 20.
struct BaselineRow {
    double found, debris;
};
// {Standard {small, long}, Advanced {small, long}} per damage.
const BaselineRow kBaseline[kDamageCount][kModeCount][kSizeCount] = {
    {{{1.0000, 0.0000}, {1.0000, 0.0000}}, {{1.0000, 0.0000}, {1.0000, 0.0000}}},  // intact
    {{{0.3146, 0.0000}, {0.5377, 0.0000}}, {{0.3146, 0.0000}, {0.5377, 0.0000}}},  // cut short
    {{{0.4234, 0.0436}, {0.6653, 0.0740}}, {{0.4234, 0.0438}, {0.6653, 0.0891}}},  // 1 byte
    {{{0.0010, 0.2143}, {0.2299, 0.2159}}, {{0.0010, 0.2143}, {0.2300, 0.2826}}},  // 10 bytes
    {{{0.0000, 0.0000}, {0.0037, 0.0494}}, {{0.0000, 0.0000}, {0.0037, 0.0494}}},  // 100 bytes
    {{{0.0000, 0.0000}, {0.5248, 0.0413}}, {{0.0000, 0.0000}, {0.5248, 0.0730}}},  // 4 KiB zeroed
};
constexpr int kBaselineSeeds = 20;

std::uint32_t g_seed = 1;
std::uint32_t NextRandom() {
    g_seed = g_seed * 1103515245u + 12345u;
    return g_seed >> 8;
}
std::size_t RandomBelow(std::size_t bound) {
    return ((static_cast<std::size_t>(NextRandom()) << 24) ^ NextRandom()) % bound;
}

std::string Damaged(const Document& d, Damage damage, int seed) {
    g_seed = static_cast<std::uint32_t>(seed * 7919 + damage * 104729);
    std::string out = d.bytes;
    const std::size_t span = d.data.end - d.data.start;
    switch (damage) {
        case kIntact: break;
        case kCut: out.resize(d.data.start + 1 + RandomBelow(span - 1)); break;
        case kFlip1:
        case kFlip10:
        case kFlip100: {
            const int count = damage == kFlip1 ? 1 : damage == kFlip10 ? 10 : 100;
            for (int n = 0; n < count; ++n) {
                const std::size_t at = d.data.start + RandomBelow(span);
                out[at] = static_cast<char>(out[at] ^ static_cast<char>(1 + NextRandom() % 255));
            }
            break;
        }
        case kZero4k: {
            const std::size_t block = 4096;
            const std::size_t at = d.data.start + RandomBelow(span > block ? span - block + 1 : 1);
            std::memset(&out[at], 0, std::min(block, d.data.end - at));
            break;
        }
        default: break;
    }
    return out;
}

// ---- The two modes, as the program runs them -----------------------------

// Runs one mode on a package and returns the text a reader gets from its
// output ("" when nothing came out).
std::string Recover(Mode mode, const std::string& folder, const std::string& package, const std::string& templ) {
    core::RemoveTree(folder);
    core::MakeDirectory(folder);
    const std::string input = folder + "/in.docx";
    core::WriteWholeFile(input, package);
    const std::string damaged = folder + "/in/";
    const std::string sample = folder + "/Sample docx/";
    core::MakeDirectory(damaged);
    core::MakeDirectory(sample);
    Zip zip;
    zip.ExtractAll(input, damaged);
    if (mode == kAdvanced) {
        Zip templateZip;
        templateZip.ExtractAll(templ, sample);
    }
    CDocxParser engine;
    if (engine.OpenDocumentXml(damaged + "word/document.xml") != 1) return "";
    const std::string part = damaged + "word/document.xml";
    engine.SetPartDecoding(DecodingFrom(zip.WroteWhole(part), zip.WroteInStep(part)));
    std::string text;
    if (mode == kStandard) {
        if (engine.ScanTags() == 1) {
            engine.PruneTableTags();
            engine.ExtractRuns();
        }
        if (!engine.MemoryBudgetExceeded() && WriteHtmlPreview(engine, damaged + "output.html") == 1) {
            std::string page;
            core::ReadWholeFile(damaged + "output.html", page);
            text = PageText(page);
        }
        engine.ReleaseBuffers();
    } else {
        engine.ScanTags();
        engine.PruneTableTags();
        if (!engine.MemoryBudgetExceeded() && TagsHoldText(engine) && RebuildDocxFolder(engine, damaged, sample) == 1) {
            engine.Close();
            PackFolder(folder + "/out.docx", sample);
            std::string xml;
            core::ReadWholeFile(sample + "word/document.xml", xml);
            for (const std::string& p : DocumentParagraphs(xml)) text += p + "\n";
        }
    }
    return text;
}

// ---- Measuring -------------------------------------------------------------

struct Tally {
    double foundShares = 0;  // summed over runs
    std::uint64_t words = 0;
    std::uint64_t debris = 0;
    double seconds = 0;  // summed over runs
    int runs = 0;

    void Add(const Tally& t) {
        foundShares += t.foundShares;
        words += t.words;
        debris += t.debris;
        seconds += t.seconds;
        runs += t.runs;
    }
};

Tally Measure(const Document& d, Mode mode, Damage damage, int seeds, const std::string& folder,
              const std::string& templ) {
    Tally tally;
    for (int seed = 1; seed <= (damage == kIntact ? 1 : seeds); ++seed) {
        const std::string package = Damaged(d, damage, seed);
        const Clock::time_point start = Clock::now();
        const std::string text = Recover(mode, folder, package, templ);
        tally.seconds += std::chrono::duration<double>(Clock::now() - start).count();
        const std::string normalized = Normalized(text);
        int found = 0;
        for (const std::string& p : d.paragraphs) found += normalized.find(p) != std::string::npos ? 1 : 0;
        tally.foundShares += static_cast<double>(found) / static_cast<double>(d.paragraphs.size());
        for (const std::string& w : Words(text)) {
            ++tally.words;
            if (!d.words.count(w)) ++tally.debris;
        }
        ++tally.runs;
    }
    return tally;
}

// Runs one mode and damage over every document in a child process, so that
// its peak memory is that work's alone; per-document tallies in tallies.
bool MeasureInChild(const std::vector<Document>& docs, Mode mode, Damage damage, int seeds,
                    const std::string& folder, const std::string& templ, std::vector<Tally>& tallies,
                    double& peakMegabytes) {
    int fds[2];
    if (::pipe(fds) != 0) return false;
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        ::close(fds[0]);
        for (const Document& d : docs) {
            const Tally t = Measure(d, mode, damage, seeds, folder, templ);
            if (::write(fds[1], &t, sizeof t) != static_cast<ssize_t>(sizeof t)) ::_exit(2);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    tallies.assign(docs.size(), Tally{});
    bool ok = true;
    for (Tally& t : tallies) ok = ok && ::read(fds[0], &t, sizeof t) == static_cast<ssize_t>(sizeof t);
    ::close(fds[0]);
    int status = 0;
    struct rusage usage {};
    ::wait4(child, &status, 0, &usage);
    peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool LoadDocument(const std::string& path, Document& d) {
    d.name = core::FileNameOf(path);
    if (!core::ReadWholeFile(path, d.bytes) || !benchdata::FindDocumentData(d.bytes, d.data)) return false;
    // The source text: the intact part, read with the program's own
    // extractor (the package itself is whole).
    char pattern[] = "/tmp/debris-source-XXXXXX";
    if (!::mkdtemp(pattern)) return false;
    const std::string folder = std::string(pattern) + "/";
    core::WriteWholeFile(folder + "in.docx", d.bytes);
    core::MakeDirectory(folder + "out/");
    Zip zip;
    std::string xml;
    const bool read = zip.ExtractAll(folder + "in.docx", folder + "out/") == 1 &&
                      core::ReadWholeFile(folder + "out/word/document.xml", xml);
    core::RemoveTree(pattern);
    if (!read) return false;
    for (const std::string& p : DocumentParagraphs(xml)) {
        const std::string n = Normalized(p);
        if (n.empty()) continue;
        d.paragraphs.push_back(n);
        for (const std::string& w : Words(n)) d.words.insert(w);
    }
    d.small = d.paragraphs.size() < kSmallDocument;
    return !d.paragraphs.empty();
}

}  // namespace

int main(int argc, char** argv) {
    std::atomic<int> running{1};
    core::BindRunningFlag(&running);
    int seeds = 20;
    bool perDocument = false;
    std::string templ = std::string(DEBRIS_SOURCE_DIR) + "/res/template/Sample.docx";
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--seeds" && i + 1 < argc)
            seeds = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--template" && i + 1 < argc)
            templ = argv[++i];
        else if (arg == "--per-document")
            perDocument = true;
        else
            paths.push_back(arg);
    }
    const bool defaultDocuments = paths.empty();
    if (defaultDocuments) {
        const std::string fixtures = std::string(DEBRIS_SOURCE_DIR) + "/tests/fixtures/";
        for (const char* producer : {"libreoffice", "python-docx", "pandoc"})
            for (const char* form : {"", "-rsid"}) paths.push_back(fixtures + "report-" + producer + form + ".docx");
        for (const char* kind : {"note", "memo"})
            for (const char* producer : {"libreoffice", "python-docx"})
                for (const char* form : {"", "-rsid"})
                    paths.push_back(fixtures + kind + "-" + producer + form + ".docx");
    }
    const bool withBaseline = defaultDocuments && seeds == kBaselineSeeds;
    std::vector<Document> docs(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (!LoadDocument(paths[i], docs[i])) {
            std::fprintf(stderr, "debris_recovery: cannot read the paragraphs of %s\n", paths[i].c_str());
            return 1;
        }
    }
    char pattern[] = "/tmp/debris-recovery-XXXXXX";
    if (!::mkdtemp(pattern)) return 1;
    const std::string folder = std::string(pattern) + "/run";

    int sizeCounts[kSizeCount] = {};
    for (const Document& d : docs) ++sizeCounts[d.small ? kSmall : kLong];
    std::printf("%zu documents (%d small, %d long), %d seeds per damage\n", docs.size(), sizeCounts[kSmall],
                sizeCounts[kLong], seeds);
    if (perDocument) {
        for (const Document& d : docs)
            std::printf("  %-30s %7zu bytes, document data %6zu bytes, %4zu paragraphs\n", d.name.c_str(), d.bytes.size(),
                        d.data.end - d.data.start, d.paragraphs.size());
    }
    if (withBaseline) std::printf("before: the engine before the run check (fbafd1b), recorded\n");
    std::printf("\n%-13s %-9s %-6s %7s %7s", "damage", "mode", "size", "found", "debris");
    if (withBaseline) std::printf(" %7s %7s %8s", "before", "before", "change");
    std::printf(" %9s %8s\n", "ms/run", "peak MB");
    std::vector<std::vector<Tally>> rows;  // [damage * modes + mode][document]
    for (int damage = 0; damage < kDamageCount; ++damage) {
        for (int mode = 0; mode < kModeCount; ++mode) {
            std::vector<Tally> tallies;
            double peak = 0;
            if (!MeasureInChild(docs, static_cast<Mode>(mode), static_cast<Damage>(damage), seeds, folder, templ,
                                tallies, peak)) {
                std::fprintf(stderr, "debris_recovery: the measuring process failed\n");
                return 1;
            }
            for (int size = 0; size < kSizeCount; ++size) {
                Tally all;
                double foundMean = 0;
                for (std::size_t i = 0; i < docs.size(); ++i) {
                    if (docs[i].small != (size == kSmall)) continue;
                    all.Add(tallies[i]);
                    foundMean += tallies[i].foundShares / tallies[i].runs;
                }
                if (sizeCounts[size] == 0) continue;
                foundMean /= sizeCounts[size];
                const double debris = all.words ? static_cast<double>(all.debris) / static_cast<double>(all.words) : 0.0;
                std::printf("%-13s %-9s %-6s %7.4f %7.4f", kDamageNames[damage], kModeNames[mode], kSizeNames[size],
                            foundMean, debris);
                if (withBaseline) {
                    const BaselineRow& b = kBaseline[damage][mode][size];
                    std::printf(" %7.4f %7.4f %+8.4f", b.found, b.debris, foundMean - b.found);
                }
                std::printf(" %9.1f %8.1f\n", 1000.0 * all.seconds / all.runs, peak);
            }
            std::fflush(stdout);
            rows.push_back(tallies);
        }
    }
    if (perDocument) {
        std::printf("\nper document: found / debris, Standard then Advanced\n%-30s", "document");
        for (const char* name : kDamageNames) std::printf(" %27s", name);
        std::printf("\n");
        for (std::size_t i = 0; i < docs.size(); ++i) {
            std::printf("%-30s", docs[i].name.c_str());
            for (int damage = 0; damage < kDamageCount; ++damage) {
                std::printf("  ");
                for (int mode = 0; mode < kModeCount; ++mode) {
                    const Tally& t = rows[static_cast<std::size_t>(damage * kModeCount + mode)][i];
                    std::printf(" %5.3f/%6.4f", t.foundShares / t.runs,
                                t.words ? static_cast<double>(t.debris) / static_cast<double>(t.words) : 0.0);
                }
            }
            std::printf("\n");
        }
    }
    core::RemoveTree(pattern);
    return 0;
}
