#pragma once
// Checks of a recovered package for tests that have Qt (its XML reader):
// every XML part is well-formed with its namespaces, and every internal
// relationship names a part that the package holds. Header only, so that
// the Qt-free test support library does not need Qt.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QXmlStreamReader>
#include <map>
#include <string>
#include <vector>

#include "engine/rebuild/RelatedParts.h"
#include "platform/core/AsciiCase.h"
#include "platform/core/Paths.h"
#include "support/ZipListing.h"

namespace testsupport {

// Parses xml with namespace processing; the error text, or "" when it is
// well-formed.
inline std::string XmlError(const std::string& xml) {
    QXmlStreamReader reader(QByteArray(xml.data(), static_cast<qsizetype>(xml.size())));
    while (!reader.atEnd()) reader.readNext();
    return reader.hasError() ? reader.errorString().toStdString() : std::string();
}

struct Relationship {
    std::string target;
    bool external = false;
};

inline std::vector<Relationship> ReadRelationships(const std::string& xml) {
    std::vector<Relationship> out;
    QXmlStreamReader reader(QByteArray(xml.data(), static_cast<qsizetype>(xml.size())));
    while (reader.readNext() != QXmlStreamReader::Invalid && !reader.atEnd()) {
        if (reader.isStartElement() && reader.name() == u"Relationship") {
            const auto attrs = reader.attributes();
            out.push_back({attrs.value("Target").toString().toStdString(),
                           attrs.value("TargetMode") == u"External"});
        }
    }
    return out;
}

// The parts of the archive at path by name (a failure is reported).
inline std::map<std::string, std::string> ReadPackageParts(const std::string& path) {
    std::map<std::string, std::string> parts;
    ZipListing listing;
    std::string error;
    EXPECT_TRUE(ReadZipListingFile(path, listing, error)) << path << ": " << error;
    for (const ZipEntryInfo& e : listing.entries) {
        EXPECT_TRUE(ZipEntryData(listing, e, parts[e.central.name])) << e.central.name;
    }
    return parts;
}

// Every name in required is a part; every XML part parses (namespaces
// included); every internal relationship of every relationship part names
// a part of the package.
inline void ExpectConsistentPackage(const std::map<std::string, std::string>& parts,
                                    const std::vector<std::string>& required) {
    namespace core = platform::core;
    for (const std::string& name : required) EXPECT_EQ(parts.count(name), 1u) << name;
    for (const auto& [name, content] : parts) {
        if (!core::EndsWithNoCase(name, ".xml") && !core::EndsWithNoCase(name, ".rels")) continue;
        EXPECT_EQ(XmlError(content), "") << name;
    }
    for (const auto& [name, content] : parts) {
        if (!core::EndsWithNoCase(name, ".rels")) continue;
        const std::string base = core::ParentOf(core::ParentOf(name));
        for (const Relationship& rel : ReadRelationships(content)) {
            if (rel.external) continue;
            const std::string part = ResolvePartTarget(base, rel.target);
            EXPECT_EQ(parts.count(part), 1u) << name << " -> " << rel.target;
        }
    }
}

}  // namespace testsupport
