/*
 * Brings into the rebuilt package every part its relationships reach, moving whole parts from the
 * damaged package when the rebuilt one lacks them, then aligns [Content_Types].xml with what is
 * present. MoveRelatedParts reads relationship files breadth-first from the root one, resolves
 * each internal target against its source part's folder, brings the target and its own
 * relationship file, and rewrites a relationship file without entries it could not satisfy. The
 * Override functions then add or drop entries by what PartTree finds.
 */
#include "engine/rebuild/RelatedParts.h"

#include <deque>
#include <unordered_set>

#include "engine/document/XmlBytes.h"
#include "engine/rebuild/PartNames.h"
#include "engine/rebuild/PartTree.h"
#include "engine/rebuild/RelationshipContentTypes.h"
#include "engine/rebuild/Relationships.h"
#include "engine/rebuild/StartTags.h"
#include "engine/rebuild/StopSignal.h"
#include "platform/core/AsciiCase.h"
#include "platform/core/ByteFile.h"
#include "platform/core/Paths.h"

namespace core = platform::core;

namespace {

using docxml::HexDigitValue;

// %XX sequences decoded; "" when a sequence would give a zero byte.
std::string PercentDecode(const std::string& text) {
    // A "%" not followed by two hex digits is kept as written, e.g. "a%2Fb" gives "a/b" while
    // "50%" stays "50%".
    if (text.find('%') == std::string::npos) return text;
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && HexDigitValue(text[i + 1]) >= 0 && HexDigitValue(text[i + 2]) >= 0) {
            const char c = static_cast<char>(HexDigitValue(text[i + 1]) * 16 + HexDigitValue(text[i + 2]));
            // An empty result is treated by callers as no usable target.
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

// Makes part present in the rebuilt package, moving it from the damaged
// package when only that has it whole (and no Stop came).
bool BringPart(PartTree& damaged, PartTree& rebuilt, const std::string& part, const StopSignal* stop) {
    // Only a regular file already present counts; another entry at that name is replaced by the
    // move, which then targets the letter case found there.
    const PartPath present = rebuilt.Find(part);
    if (present.exists && present.type == core::EntryType::File) return true;
    if (stop && stop->Stopped()) return false;
    const PartPath source = damaged.Find(part);
    if (!source.exists || !IsWholePart(source.path)) return false;
    const PartPath target = present.exists ? present : rebuilt.Resolve(part);
    if (!rebuilt.MakeParentFolders(target)) return false;
    return MovePart(damaged, source, rebuilt, target) == 1;
}

// The part that target names, present in the rebuilt package afterwards, or "".
std::string BringTarget(PartTree& damaged, PartTree& rebuilt, const std::string& baseFolder,
                        const std::string& target, const StopSignal* stop) {
    // The target is tried as written first and decoded only if that fails, so a part whose name
    // really contains "%" wins over its decoded form.
    std::string part = ResolvePartTarget(baseFolder, target);
    if (!part.empty() && BringPart(damaged, rebuilt, part, stop)) return part;
    const std::string decoded = PercentDecode(target);
    if (decoded.empty() || decoded == target) return "";
    part = ResolvePartTarget(baseFolder, decoded);
    if (!part.empty() && BringPart(damaged, rebuilt, part, stop)) return part;
    return "";
}

bool ReplaceFileContent(const std::string& path, const std::string& content) {
    // The content is written to a dot-prefixed file beside the original and renamed over it, so a
    // failed write leaves the original as it was; a failed rename removes the temporary file.
    const std::string temporary = core::JoinPath(core::ParentOf(path), "." + core::FileNameOf(path) + ".new");
    if (!core::WriteWholeFile(temporary, content)) return false;
    if (core::RenamePath(temporary, path)) return true;
    core::RemoveFile(temporary);
    return false;
}

}  // namespace

std::string ResolvePartTarget(const std::string& baseFolder, const std::string& target) {
    // A fragment after "#" is ignored; a NUL byte anywhere rejects the target.
    const std::string_view path = std::string_view(target).substr(0, target.find('#'));
    if (path.empty() || path.find('\0') != std::string_view::npos) return "";
    // A scheme ("http:", "file:") names no part of the package.
    const std::size_t colon = path.find(':');
    // A colon before the first slash marks a scheme; with no slash at all find gives npos, so any
    // colon rejects the target, e.g. "a:b".
    if (colon != std::string_view::npos && colon < path.find('/')) return "";

    std::vector<std::string_view> segments;
    // Visits every "/"-separated segment, empty ones included, and stops once visit returns false;
    // e.g. "a//b" visits "a", "", "b".
    const auto each = [](std::string_view text, const auto& visit) {
        std::size_t start = 0;
        while (start <= text.size()) {
            std::size_t slash = text.find('/', start);
            if (slash == std::string_view::npos) slash = text.size();
            if (!visit(text.substr(start, slash - start))) return false;
            start = slash + 1;
        }
        return true;
    };
    if (path[0] != '/')
        each(baseFolder, [&](std::string_view segment) {
            if (!segment.empty()) segments.push_back(segment);
            return true;
        });
    // ".." drops the previous segment and fails when none is left, e.g. base "word" with "../../x"
    // reaches above the root and gives ""; "." and empty segments are skipped.
    const bool inside = each(path, [&](std::string_view segment) {
        if (segment == "..") {
            if (segments.empty()) return false;  // above the package root
            segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        return true;
    });
    // A target ending in "/" names a folder, not a part.
    if (!inside || segments.empty() || path.back() == '/') return "";
    std::string out(segments[0]);
    for (std::size_t i = 1; i < segments.size(); ++i) {
        out += '/';
        out += segments[i];
    }
    return out;
}

void MoveRelatedParts(PartTree& damaged, PartTree& rebuilt, std::vector<RelatedPart>* reached,
                      const StopSignal* stop) {
    // seen lets each relationship file be queued only once, so parts that relate to each other in
    // a cycle do not loop.
    std::deque<std::string> pending = {"_rels/.rels"};
    std::unordered_set<std::string> seen(pending.begin(), pending.end());
    while (!pending.empty()) {
        const std::string relsPath = pending.front();
        pending.pop_front();
        const PartPath relsFile = rebuilt.Find(relsPath);
        std::string xml;
        if (!relsFile.exists || relsFile.type != core::EntryType::File || !core::ReadWholeFile(relsFile.path, xml))
            continue;
        const std::string baseFolder = SourceFolderOfRelationships(relsPath);

        std::string kept;
        std::size_t copiedUpTo = 0;
        bool dropped = false;
        ForEachRelationship(xml, [&](const RelationshipElement& element) {
            if (element.external) return;
            const std::string part = BringTarget(damaged, rebuilt, baseFolder, element.target, stop);
            if (part.empty()) {
                // An unsatisfied relationship is cut out: the text up to the element's start is
                // kept and copying resumes after the element.
                kept.append(xml, copiedUpTo, element.begin - copiedUpTo);
                copiedUpTo = element.end;
                dropped = true;
                return;
            }
            if (reached) reached->push_back({part, element.type});
            const std::string partRels = RelationshipsOf(part);
            // The part's own relationship file is brought and queued even when that fails; the
            // Find on dequeue skips it if absent.
            if (!seen.insert(partRels).second) return;
            BringPart(damaged, rebuilt, partRels, stop);
            pending.push_back(partRels);
        });
        // Only a file that lost an entry is rewritten.
        if (dropped) {
            kept.append(xml, copiedUpTo, std::string::npos);
            ReplaceFileContent(relsFile.path, kept);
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

void AddRequiredOverrides(PartTree& package, const std::vector<RelatedPart>& parts) {
    const PartPath types = package.Find("[Content_Types].xml");
    std::string xml;
    if (!types.exists || !core::ReadWholeFile(types.path, xml)) return;
    const std::size_t typesEnd = xml.rfind("</Types>");
    if (typesEnd == std::string::npos) return;
    // Written and decoded forms are both stored in lower case, matching PartTree's case-blind
    // names, so a part typed in either form is not added twice.
    std::unordered_set<std::string> named;  // parts that an Override names, in lower case
    docxml::ForEachElement(xml, "Override", [&named](const docxml::ElementSpan& span) {
        const auto [part, decoded] = OverridePart(span);
        named.insert(core::ToLowerAscii(part));
        named.insert(core::ToLowerAscii(decoded));
    });
    std::string added;
    for (const RelatedPart& related : parts) {
        const std::string_view type = RequiredContentType(related.relationshipType);
        if (type.empty() || !package.Find(related.part).exists) continue;
        // Inserting here also keeps two related entries for the same part from adding two
        // Overrides.
        if (!named.insert(core::ToLowerAscii(related.part)).second) continue;  // typed already
        added += "<Override PartName=\"/" + AttributeText(related.part) + "\" ContentType=\"" + std::string(type) + "\"/>";
    }
    if (added.empty()) return;
    xml.insert(typesEnd, added);
    ReplaceFileContent(types.path, xml);
}

void DropMissingOverrides(PartTree& package) {
    const PartPath types = package.Find("[Content_Types].xml");
    std::string xml;
    if (!types.exists || !core::ReadWholeFile(types.path, xml)) return;
    std::string kept;
    std::size_t copiedUpTo = 0;
    docxml::ForEachElement(xml, "Override", [&](const docxml::ElementSpan& span) {
        const auto [part, decoded] = OverridePart(span);
        // An Override stays when either its written or decoded name is found; otherwise its span
        // is cut out.
        if ((!part.empty() && package.Find(part).exists) || (!decoded.empty() && package.Find(decoded).exists)) return;
        kept.append(xml, copiedUpTo, span.begin - copiedUpTo);
        copiedUpTo = span.end;
    });
    // copiedUpTo stays 0 only when nothing was cut, and then the file is left alone.
    if (copiedUpTo == 0) return;
    kept.append(xml, copiedUpTo, std::string::npos);
    ReplaceFileContent(types.path, kept);
}
