// A sweep of damaged packages through the Advanced recovery: real documents
// (tests/fixtures) and the damaged modern package of the tests, with bytes
// flipped in the document's compressed data, a zeroed block, end tags
// deleted, tags hidden in comments, processing instructions and CDATA, a
// lost footnotes part, names in other letter case and a cut package. Every
// repaired package must open: its XML parts parse with a strict
// namespace-aware reader and are not empty, its relationships resolve, its
// body names no relationship or part it lacks, and the text of every
// paragraph that survived the damage intact is in it. Seeded, deterministic.
#include <gtest/gtest.h>

#include <QXmlStreamReader>
#include <functional>
#include <regex>
#include <set>

#include "AdvancedRecovery.h"
#include "engine/rebuild/Relationships.h"
#include "platform/core/AsciiCase.h"
#include "support/DamagedDocx.h"
#include "support/FileTree.h"
#include "support/PackageCheck.h"
#include "support/TestData.h"
#include "support/ZipBuilder.h"
#include "support/ZipListing.h"

using namespace testsupport;
namespace core = platform::core;

namespace {

// Key used for the document part everywhere below: ModernParts stores it last, DocumentData looks
// up its entry, and each sweep case keeps its pre-damage content.
constexpr const char* kDocument = "word/document.xml";
const QString kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const QString kWordNs = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
// Prefix stripped from a relationship type to get its short name, so a type ending in "/footnotes"
// is recorded as "footnotes".
const std::string kRelType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// A package's parts in the order they are stored.
struct Parts {
    // Order matters: Build adds parts in this order, so index i here matches layout.entries[i] of
    // the built package.
    std::vector<std::pair<std::string, std::string>> list;
    // Linear search; a name not yet present is appended with empty content, so the order of first
    // assignment decides the storage order.
    std::string& operator[](const std::string& name) {
        for (auto& [n, content] : list)
            if (n == name) return content;
        list.emplace_back(name, std::string());
        return list.back().second;
    }
    // Unlike operator[], never adds an entry.
    bool Has(const std::string& name) const {
        for (const auto& item : list)
            if (item.first == name) return true;
        return false;
    }
};

// Parts keyed by central directory name in listing order; a repeated name keeps its first position
// but takes the last entry's data.
Parts FixtureParts(const std::string& file) {
    Parts parts;
    ZipListing listing;
    std::string error;
    EXPECT_TRUE(ReadZipListingFile(FixturePath(file), listing, error)) << error;
    for (const ZipEntryInfo& e : listing.entries) EXPECT_TRUE(ZipEntryData(listing, e, parts[e.central.name]));
    return parts;
}

// The damaged modern package as the extractor salvages it.
Parts ModernParts() {
    // Runs the program's own extractor on the damaged package so the sweep starts from what
    // salvage actually yields.
    TempDir dir;
    EXPECT_TRUE(core::WriteWholeFile(dir / "m.docx", ModernDamagedDocx(false)));
    EXPECT_TRUE(core::MakeDirectories(dir / "m"));
    // The flag is set to 1 while extracting and unbound before returning, since it points at this
    // local and must not outlive it.
    std::atomic<int> running{1};
    core::BindRunningFlag(&running);
    Zip zip;
    EXPECT_EQ(zip.ExtractAll(dir / "m.docx", dir / "m"), 1);
    core::BindRunningFlag(nullptr);
    // The tree map is sorted by name; folder entries (ending in '/') are skipped and the document
    // part is held back to be appended after all others.
    const std::map<std::string, std::string> tree = ReadFileTree(dir / "m");
    Parts parts;
    for (const auto& [name, content] : tree)
        if (name.back() != '/' && name != kDocument) parts[name] = content;
    const auto document = tree.find(kDocument);
    EXPECT_NE(document, tree.end());
    if (document != tree.end()) parts[kDocument] = document->second;  // stored last, as it was
    return parts;
}

// layout, when given, receives where each entry's header and data lie in the built bytes.
std::string Build(const Parts& parts, ZipLayout* layout = nullptr) {
    ZipBuilder zip;
    for (const auto& [name, content] : parts.list) zip.Add(name, content);
    return zip.Build(layout);
}

// Where the document part's compressed data lies in a built package.
ZipLayout::Entry DocumentData(const Parts& parts, const ZipLayout& layout) {
    // Relies on Build keeping list order, so the document's index in list is its index in
    // layout.entries; a missing part gives an empty entry plus a failure.
    for (std::size_t i = 0; i < parts.list.size(); ++i)
        if (parts.list[i].first == kDocument) return layout.entries[i];
    ADD_FAILURE() << "no document part";
    return {};
}

// Seeded generator so every sweep case is reproducible: a 64-bit linear congruential step, with
// the high bits from bit 33 up reduced modulo bound; bound must be nonzero.
class Random {
public:
    // The state is derived from the seed plus one, so seed 0 still starts from state 1.
    explicit Random(std::uint32_t seed) : m_state(seed * 2654435761u + 1) {}
    std::uint32_t Next(std::uint32_t bound) {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>((m_state >> 33) % bound);
    }

private:
    std::uint64_t m_state;
};

// Every offset of pattern in text.
std::vector<std::size_t> Occurrences(const std::string& text, const std::string& pattern) {
    // Search resumes one byte past each match, so overlapping matches count: "aa" in "aaa" gives 0
    // and 1.
    std::vector<std::size_t> out;
    for (std::size_t at = text.find(pattern); at != std::string::npos; at = text.find(pattern, at + 1))
        out.push_back(at);
    return out;
}

// count seeded occurrences of pattern removed.
std::string DeleteSome(std::string text, const std::string& pattern, int count, std::uint32_t seed) {
    // Offsets are recomputed after each erase because removal shifts later ones; with 3
    // occurrences and count 5, all 3 go and the loop stops.
    Random random(seed);
    for (int i = 0; i < count; ++i) {
        const std::vector<std::size_t> at = Occurrences(text, pattern);
        if (at.empty()) break;
        text.erase(at[random.Next(static_cast<std::uint32_t>(at.size()))], pattern.size());
    }
    return text;
}

// insert placed before a seeded paragraph start tag of the body.
std::string InsertBeforeParagraph(std::string text, const std::string& insert, std::uint32_t seed) {
    // Both forms are searched so that other elements starting with "w:p", such as paragraph
    // properties, are not picked; with no paragraph the text is returned unchanged.
    std::vector<std::size_t> at = Occurrences(text, "<w:p>");
    for (std::size_t a : Occurrences(text, "<w:p ")) at.push_back(a);
    if (at.empty()) return text;
    Random random(seed);
    text.insert(at[random.Next(static_cast<std::uint32_t>(at.size()))], insert);
    return text;
}

// The predefined entities and character references decoded.
std::string DecodeText(const std::string& text) {
    // The fragment is wrapped in an element so it parses alone; on a parse error the raw text is
    // returned, so "a&amp;b" becomes "a&b" but a broken reference stays as written.
    QXmlStreamReader reader(QByteArray::fromStdString("<t>" + text + "</t>"));
    std::string out;
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::Characters) out += reader.text().toString().toStdString();
    }
    return reader.hasError() ? text : out;
}

// The text of the w:t elements of xml, one after another.
std::string TextOf(const std::string& xml) {
    // Matches only w:t elements whose content holds no '<', so a run with CDATA or nested markup
    // contributes nothing.
    static const std::regex kText("<w:t(?: [^>]*)?>([^<]*)</w:t>");
    std::string out;
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), kText); it != std::sregex_iterator(); ++it)
        out += DecodeText((*it)[1].str());
    return out;
}

// The innermost paragraphs of a document (no paragraph inside them), each
// with the table row that holds it ("" outside tables).
struct Paragraph {
    std::string bytes;
    std::string row;
};
// Scans each "<w:p" start and pairs it with the first "</w:p>" after it.
std::vector<Paragraph> LeafParagraphs(const std::string& document) {
    std::vector<Paragraph> out;
    std::size_t at = 0;
    while ((at = document.find("<w:p", at)) != std::string::npos) {
        // A start counts only if "<w:p" is followed by a space or '>', and it is skipped when
        // self-closing ("<w:p/>") or when no '>' follows.
        const char next = at + 4 < document.size() ? document[at + 4] : 0;
        const std::size_t tagEnd = document.find('>', at);
        if ((next != ' ' && next != '>') || tagEnd == std::string::npos || document[tagEnd - 1] == '/') {
            ++at;
            continue;
        }
        // Without a closing tag the scan ends; remaining starts are not examined.
        const std::size_t end = document.find("</w:p>", at);
        if (end == std::string::npos) break;
        const std::string bytes = document.substr(at, end + 6 - at);
        // A span holding a second paragraph start is an enclosing paragraph and is not recorded.
        if (bytes.find("<w:p ", 1) == std::string::npos && bytes.find("<w:p>", 1) == std::string::npos) {
            Paragraph p{bytes, ""};
            std::size_t rowStart = std::string::npos;
            // The nearest preceding row start of either form (bare or with attributes).
            for (const char* tag : {"<w:tr>", "<w:tr "}) {
                const std::size_t r = document.rfind(tag, at);
                if (r != std::string::npos && (rowStart == std::string::npos || r > rowStart)) rowStart = r;
            }
            // The row counts only if no "</w:tr>" lies between its start and the paragraph,
            // meaning the row is still open; its bytes run to the next "</w:tr>".
            const std::size_t lastRowEnd = document.rfind("</w:tr>", at);
            const std::size_t rowEnd = document.find("</w:tr>", at);
            if (rowStart != std::string::npos && rowEnd != std::string::npos &&
                (lastRowEnd == std::string::npos || lastRowEnd < rowStart))
                p.row = document.substr(rowStart, rowEnd + 7 - rowStart);
            out.push_back(p);
        }
        // Resumes at the closing tag just used, so the next start found lies after this paragraph.
        at = end;
    }
    return out;
}

// What every repaired package must be.
void ExpectOpenablePackage(const AdvancedResult& result, const std::string& original) {
    const std::map<std::string, std::string>& parts = result.parts;
    // rebuilt must be 1 for every repaired case; parts then must be consistent and hold the three
    // required parts.
    EXPECT_EQ(result.rebuilt, 1);
    ExpectConsistentPackage(parts, {"[Content_Types].xml", "_rels/.rels", kDocument});
    // Suffixes are compared without regard to letter case, so ".XML" parts are checked too.
    for (const auto& [name, content] : parts)
        if (core::EndsWithNoCase(name, ".xml") || core::EndsWithNoCase(name, ".rels")) {
            EXPECT_FALSE(content.empty()) << name;
        }

    // Content types name parts that are there.
    static const std::regex kOverride("PartName=\"/([^\"]*)\"");
    // A missing content types part gives an empty string, so no overrides are checked for it.
    const std::string& types = parts.count("[Content_Types].xml") ? parts.at("[Content_Types].xml") : std::string();
    // Each PartName has its leading slash stripped before lookup, so "/word/styles.xml" must exist
    // as "word/styles.xml".
    for (auto it = std::sregex_iterator(types.begin(), types.end(), kOverride); it != std::sregex_iterator(); ++it)
        EXPECT_EQ(parts.count((*it)[1].str()), 1u) << "override for " << (*it)[1].str();

    // The body's references name relationships and parts that are there.
    std::set<QString> ids;
    std::set<std::string> related;
    const auto rels = parts.find("word/_rels/document.xml.rels");
    if (rels != parts.end()) {
        // Every id counts for dangling-reference checks, but a type is recorded as related only if
        // internal, under the standard prefix, and its target resolves to a present part.
        for (const RelationshipElement& r : ParseRelationships(rels->second)) {
            ids.insert(QString::fromStdString(r.id));
            if (!r.external && r.type.rfind(kRelType, 0) == 0 && parts.count(ResolvePartTarget("word", r.target)))
                related.insert(r.type.substr(kRelType.size()));
        }
    }
    const std::string& document = parts.count(kDocument) ? parts.at(kDocument) : std::string();
    QXmlStreamReader reader(QByteArray::fromStdString(document));
    // The reader stops at the end or at its first error, so markup after a parse error is not
    // checked.
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement) continue;
        // Each note or comment reference needs a related part of the matching type.
        if (reader.namespaceUri() == kWordNs) {
            if (reader.name() == u"footnoteReference") {
                EXPECT_TRUE(related.count("footnotes")) << "footnote reference";
            }
            if (reader.name() == u"endnoteReference") {
                EXPECT_TRUE(related.count("endnotes")) << "endnote reference";
            }
            if (reader.name() == u"commentReference") {
                EXPECT_TRUE(related.count("comments")) << "comment reference";
            }
        }
        for (const QXmlStreamAttribute& a : reader.attributes()) {
            // Relationship-namespace id, embed and link attributes must name an id from the
            // relationships part.
            if (a.namespaceUri() == kRelNs && (a.name() == u"id" || a.name() == u"embed" || a.name() == u"link")) {
                EXPECT_TRUE(ids.count(a.value().toString())) << "dangling " << a.value().toString().toStdString();
            }
        }
    }

    // The text of every paragraph that the damage left intact (with its
    // table row, inside a table) is in the repaired document.
    const std::string text = TextOf(document);
    // A paragraph is required only if it has text, its exact bytes survive in the salvaged
    // document and, inside a table, its whole row survives too.
    for (const Paragraph& p : LeafParagraphs(original)) {
        const std::string paragraphText = TextOf(p.bytes);
        if (paragraphText.empty() || result.salvagedDocument.find(p.bytes) == std::string::npos) continue;
        if (!p.row.empty() && result.salvagedDocument.find(p.row) == std::string::npos) continue;
        EXPECT_NE(text.find(paragraphText), std::string::npos) << "lost: " << paragraphText;
    }
}

// One sweep input: a readable name for the trace, the damaged package bytes and the undamaged
// document part.
struct Case {
    std::string name;
    std::string package;
    std::string original;  // the document part before the damage
};

// The damaged packages made from one intact package's parts.
std::vector<Case> SweepOf(const std::string& base, const Parts& parts) {
    std::vector<Case> cases;
    // Copied because operator[] is not const and would otherwise append to the caller's parts.
    const std::string original = Parts(parts)[kDocument];
    ZipLayout layout;
    const std::string intact = Build(parts, &layout);
    const ZipLayout::Entry data = DocumentData(parts, layout);

    // Three flip counts times four seeds give 12 cases; each seed mixes in the count (seed 2 with
    // 10 flips uses 210), and the value passed runs 1 to 255, never 0.
    for (int flips : {1, 10, 100}) {
        for (std::uint32_t seed = 1; seed <= 4; ++seed) {
            std::string bytes = intact;
            Random random(seed * 100 + static_cast<std::uint32_t>(flips));
            for (int i = 0; i < flips; ++i)
                FlipBytes(bytes, data.data + random.Next(static_cast<std::uint32_t>(data.dataSize)), 1,
                          static_cast<unsigned char>(1 + random.Next(255)));
            cases.push_back({base + " " + std::to_string(flips) + " flips, seed " + std::to_string(seed), bytes, original});
        }
    }
    for (std::uint32_t seed = 1; seed <= 2; ++seed) {
        std::string bytes = intact;
        // A 4096-byte block starting inside the document's data, clipped at the package end; it
        // may run past that data into later entries.
        const std::size_t at = data.data + Random(seed).Next(static_cast<std::uint32_t>(data.dataSize));
        for (std::size_t i = at; i < at + 4096 && i < bytes.size(); ++i) bytes[i] = 0;
        cases.push_back({base + " zeroed block, seed " + std::to_string(seed), bytes, original});
    }

    // Each edit rewrites only the document part's XML and is rebuilt into a fresh package; seven
    // edits times two seeds give 14 cases.
    const std::vector<std::pair<std::string, std::function<std::string(std::uint32_t)>>> edits = {
        {"five </w:p> deleted", [&](std::uint32_t s) { return DeleteSome(original, "</w:p>", 5, s); }},
        {"five </w:r> deleted", [&](std::uint32_t s) { return DeleteSome(original, "</w:r>", 5, s); }},
        {"tags in a comment",
         [&](std::uint32_t s) {
             return InsertBeforeParagraph(original, "<!-- <w:p w:rsidR=\"00FF\"><w:r><w:t>hidden</w:t></w:r> </w:tbl> -->", s);
         }},
        {"tags in a PI", [&](std::uint32_t s) { return InsertBeforeParagraph(original, "<?pi <w:p w:rsidR=\"1\"> </w:tbl> ?>", s); }},
        {"tags in CDATA",
         [&](std::uint32_t s) {
             std::string d = original;
             const std::vector<std::size_t> at = Occurrences(d, "</w:t>");
             if (!at.empty()) d.insert(at[Random(s).Next(static_cast<std::uint32_t>(at.size()))], "<![CDATA[</w:p><w:p w:rsidR=\"2\">]]>");
             return d;
         }},
        {"comment left open", [&](std::uint32_t s) { return InsertBeforeParagraph(original, "<!-- ", s); }},
        {"CDATA left open", [&](std::uint32_t s) { return InsertBeforeParagraph(original, "<w:p><w:r><w:t><![CDATA[", s); }},
    };
    for (const auto& [what, edit] : edits) {
        for (std::uint32_t seed = 1; seed <= 2; ++seed) {
            Parts damaged = parts;
            damaged[kDocument] = edit(seed);
            cases.push_back({base + " " + what + ", seed " + std::to_string(seed), Build(damaged), original});
        }
    }

    // Names in other letter case: "Word/Document.xml", "DocProps/...".
    Parts upper;
    // Only the first character is uppercased: "word/document.xml" becomes "Word/document.xml",
    // while "[Content_Types].xml" is unchanged.
    for (const auto& [name, content] : parts.list) upper[core::ToUpperAscii(name.substr(0, 1)) + name.substr(1)] = content;
    cases.push_back({base + " names in capitals", Build(upper), original});

    // The footnotes part lost: its local header destroyed.
    if (parts.Has("word/footnotes.xml")) {
        std::string bytes = intact;
        // Four bytes at the footnotes entry's local header are passed to FlipBytes, leaving its
        // data in place.
        for (std::size_t i = 0; i < parts.list.size(); ++i)
            if (parts.list[i].first == "word/footnotes.xml") FlipBytes(bytes, layout.entries[i].header, 4);
        cases.push_back({base + " footnotes part lost", bytes, original});
    }

    // Cut inside the content types, stored last.
    Parts typesLast;
    // Because operator[] appends new names, this rebuilds the order with the content types moved
    // to the very end.
    for (const auto& item : parts.list)
        if (item.first != "[Content_Types].xml") typesLast[item.first] = item.second;
    typesLast["[Content_Types].xml"] = Parts(parts)["[Content_Types].xml"];
    ZipLayout lastLayout;
    const std::string typesLastBytes = Build(typesLast, &lastLayout);
    const ZipLayout::Entry& types = lastLayout.entries.back();
    // One cut halfway through the content types' data, another ten bytes into their local header,
    // each dropping everything after.
    cases.push_back({base + " cut in the content types", Truncated(typesLastBytes, types.data + types.dataSize / 2), original});
    cases.push_back({base + " cut in the content types' header", Truncated(typesLastBytes, types.header + 10), original});
    return cases;
}

TEST(RebuildSweep, EveryRepairedPackageOpens) {
    std::vector<Case> cases;
    for (const char* fixture : {"libreoffice.docx", "python-docx.docx"})
        for (Case& c : SweepOf(fixture, FixtureParts(fixture))) cases.push_back(std::move(c));
    for (Case& c : SweepOf("modern", ModernParts())) cases.push_back(std::move(c));

    int opened = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AdvancedResult result = RunAdvancedRecovery(c.package);
        // Cases with neither a salvaged document nor parts are not checked, but more than three
        // quarters must open: with 93 cases, 93 * 3 / 4 is 69, so at least 70.
        if (result.salvagedDocument.empty() && result.parts.empty()) continue;  // no document part: the save aborts
        ++opened;
        ExpectOpenablePackage(result, c.original);
    }
    EXPECT_GT(opened, static_cast<int>(cases.size()) * 3 / 4);
}

// Destroys only the footnotes entry's local header, then checks that the repair drops what
// depended on it.
TEST(RebuildSweep, LostFootnotesPartTakesItsReferencesAlong) {
    Parts parts = ModernParts();
    ZipLayout layout;
    std::string bytes = Build(parts, &layout);
    for (std::size_t i = 0; i < parts.list.size(); ++i)
        if (parts.list[i].first == "word/footnotes.xml") FlipBytes(bytes, layout.entries[i].header, 4);
    const AdvancedResult result = RunAdvancedRecovery(bytes);
    // The undamaged document is the reference here, so every intact paragraph's text must still
    // appear.
    ExpectOpenablePackage(result, parts[kDocument]);
    const std::string& document = result.parts.at(kDocument);
    // The references go with the lost part, yet the run text beside them and the content types no
    // longer name the part.
    EXPECT_EQ(document.find("footnoteReference"), std::string::npos);
    EXPECT_NE(document.find("<w:t xml:space=\"preserve\">note </w:t>"), std::string::npos) << "the rest of the paragraph stays";
    EXPECT_EQ(result.parts.at("[Content_Types].xml").find("/word/footnotes.xml"), std::string::npos);
}

}  // namespace
