/*
 * Removes from a body piece the references that the repaired package cannot satisfy.
 * TargetsFromRelationships collects the relationship ids that still resolve and whether footnote,
 * endnote and comment parts are related. NeedsPruning holds a reference list against them.
 * PruneReferences walks the piece's tags with a stack of open elements, records byte ranges to
 * cut, then copies the piece without those ranges. A missing reference inside a drawing, picture
 * or object removes that holder, a hyperlink loses either one attribute or its tags, and any other
 * element is removed.
 */
#include "engine/ReferencePruning.h"

#include <string.h>

#include <algorithm>
#include <cstring>

#include "engine/RelatedParts.h"

namespace {

using xmlcheck::NamespaceBinding;

// The part of a type after this prefix, e.g. "footnotes", is the kind that the flags are set from.
constexpr std::string_view kRelationshipType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A half-open byte range [from, to) of the piece that is left out of the output.
struct Range {
    std::size_t from, to;
};

// One open element of the walk.
struct Frame {
    std::string_view local;
    // Whether its prefix is one bound to the Word namespace, as far as the bindings read so far
    // show.
    bool inWordNamespace;
    std::size_t start;     // its "<"
    std::size_t startEnd;  // past its start tag
    // Applied when its end tag is read: Remove cuts from its "<" through its end tag, while Unwrap
    // cuts only its two tags and keeps the content.
    enum Action { Keep, Remove, Unwrap } action;
};

// Offsets are relative to the tag's bytes after "<"; PruneReferences adds the tag's offset plus
// one to cut within the piece.
struct TagAttribute {
    std::string_view prefix, local, value;
    std::size_t from, to;  // the attribute with the white space before it
};

// The parts of a start tag's bytes (between "<" and ">").
void ReadStartTag(std::string_view tag, std::string_view& qname, std::vector<TagAttribute>& attributes) {
    // E.g. for the bytes w:hyperlink r:id="rId5" the qname is "w:hyperlink", and the one attribute
    // has prefix "r", local "id", value "rId5", from 11 (the space) and to 23 (past the closing
    // quote).
    std::size_t i = 0;
    while (i < tag.size() && !IsSpace(tag[i]) && tag[i] != '/') ++i;
    qname = tag.substr(0, i);
    attributes.clear();
    for (;;) {
        const std::size_t before = i;
        while (i < tag.size() && IsSpace(tag[i])) ++i;
        // A "/" ends the attributes, as in a self-closing tag.
        if (i >= tag.size() || tag[i] == '/') return;
        const std::size_t nameStart = i;
        while (i < tag.size() && tag[i] != '=' && !IsSpace(tag[i])) ++i;
        const std::string_view name = tag.substr(nameStart, i - nameStart);
        while (i < tag.size() && tag[i] != '"' && tag[i] != '\'') ++i;
        // A name with no quoted value after it ends the read; the attributes read before it are
        // kept.
        if (i >= tag.size()) return;
        const char quote = tag[i++];
        const std::size_t valueStart = i;
        while (i < tag.size() && tag[i] != quote) ++i;
        TagAttribute a;
        const std::size_t colon = name.find(':');
        a.prefix = colon == std::string_view::npos ? std::string_view() : name.substr(0, colon);
        a.local = colon == std::string_view::npos ? name : name.substr(colon + 1);
        a.value = tag.substr(valueStart, i - valueStart);
        a.from = before;
        a.to = ++i;
        attributes.push_back(a);
    }
}

bool Contains(const std::vector<std::string>& list, std::string_view item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace

PackageTargets TargetsFromRelationships(std::string_view documentRels,
                                        const std::function<bool(const std::string& target)>& partExists) {
    PackageTargets targets;
    for (const RelationshipElement& r : ParseRelationships(documentRels)) {
        // An internal relationship whose target part is absent is left out, so references to its
        // id will be pruned; external ones are always kept.
        if (!r.external && !partExists(r.target)) continue;
        targets.relationshipIds.insert(r.id);
        // Only an internal relationship whose type has the standard prefix and a kind after it can
        // mark footnotes, endnotes or comments as present.
        if (r.external || r.type.size() <= kRelationshipType.size() ||
            r.type.compare(0, kRelationshipType.size(), kRelationshipType) != 0)
            continue;
        const std::string_view kind = std::string_view(r.type).substr(kRelationshipType.size());
        if (kind == "footnotes") targets.footnotes = true;
        if (kind == "endnotes") targets.endnotes = true;
        if (kind == "comments") targets.comments = true;
    }
    return targets;
}

bool NeedsPruning(const std::vector<xmlcheck::Reference>& references, const PackageTargets& targets) {
    // Returns true at the first reference the targets cannot satisfy; an empty list needs no
    // pruning.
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
    std::vector<std::string> relPrefixes, wordPrefixes;
    // The root's bindings seed the lists. Declarations inside the piece are added as their start
    // tags are read and are not taken back at the element's end, so a prefix stays known for the
    // rest of the piece.
    for (const NamespaceBinding& b : outer) {
        if (b.uri == xmlcheck::kRelationshipsNamespace) relPrefixes.push_back(b.prefix);
        if (b.uri == xmlcheck::kWordNamespace) wordPrefixes.push_back(b.prefix);
    }

    std::vector<Frame> open;
    std::vector<Range> cuts;
    std::vector<TagAttribute> attributes;
    std::size_t i = 0;
    // Each pass handles one construct that starts at "<"; the text between constructs is copied
    // untouched.
    while ((i = piece.find('<', i)) != std::string_view::npos) {
        const std::string_view rest = piece.substr(i);
        std::size_t close;
        // Comments, CDATA sections and processing instructions are skipped whole; an unterminated
        // one ends the walk.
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
        // The tag's ">", skipping quoted values.
        char quote = 0;
        close = i + 1;
        // A ">" inside a quoted value, as in title="a>b", does not end the tag.
        for (; close < piece.size(); ++close) {
            const char c = piece[close];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                break;
            }
        }
        // A tag with no ">" ends the walk; the ranges found so far are still cut.
        if (close >= piece.size()) break;
        const std::size_t tagEnd = close + 1;
        // An end tag closes the innermost open frame without its name being compared.
        if (rest[1] == '/') {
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
        // A "/" just before ">" marks a self-closing element, which gets no frame.
        const bool empty = piece[close - 1] == '/';
        std::string_view qname;
        ReadStartTag(piece.substr(i + 1, close - i - 1), qname, attributes);
        // Declarations are read before the element's own prefix is judged, so an element that
        // declares its own prefix is classified by it.
        for (const TagAttribute& a : attributes) {
            if (a.prefix != "xmlns") continue;
            if (a.value == xmlcheck::kRelationshipsNamespace) relPrefixes.emplace_back(a.local);
            if (a.value == xmlcheck::kWordNamespace) wordPrefixes.emplace_back(a.local);
        }
        const std::size_t colon = qname.find(':');
        const std::string_view prefix = colon == std::string_view::npos ? std::string_view() : qname.substr(0, colon);
        // An unprefixed name is in the Word namespace only when the Word prefix list holds an
        // empty prefix.
        Frame frame{colon == std::string_view::npos ? qname : qname.substr(colon + 1), Contains(wordPrefixes, prefix), i,
                    tagEnd, Frame::Keep};

        bool missing = false;
        bool declares = false;
        const TagAttribute* link = nullptr;
        for (const TagAttribute& a : attributes) {
            // Records whether the element declares any namespace, prefixed or default, which
            // decides how a hyperlink is pruned.
            if (a.prefix == "xmlns" || (a.prefix.empty() && a.local == "xmlns")) declares = true;
            // A relationship attribute whose value is not a kept id makes the element missing.
            // link keeps the last such attribute and points into attributes, so it is valid only
            // until the next tag is read.
            if ((a.local == "id" || a.local == "embed" || a.local == "link") && Contains(relPrefixes, a.prefix) &&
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
            Frame* holder = nullptr;
            // The nearest enclosing holder wins, scanned from the innermost open frame outward;
            // the element itself is not yet on the stack.
            for (std::size_t k = open.size(); k-- > 0;) {
                const Frame& f = open[k];
                if (f.inWordNamespace && (f.local == "drawing" || f.local == "pict" || f.local == "object")) {
                    holder = &open[k];
                    break;
                }
            }
            if (holder) {
                // The holder is cut from its "<" through its end tag once that end tag is read.
                holder->action = Frame::Remove;
            } else if (frame.inWordNamespace && frame.local == "hyperlink" && !empty) {
                // E.g. a hyperlink whose r:id names a missing id and that also declares xmlns:x
                // keeps its tags and loses only the space and r:id="...", since the content may
                // use x.
                if (declares && link) {
                    // Its children may use what it declares: only the attribute goes.
                    cuts.push_back({i + 1 + link->from, i + 1 + link->to});
                } else {
                    // Covers a hyperlink that declares nothing, or one that is missing a footnote,
                    // endnote or comment rather than a link.
                    frame.action = Frame::Unwrap;
                }
            } else {
                frame.action = Frame::Remove;
            }
        }
        // Only Remove matters here: a self-closing element is cut at once, since no end tag will
        // follow.
        if (empty) {
            if (frame.action == Frame::Remove) cuts.push_back({i, tagEnd});
        } else {
            // Kept elements are pushed too, so that each end tag pops its own start and holders
            // are found by nesting.
            open.push_back(frame);
        }
        i = tagEnd;
    }

    // With no cuts, the piece is returned unchanged.
    if (cuts.empty()) return std::string(piece);
    // Sorting by start lets one forward pass copy the gaps; a cut nested inside an earlier one,
    // such as an element inside a removed holder, ends at or before the copy point and is skipped.
    std::sort(cuts.begin(), cuts.end(), [](const Range& a, const Range& b) { return a.from < b.from; });
    std::string out;
    out.reserve(piece.size());
    std::size_t copied = 0;
    // E.g. cuts [5,10) and [7,9): bytes 0 to 4 are copied, [7,9) is skipped since 9 <= 10, and
    // copying resumes at 10.
    for (const Range& cut : cuts) {
        if (cut.to <= copied) continue;  // inside a range already cut
        if (cut.from > copied) out.append(piece.substr(copied, cut.from - copied));
        copied = cut.to;
    }
    out.append(piece.substr(copied));
    return out;
}
