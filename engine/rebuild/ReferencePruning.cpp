/*
 * Works out what the repaired document may still refer to and strips references that point
 * elsewhere. TargetsFromRelationships turns the relationship part into usable ids plus flags for
 * footnotes, endnotes and comments. NeedsPruning checks a piece's collected references against
 * these, so a piece with nothing to remove can skip the walk. PruneReferences scans the piece's
 * tags once, chooses to keep, remove or unwrap each element, records byte ranges to cut, and
 * copies the piece without them.
 */
#include "engine/rebuild/ReferencePruning.h"

#include <algorithm>
#include <unordered_set>

#include "engine/rebuild/Relationships.h"
#include "engine/rebuild/StartTags.h"

namespace {

using docxml::TagAttribute;
using xmlcheck::NamespaceBinding;

// The rest of a type after this prefix, for example "footnotes", says what kind of part a
// relationship reaches.
constexpr std::string_view kRelationshipType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

struct Range {
    std::size_t from, to;
};

// One open element of the walk.
struct Frame {
    std::string_view local;
    bool inWordNamespace;
    std::size_t start;     // its "<"
    std::size_t startEnd;  // past its start tag
    enum Action { Keep, Remove, Unwrap } action;
    // 1 + the index of the innermost drawing, picture or object among the
    // open elements up to this one; 0 when there is none.
    std::size_t holder;
};

using Prefixes = std::unordered_set<std::string_view>;

}  // namespace

PackageTargets TargetsFromRelationships(std::string_view documentRels,
                                        const std::function<bool(const std::string& target)>& partExists) {
    PackageTargets targets;
    ForEachRelationship(documentRels, [&](const RelationshipElement& r) {
        // An internal relationship whose target is missing leaves its id unusable, so references
        // to it are pruned; an external one always counts.
        if (!r.external && !partExists(r.target)) return;
        targets.relationshipIds.insert(r.id);
        if (r.external || r.type.size() <= kRelationshipType.size() ||
            r.type.compare(0, kRelationshipType.size(), kRelationshipType) != 0)
            return;
        const std::string_view kind = std::string_view(r.type).substr(kRelationshipType.size());
        if (kind == "footnotes") targets.footnotes = true;
        if (kind == "endnotes") targets.endnotes = true;
        if (kind == "comments") targets.comments = true;
    });
    return targets;
}

bool NeedsPruning(const std::vector<xmlcheck::Reference>& references, const PackageTargets& targets) {
    for (const xmlcheck::Reference& r : references) {
        switch (r.kind) {
            case xmlcheck::Reference::Relationship:
                if (!targets.relationshipIds.count(r.id)) return true;
                break;
            case xmlcheck::Reference::Footnote:
                if (!targets.footnotes) return true;
                break;
            case xmlcheck::Reference::Endnote:
                if (!targets.endnotes) return true;
                break;
            case xmlcheck::Reference::Comment:
                if (!targets.comments) return true;
                break;
        }
    }
    return false;
}

std::string PruneReferences(std::string_view piece, const PackageTargets& targets,
                            const std::vector<NamespaceBinding>& outer) {
    // The prefixes of the two namespaces, wherever the piece or its
    // document's root declares them.
    Prefixes relPrefixes, wordPrefixes;
    for (const NamespaceBinding& b : outer) {
        if (b.uri == xmlcheck::kRelationshipsNamespace) relPrefixes.insert(b.prefix);
        if (b.uri == xmlcheck::kWordNamespace) wordPrefixes.insert(b.prefix);
    }

    std::vector<Frame> open;
    std::vector<Range> cuts;
    docxml::StartTag tag;
    std::size_t i = 0;
    // Comments, CDATA sections and processing instructions are skipped whole, so tag-like text
    // inside them is never read as a tag; an unterminated one ends the walk.
    while ((i = piece.find('<', i)) != std::string_view::npos) {
        const std::string_view rest = piece.substr(i);
        std::size_t close;
        if (rest.compare(0, 4, "<!--") == 0) {
            close = piece.find("-->", i + 4);
            i = close == std::string_view::npos ? piece.size() : close + 3;
            continue;
        }
        if (rest.compare(0, 9, "<![CDATA[") == 0) {
            close = piece.find("]]>", i + 9);
            i = close == std::string_view::npos ? piece.size() : close + 3;
            continue;
        }
        if (rest.compare(0, 2, "<?") == 0) {
            close = piece.find("?>", i + 2);
            i = close == std::string_view::npos ? piece.size() : close + 2;
            continue;
        }
        if (rest.size() < 2) break;
        // An end tag closes the innermost open frame: a removed element is cut from its start tag
        // through this end tag, while an unwrapped one loses only its two tags and keeps its
        // content.
        if (rest[1] == '/') {
            close = piece.find('>', i + 2);
            if (close == std::string_view::npos) break;
            const std::size_t tagEnd = close + 1;
            if (!open.empty()) {
                const Frame frame = open.back();
                open.pop_back();
                if (frame.action == Frame::Remove) cuts.push_back({frame.start, tagEnd});
                if (frame.action == Frame::Unwrap) {
                    cuts.push_back({frame.start, frame.startEnd});
                    cuts.push_back({i, tagEnd});
                }
            }
            i = tagEnd;
            continue;
        }
        // The piece is well-formed: every start tag reads whole.
        if (!docxml::ReadStartTag(piece, i, tag)) break;
        const std::size_t tagEnd = tag.end;
        const bool empty = tag.empty;
        const std::vector<TagAttribute>& attributes = tag.attributes;
        // Prefixes are only ever added, never dropped when their element closes, so a prefix bound
        // once counts for the rest of the piece.
        for (const TagAttribute& a : attributes) {
            if (docxml::PrefixOf(a.name) != "xmlns") continue;
            if (a.value == xmlcheck::kRelationshipsNamespace) relPrefixes.insert(docxml::LocalOf(a.name));
            if (a.value == xmlcheck::kWordNamespace) wordPrefixes.insert(docxml::LocalOf(a.name));
        }
        // The frame inherits its parent's holder; a Word drawing, pict or object becomes the
        // holder itself with its index in open plus one, e.g. with two elements open it gets 3,
        // meaning open[2].
        Frame frame{docxml::LocalOf(tag.name), wordPrefixes.count(docxml::PrefixOf(tag.name)) != 0, i, tagEnd,
                    Frame::Keep, open.empty() ? 0 : open.back().holder};
        if (frame.inWordNamespace && (frame.local == "drawing" || frame.local == "pict" || frame.local == "object"))
            frame.holder = open.size() + 1;

        bool missing = false;
        bool declares = false;
        const TagAttribute* link = nullptr;
        for (const TagAttribute& a : attributes) {
            const std::string_view attributePrefix = docxml::PrefixOf(a.name), local = docxml::LocalOf(a.name);
            if (attributePrefix == "xmlns" || (attributePrefix.empty() && local == "xmlns")) declares = true;
            // An id, embed or link attribute in the relationships namespace that names no usable
            // id marks the element, and link keeps that attribute so a hyperlink can lose just it.
            if ((local == "id" || local == "embed" || local == "link") && relPrefixes.count(attributePrefix) &&
                !targets.relationshipIds.count(std::string(a.value))) {
                missing = true;
                link = &a;
            }
        }
        if (frame.inWordNamespace) {
            if (frame.local == "footnoteReference" && !targets.footnotes) missing = true;
            if (frame.local == "endnoteReference" && !targets.endnotes) missing = true;
            if (frame.local == "commentReference" && !targets.comments) missing = true;
        }
        if (missing) {
            // Inside a drawing, picture or object the whole of it goes.
            const std::size_t holder = open.empty() ? 0 : open.back().holder;
            if (holder) {
                open[holder - 1].action = Frame::Remove;
            } else if (frame.inWordNamespace && frame.local == "hyperlink" && !empty) {
                if (declares && link) {
                    // Its children may use what it declares: only the attribute goes.
                    cuts.push_back({link->from, link->to});
                } else {
                    frame.action = Frame::Unwrap;
                }
            } else {
                frame.action = Frame::Remove;
            }
        }
        // A self-closing element never enters open, so its removal is cut here; any other element
        // keeps its action until its end tag.
        if (empty) {
            if (frame.action == Frame::Remove) cuts.push_back({i, tagEnd});
        } else {
            open.push_back(frame);
        }
        i = tagEnd;
    }

    if (cuts.empty()) return std::string(piece);
    // Cuts are taken in order of start; one ending inside what is already cut is skipped and an
    // overlapping one only extends it, e.g. after [10,50) the cut [20,30) is ignored and [40,60)
    // moves copied to 60.
    std::sort(cuts.begin(), cuts.end(), [](const Range& a, const Range& b) { return a.from < b.from; });
    std::string out;
    out.reserve(piece.size());
    std::size_t copied = 0;
    for (const Range& cut : cuts) {
        if (cut.to <= copied) continue;  // inside a range already cut
        if (cut.from > copied) out.append(piece.substr(copied, cut.from - copied));
        copied = cut.to;
    }
    out.append(piece.substr(copied));
    return out;
}
