// The blank template package res/template/Sample.docx against its sources in
// res/template/: entry order, header fields, no stray signatures, and the
// content of each part.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/core/ByteFile.h"
#include "platform/core/Paths.h"
#include "support/ZipListing.h"
#include "zip_test_util.h"

using namespace testsupport;

namespace {

// The repository's res/template folder, found from this file's own path
// (CMake compiles sources by absolute path).
std::string TemplateFolder() {
    // __FILE__ is the path the compiler was given; rfind cuts at the last "/tests/engine/", so a
    // checkout whose own path also holds that folder name still resolves to its top.
    std::string here = __FILE__;
    return here.substr(0, here.rfind("/tests/engine/")) + "/res/template";
}

// The eleven entries in the order the package must hold them; the other tests also read each name
// as a source file from the template folder.
const std::vector<std::string> kEntryOrder = {
    "[Content_Types].xml", "_rels/.rels",         "word/_rels/document.xml.rels",
    "word/document.xml",   "word/theme/theme1.xml", "word/settings.xml",
    "word/fontTable.xml",  "word/webSettings.xml", "docProps/app.xml",
    "docProps/core.xml",   "word/styles.xml",
};

// A failed read is a non-fatal expectation naming the file, so the test goes on and compares
// against an empty string.
std::string Source(const std::string& name) {
    std::string content;
    EXPECT_TRUE(platform::core::ReadWholeFile(TemplateFolder() + "/" + name, content)) << name;
    return content;
}

// A fatal failure in SetUp skips the test body, so every test body runs with m_listing filled from
// Sample.docx.
class TemplatePackage : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(ReadZipListingFile(TemplateFolder() + "/Sample.docx", m_listing, error)) << error;
    }
    ZipListing m_listing;
};

}  // namespace

TEST_F(TemplatePackage, ElevenEntriesInOrderWithFixedHeaderFields) {
    EXPECT_EQ(ZipEntryNames(m_listing), kEntryOrder);
    for (const ZipEntryInfo& e : m_listing.entries) {
        SCOPED_TRACE(e.central.name);
        // Local header and central record must hold the same values; in ZIP, version 20 means 2.0,
        // the level deflate needs, and method 8 is deflate.
        for (const ZipHeaderFields* h : {&e.local, &e.central}) {
            EXPECT_EQ(h->versionNeeded, 20);
            EXPECT_EQ(h->flags, 0) << "no data descriptor, no encryption";
            EXPECT_EQ(h->method, 8);
            // MS-DOS date layout: day in bits 0–4, month in bits 5–8, years since 1980 in bits
            // 9–15, so (1 << 5) | 1 is month 1, day 1, year offset 0; time 0 is midnight.
            EXPECT_EQ(h->date, (1 << 5) | 1) << "1980-01-01";
            EXPECT_EQ(h->time, 0);
            EXPECT_EQ(h->extraLength, 0) << "no ZIP64 or other extra field";
        }
        EXPECT_EQ(e.local.name, e.central.name);
        EXPECT_EQ(e.local.crc, e.central.crc);
        EXPECT_EQ(e.local.compressedSize, e.central.compressedSize);
        EXPECT_EQ(e.local.uncompressedSize, e.central.uncompressedSize);
        // Unequal sizes show that each entry went through deflate.
        EXPECT_NE(e.central.compressedSize, e.central.uncompressedSize);
        EXPECT_LT(e.central.compressedSize, 16u * 1024u);
        std::string data;
        ASSERT_TRUE(ZipEntryData(m_listing, e, data));
        EXPECT_EQ(data, Source(e.central.name)) << "the package is out of date with its sources";
    }
}

TEST_F(TemplatePackage, OurExtractorGivesBackTheSources) {
    ziptest::ZipRun run;
    const ziptest::Extraction extraction = run.RunFile(TemplateFolder() + "/Sample.docx");
    EXPECT_EQ(extraction.result, 1);
    std::map<std::string, std::string> expected;
    for (const std::string& name : kEntryOrder) {
        expected[name] = Source(name);
        // Each slash adds the prefix up to and including it as an empty folder entry:
        // "word/theme/theme1.xml" gives "word/" and "word/theme/", a name without a slash adds
        // none, and the map holds a shared folder once.
        for (std::size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1))
            expected[name.substr(0, slash + 1)] = "";  // its folders
    }
    EXPECT_EQ(extraction.tree, expected);
}

// Expected signature offsets: each local header, then each central record laid end to end from
// centralOffset, then the end record.
TEST_F(TemplatePackage, SignaturesOnlyAtTheHeaders) {
    std::vector<std::size_t> headers;
    for (const ZipEntryInfo& e : m_listing.entries) headers.push_back(e.localHeaderOffset);
    std::size_t at = m_listing.centralOffset;
    for (const ZipEntryInfo& e : m_listing.entries) {
        headers.push_back(at);
        // A central record is 46 fixed bytes plus its name; this sum assumes an empty extra field,
        // which the first test checks, and an empty comment.
        at += 46 + e.central.name.size();
    }
    headers.push_back(at);  // end record
    const std::string& bytes = m_listing.bytes;
    std::vector<std::size_t> found;
    // "PK" followed by two bytes in 1..8 covers the local, central, end and data descriptor
    // signatures; found must equal headers exactly, so no such pattern may occur inside compressed
    // data or names.
    for (std::size_t i = 0; i + 4 <= bytes.size(); ++i) {
        if (bytes[i] == 'P' && bytes[i + 1] == 'K' && bytes[i + 2] >= 1 && bytes[i + 2] <= 8 &&
            bytes[i + 3] >= 1 && bytes[i + 3] <= 8) {
            found.push_back(i);
        }
    }
    EXPECT_EQ(found, headers);
}

TEST(TemplateSources, EachPartIsDeclarationCrlfAndOneLine) {
    const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
    for (const std::string& name : kEntryOrder) {
        SCOPED_TRACE(name);
        const std::string content = Source(name);
        ASSERT_EQ(content.compare(0, decl.size(), decl), 0);
        const std::string rest = content.substr(decl.size());
        EXPECT_EQ(rest.find_first_of("\r\n"), std::string::npos);
        EXPECT_EQ(rest.front(), '<');
        EXPECT_EQ(rest.back(), '>');
        // Read as unsigned char so bytes from 0x80 up compare as large values, not negative ones.
        for (unsigned char c : content) EXPECT_LT(c, 0x80);
    }
}

TEST(TemplateSources, DocumentHeaderDeclaresTheBodyNamespaces) {
    const std::string doc = Source("word/document.xml");
    const std::size_t body = doc.find("<w:body>");
    ASSERT_NE(body, std::string::npos);
    const std::string header = doc.substr(0, body);
    // The classic nine, in this order, first.
    std::size_t last = 0;
    // Each position must exceed the one before, so the nine declarations appear in exactly this
    // order.
    for (const char* prefix : {"ve", "o", "r", "m", "v", "wp", "w10", "w", "wne"}) {
        const std::size_t at = header.find(std::string(" xmlns:") + prefix + "=");
        ASSERT_NE(at, std::string::npos) << prefix;
        EXPECT_GT(at, last) << prefix;
        last = at;
    }
    for (const char* prefix : {"mc", "w14", "w15", "wp14", "wps", "wpg", "wpc", "wpi", "w16se", "w16cid", "w16",
                               "w16cex", "w16sdtdh", "w16du", "cx", "aink", "am3d", "a", "pic"}) {
        EXPECT_NE(header.find(std::string(" xmlns:") + prefix + "=\"http"), std::string::npos) << prefix;
    }
    const std::size_t ign = header.find(" mc:Ignorable=\"");
    ASSERT_NE(ign, std::string::npos);
    // 15 is the length of ` mc:Ignorable="`; the value up to the next quote gets a space on each
    // side, so "w14 w15 wp14" becomes " w14 w15 wp14 " and each prefix matches only as a whole
    // word.
    const std::string ignorable = " " + header.substr(ign + 15, header.find('"', ign + 15) - ign - 15) + " ";
    for (const char* prefix : {"w14", "w15", "wp14"}) {
        EXPECT_NE(ignorable.find(std::string(" ") + prefix + " "), std::string::npos) << prefix;
    }
    // Letter page, one empty paragraph and the section properties after the header.
    const std::string bodyText = doc.substr(body);
    // 12240 by 15840 twips, at 1440 per inch, is 8.5 by 11 inches.
    EXPECT_NE(bodyText.find("<w:pgSz w:w=\"12240\" w:h=\"15840\"/>"), std::string::npos);
    // 22 is the length of the closing pair, so nothing may follow it.
    EXPECT_EQ(bodyText.substr(bodyText.size() - 22), "</w:body></w:document>");
}

TEST(TemplateSources, ContentTypesCoverImageKinds) {
    const std::string types = Source("[Content_Types].xml");
    for (const char* ext : {"rels", "xml", "png", "jpeg", "jpg", "gif", "bmp", "tif", "tiff", "emf", "wmf"}) {
        EXPECT_NE(types.find(std::string("<Default Extension=\"") + ext + "\""), std::string::npos) << ext;
    }
    EXPECT_NE(types.find("PartName=\"/word/document.xml\""), std::string::npos);
}
