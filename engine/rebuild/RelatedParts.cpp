#include "engine/rebuild/RelatedParts.h"

#include <deque>
#include <set>

#include "engine/document/XmlBytes.h"
#include "engine/rebuild/PartNames.h"
#include "engine/rebuild/RelationshipContentTypes.h"
#include "engine/rebuild/Relationships.h"
#include "engine/rebuild/StartTags.h"
#include "platform/core/ByteFile.h"
#include "platform/core/PathReplace.h"
#include "platform/core/Paths.h"

namespace core = platform::core;

namespace {

using docxml::HexDigitValue;

// %XX sequences decoded; "" when a sequence would give a zero byte.
std::string PercentDecode(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && HexDigitValue(text[i + 1]) >= 0 && HexDigitValue(text[i + 2]) >= 0) {
            const char c = static_cast<char>(HexDigitValue(text[i + 1]) * 16 + HexDigitValue(text[i + 2]));
            if (c == '\0') return "";
            out.push_back(c);
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// The folder from which the targets of a relationship file are resolved:
// "a/_rels/b.rels" belongs to the part "a/b", whose folder is "a".
std::string SourceFolderOfRelationships(const std::string& relsPath) {
    const std::string relsFolder = core::ParentOf(relsPath);  // ".../_rels" or "_rels"
    return core::ParentOf(relsFolder);
}

// "a/b.xml" -> "a/_rels/b.xml.rels".
std::string RelationshipsOf(const std::string& part) {
    const std::string folder = core::ParentOf(part);
    const std::string rels = "_rels/" + core::FileNameOf(part) + ".rels";
    return folder.empty() ? rels : folder + "/" + rels;
}

// Makes part present in the rebuilt folder, moving it from the damaged
// folder when only that has it whole.
bool BringPart(const std::string& damagedFolder, const std::string& rebuiltFolder, const std::string& part) {
    bool present = false;
    const std::string rebuilt = ResolvePartPath(rebuiltFolder, part, present);
    if (present && core::IsRegularFile(rebuilt)) return true;
    const std::string damaged = FindPartPath(damagedFolder, part);
    if (damaged.empty() || !IsWholePart(damaged)) return false;
    const std::string parent = core::ParentOf(rebuilt);
    if (!core::IsDirectory(parent) && !core::MakeDirectories(parent)) return false;
    return core::ReplacePath(damaged, rebuilt) == 1;
}

// The part that target names, present in the rebuilt folder afterwards, or "".
std::string BringTarget(const std::string& damagedFolder, const std::string& rebuiltFolder,
                        const std::string& baseFolder, const std::string& target) {
    std::string part = ResolvePartTarget(baseFolder, target);
    if (!part.empty() && BringPart(damagedFolder, rebuiltFolder, part)) return part;
    const std::string decoded = PercentDecode(target);
    if (decoded.empty() || decoded == target) return "";
    part = ResolvePartTarget(baseFolder, decoded);
    if (!part.empty() && BringPart(damagedFolder, rebuiltFolder, part)) return part;
    return "";
}

bool ReplaceFileContent(const std::string& path, const std::string& content) {
    const std::string temporary = core::JoinPath(core::ParentOf(path), "." + core::FileNameOf(path) + ".new");
    if (!core::WriteWholeFile(temporary, content)) return false;
    if (core::RenamePath(temporary, path)) return true;
    core::RemoveFile(temporary);
    return false;
}

}  // namespace

std::string ResolvePartTarget(const std::string& baseFolder, const std::string& target) {
    std::string path = target.substr(0, target.find('#'));
    if (path.empty() || path.find('\0') != std::string::npos) return "";
    // A scheme ("http:", "file:") names no part of the package.
    const std::size_t colon = path.find(':');
    if (colon != std::string::npos && colon < path.find('/')) return "";

    std::vector<std::string> segments;
    if (path[0] != '/') {
        std::size_t start = 0;
        while (start < baseFolder.size()) {
            std::size_t slash = baseFolder.find('/', start);
            if (slash == std::string::npos) slash = baseFolder.size();
            if (slash > start) segments.push_back(baseFolder.substr(start, slash - start));
            start = slash + 1;
        }
    }
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        const std::string segment = path.substr(start, slash - start);
        if (segment == "..") {
            if (segments.empty()) return "";  // above the package root
            segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        start = slash + 1;
    }
    if (segments.empty() || path.back() == '/') return "";
    std::string out = segments[0];
    for (std::size_t i = 1; i < segments.size(); ++i) out += "/" + segments[i];
    return out;
}

void MoveRelatedParts(const std::string& damagedFolder, const std::string& rebuiltFolder,
                      std::vector<RelatedPart>* reached) {
    std::deque<std::string> pending = {"_rels/.rels"};
    std::set<std::string> seen(pending.begin(), pending.end());
    while (!pending.empty()) {
        const std::string relsPath = pending.front();
        pending.pop_front();
        const std::string relsFile = FindPartPath(rebuiltFolder, relsPath);
        std::string xml;
        if (relsFile.empty() || !core::IsRegularFile(relsFile) || !core::ReadWholeFile(relsFile, xml)) continue;
        const std::string baseFolder = SourceFolderOfRelationships(relsPath);

        std::string kept;
        std::size_t copiedUpTo = 0;
        bool dropped = false;
        for (const RelationshipElement& element : ParseRelationships(xml)) {
            if (element.external) continue;
            const std::string part = BringTarget(damagedFolder, rebuiltFolder, baseFolder, element.target);
            if (part.empty()) {
                kept.append(xml, copiedUpTo, element.begin - copiedUpTo);
                copiedUpTo = element.end;
                dropped = true;
                continue;
            }
            if (reached) reached->push_back({part, element.type});
            const std::string partRels = RelationshipsOf(part);
            if (!seen.insert(partRels).second) continue;
            BringPart(damagedFolder, rebuiltFolder, partRels);
            pending.push_back(partRels);
        }
        if (dropped) {
            kept.append(xml, copiedUpTo, std::string::npos);
            ReplaceFileContent(relsFile, kept);
        }
    }
}

namespace {

// The part that an Override's PartName names, as written and with %XX
// sequences decoded.
std::pair<std::string, std::string> OverridePart(const docxml::ElementSpan& span) {
    const std::string name = span.Attribute("PartName");
    return {ResolvePartTarget("", name), ResolvePartTarget("", PercentDecode(name))};
}

bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// text with the characters that would end an attribute value escaped.
std::string AttributeText(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '"') out += "&quot;";
        else out.push_back(c);
    }
    return out;
}

}  // namespace

void AddRequiredOverrides(const std::string& packageFolder, const std::vector<RelatedPart>& parts) {
    const std::string path = FindPartPath(packageFolder, "[Content_Types].xml");
    std::string xml;
    if (path.empty() || !core::ReadWholeFile(path, xml)) return;
    const std::size_t typesEnd = xml.rfind("</Types>");
    if (typesEnd == std::string::npos) return;
    std::vector<std::string> named;  // parts that an Override names
    for (const docxml::ElementSpan& span : docxml::ParseElements(xml, "Override")) {
        const auto [part, decoded] = OverridePart(span);
        named.push_back(part);
        named.push_back(decoded);
    }
    std::string added;
    for (const RelatedPart& related : parts) {
        const std::string_view type = RequiredContentType(related.relationshipType);
        if (type.empty() || FindPartPath(packageFolder, related.part).empty()) continue;
        bool typed = false;
        for (const std::string& n : named) typed = typed || SameIgnoringAsciiCase(n, related.part);
        if (typed) continue;
        added += "<Override PartName=\"/" + AttributeText(related.part) + "\" ContentType=\"" + std::string(type) + "\"/>";
        named.push_back(related.part);
    }
    if (added.empty()) return;
    xml.insert(typesEnd, added);
    ReplaceFileContent(path, xml);
}

void DropMissingOverrides(const std::string& packageFolder) {
    const std::string path = FindPartPath(packageFolder, "[Content_Types].xml");
    std::string xml;
    if (path.empty() || !core::ReadWholeFile(path, xml)) return;
    std::string kept;
    std::size_t copiedUpTo = 0;
    for (const docxml::ElementSpan& span : docxml::ParseElements(xml, "Override")) {
        const auto [part, decoded] = OverridePart(span);
        if ((!part.empty() && !FindPartPath(packageFolder, part).empty()) ||
            (!decoded.empty() && !FindPartPath(packageFolder, decoded).empty()))
            continue;
        kept.append(xml, copiedUpTo, span.begin - copiedUpTo);
        copiedUpTo = span.end;
    }
    if (copiedUpTo == 0) return;
    kept.append(xml, copiedUpTo, std::string::npos);
    ReplaceFileContent(path, kept);
}
