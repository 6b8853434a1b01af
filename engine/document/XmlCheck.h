#pragma once
// A strict single-pass well-formedness check over XML bytes, with namespace
// processing; no tree is built. It accepts what a strict namespace-aware
// reader accepts and errs on the side of refusing: names must be ASCII,
// the only encoding is UTF-8 and a document type declaration is refused.
//
// Input may come in chunks (Feed ... Finish), so a large part is checked
// without holding it whole; a construct cut by a chunk boundary is kept
// until the next chunk completes it. A tag, comment, CDATA section or
// processing instruction longer than 4 MiB is refused, so the check holds
// at most that much whatever it is fed.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/document/IndexHashSet.h"

class MemoryAllowance;

namespace xmlcheck {

inline constexpr std::string_view kRelationshipsNamespace =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr std::string_view kWordNamespace = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

struct NamespaceBinding {
    std::string prefix;
    std::string uri;
};

// What a piece of the body refers to outside itself.
struct Reference {
    enum Kind : std::uint8_t { Relationship, Footnote, Endnote, Comment } kind;
    std::string id;  // the relationship id (Relationship only)
};

class XmlChecker {
public:
    enum class Mode {
        Document,  // an XML declaration (optional), one root element, comments and PIs around it
        Fragment,  // element content: what may stand inside an element
    };

    explicit XmlChecker(Mode mode);

    // Prefixes declared around a fragment (by its document's root element).
    void SetOuterBindings(const std::vector<NamespaceBinding>& bindings);
    // When on, relationship attributes (r:id, r:embed, r:link) and note and
    // comment reference elements are collected into References().
    void CollectReferences(bool on) { m_collect = on; }
    // What the check holds for a tag's attributes is taken from allowance,
    // when given: a tag whose attributes need more than it has left is
    // refused.
    void SetMemoryAllowance(MemoryAllowance* allowance) { m_allowance = allowance; }
    // When on, a WordprocessingML run element (w:r) may hold only elements
    // and white space, as its schema has it: character data in it is
    // refused. Off by default.
    void SetRunsHoldElementsOnly(bool on) { m_runsHoldElementsOnly = on; }
    ~XmlChecker();
    XmlChecker(const XmlChecker&) = delete;
    XmlChecker& operator=(const XmlChecker&) = delete;

    // Starts over with the same mode, outer bindings and settings.
    void Reset();
    // Checks the next bytes; false once anything fed so far is ill-formed.
    bool Feed(std::string_view data);
    // Ends the input: true when everything fed forms a well-formed whole.
    bool Finish();

    // The prefixes in scope where the input fed so far ends (after a
    // document's root start tag: the root's own, with the outer ones).
    std::vector<NamespaceBinding> BindingsInScope() const;
    const std::vector<Reference>& References() const { return m_references; }
    // The bytes the checker holds for its work: what it carries between
    // chunks, the open elements' names, the prefixes in scope, the current
    // tag's attributes and the references collected.
    std::size_t WorkingBytes() const;

private:
    enum class Step { Done, More, Bad };
    struct Scoped;
    struct Attribute {
        std::string_view qname, prefix, local;
        std::string_view value;     // as written, between the quotes
        const Scoped* ns = nullptr;  // the namespace of a prefixed name
    };
    struct Scoped {
        NamespaceBinding binding;
        int depth;                    // 0: outer
        bool relationships = false;   // bound to kRelationshipsNamespace
        bool word = false;            // bound to kWordNamespace
        std::size_t uriHash = 0;
    };

    std::size_t Parse(std::string_view data, bool last);
    Step Text(const char*& p, const char* end, bool last);
    Step Markup(const char*& p, const char* end, bool last);
    Step StartTag(const char*& p, const char* end, bool last);
    Step EndTag(const char*& p, const char* end, bool last);
    Step Comment(const char*& p, const char* end, bool last);
    Step CData(const char*& p, const char* end, bool last);
    Step ProcessingInstruction(const char*& p, const char* end, bool last);
    Step XmlDeclaration(const char*& p, const char* end, bool last);
    bool CommitStartTag(std::string_view qname, std::size_t colon, bool empty);
    // No attribute name twice in the tag; false also when the memory for
    // the check cannot be had.
    bool AttributeNamesUnique();
    // The bytes that the attribute array and the name sets hold.
    std::size_t AttributeBytes() const;
    // Counts AttributeBytes() and extra more against the allowance; false
    // (nothing changed) when it has not that much left.
    bool HoldAttributeBytes(std::size_t extra = 0);
    bool PushAttribute(const Attribute& a);
    // Frees what a large tag needed (and gives it back to the allowance).
    void ReleaseAttributeMemory();
    const Scoped* Lookup(std::string_view prefix);
    void PushScope(Scoped scoped);
    // Drops the prefixes in scope after the first keep.
    void TruncateScope(std::size_t keep);
    void PopElement(std::uint32_t nameStart);
    // The innermost open element is a WordprocessingML run.
    bool InWordRun();

    Mode m_mode;
    std::vector<Scoped> m_outer;
    bool m_collect = false;

    bool m_failed = false;
    bool m_started = false;     // past the byte-order mark and XML declaration
    bool m_rootClosed = false;  // Document: the root element has ended
    bool m_rootSeen = false;
    int m_depth = 0;
    bool m_runsHoldElementsOnly = false;
    std::string m_carry;
    std::string m_names;  // open elements' names, one after another
    std::vector<std::uint32_t> m_nameEnds;
    std::vector<Scoped> m_scope;
    std::uint32_t m_scopeVersion = 0;
    std::size_t m_scopeNameBytes = 0;  // what the prefixes in scope hold outside their entries
    std::vector<Attribute> m_attributes;
    std::vector<Reference> m_references;
    // A tag's attribute names: as written, and by namespace and local name.
    IndexHashSet m_qnames;
    IndexHashSet m_expandedNames;
    MemoryAllowance* m_allowance = nullptr;
    std::size_t m_heldBytes = 0;  // taken from m_allowance

    // The last prefixes looked up, while the scope has not changed.
    struct CacheEntry {
        char prefix[15];
        std::uint8_t size = 0xFF;
        std::uint32_t version = ~0u;
        const Scoped* found = nullptr;
    };
    CacheEntry m_cache[8];

};

// A fragment of element content: every element closed inside it, every
// prefix declared by outer or by the fragment itself.
bool IsWellFormedFragment(std::string_view xml, const std::vector<NamespaceBinding>& outer);
// A whole document.
bool IsWellFormedDocument(std::string_view xml);
// The file at path holds a well-formed document (read in chunks).
bool IsWellFormedDocumentFile(const std::string& path);

// The namespace prefixes that the root start tag at the end of header
// declares (header: everything of a document up to the end of that tag).
// False when the header is not the well-formed start of a document.
bool RootBindings(std::string_view header, std::vector<NamespaceBinding>& out);

// Whether a code point may appear in an XML 1.0 document.
inline bool IsXmlChar(std::uint32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}
// Length of the valid UTF-8 sequence at p (1 to 4) with its code point in
// cp; 0 when invalid, -1 when it is cut by end.
int DecodeUtf8(const char* p, const char* end, std::uint32_t& cp);
// Length of the well-formed reference ("&name;" of the five predefined
// entities, or "&#...;" naming an XML character) at p; 0 when it is not one,
// -1 when it is cut by end.
int ReferenceLength(const char* p, const char* end);

}  // namespace xmlcheck
