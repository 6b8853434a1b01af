/*
 * Checks that UTF-8 XML fed in chunks of any size is well formed. Feed parses each chunk in place
 * and carries in m_carry only a construct the chunk cut off; Finish parses that rest with last
 * set, so anything still cut fails, and requires every element closed and, for a document, a
 * closed root. Parse hands each position to Text or Markup, whose steps answer Done, More or Bad;
 * Bad sets m_failed. A start tag commits only when whole: its namespace declarations go onto the
 * scope stack above the outer bindings, and its name onto m_names for its end tag to match.
 */
#include "engine/document/XmlCheck.h"

#include <string.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "engine/document/XmlBytes.h"
#include "engine/document/MemoryAllowance.h"
#include "platform/core/AsciiCase.h"
#include "platform/core/ByteFile.h"

namespace xmlcheck {
namespace {

// URIs that no declaration may bind, prefixed or default; CommitStartTag refuses them.
constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";
constexpr std::string_view kXmlnsNamespace = "http://www.w3.org/2000/xmlns/";
// Bytes read from a file per Feed call in IsWellFormedDocumentFile.
constexpr std::size_t kFileChunk = 1 << 20;
// A tag, comment, CDATA section or processing instruction still open after
// this many bytes is refused: no document writes one that long, and a
// damaged part (an unterminated CDATA section) must not make the check
// hold the rest of the part. Character data has no such limit: it is
// checked as it comes.
constexpr std::size_t kMaxOpenConstruct = std::size_t(4) << 20;
// Bytes added at least at a time to a construct carried between chunks.
constexpr std::size_t kCarrySlice = 64 * 1024;

// Byte classes of character data.
enum : std::uint8_t { kPlain, kLess, kAmp, kBracket, kHigh, kInvalid, kLineEnd };
// Byte classes for character data: bytes from 0x80 go to UTF-8 decoding, control bytes other than
// tab, LF and CR are invalid, and "<", "&" and "]" get their own classes because each ends a run
// of plain bytes.
struct TextTable {
    std::uint8_t cls[256];
    constexpr TextTable() : cls() {
        for (int c = 0; c < 256; ++c) {
            if (c >= 0x80)
                cls[c] = kHigh;
            else if (c < 0x20)
                cls[c] = (c == '\t' || c == '\n' || c == '\r') ? kPlain : kInvalid;
            else
                cls[c] = kPlain;
        }
        cls[static_cast<unsigned char>('<')] = kLess;
        cls[static_cast<unsigned char>('&')] = kAmp;
        cls[static_cast<unsigned char>(']')] = kBracket;
    }
};
constexpr TextTable kText;

// Bytes of names: 1 a name character, 2 one that may also start a name, 3 ":".
struct NameTable {
    // Bytes not set below stay 0 and end a name, so any non-ASCII byte ends one.
    std::uint8_t cls[256];
    constexpr NameTable() : cls() {
        for (int c = 'a'; c <= 'z'; ++c) cls[c] = 2;
        for (int c = 'A'; c <= 'Z'; ++c) cls[c] = 2;
        cls[static_cast<unsigned char>('_')] = 2;
        for (int c = '0'; c <= '9'; ++c) cls[c] = 1;
        cls[static_cast<unsigned char>('-')] = 1;
        cls[static_cast<unsigned char>('.')] = 1;
        cls[static_cast<unsigned char>(':')] = 3;
    }
};
constexpr NameTable kName;

using docxml::IsQuote;
using docxml::IsXmlSpace;
using docxml::ReadQuoted;
using docxml::SkipXmlSpace;
using platform::core::EqualsNoCase;

enum class NameScan { Ok, Cut, Bad };

// Short byte strings (names and prefixes) compared without a library call.
inline bool SameBytes(const char* a, const char* b, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return false;
    return true;
}
inline bool Same(std::string_view a, std::string_view b) {
    return a.size() == b.size() && SameBytes(a.data(), b.data(), a.size());
}

// A qualified name (NCName or NCName:NCName, ASCII) at p: its end in
// nameEnd and the offset of its colon in colon (0 without one). Cut when
// the input ends before anything follows the name.
inline NameScan ScanQName(const char* p, const char* end, const char*& nameEnd, std::size_t& colon) {
    const char* q = p;
    colon = 0;
    while (q < end) {
        const std::uint8_t c = kName.cls[static_cast<unsigned char>(*q)];
        if (c == 0) break;
        if (c == 3) {
            if (colon || q == p) return NameScan::Bad;
            colon = static_cast<std::size_t>(q - p);
        }
        ++q;
    }
    // A name that reaches the end is Cut even if it looks whole, because the next byte might
    // continue it.
    if (q == end) return NameScan::Cut;
    // The first byte must be a letter or "_": "1a", "-a" and ".a" are Bad.
    if (q == p || kName.cls[static_cast<unsigned char>(*p)] != 2) return NameScan::Bad;
    // The local part must be non-empty and start likewise: "w:" and "w:1" are Bad, as are ":a" and
    // "a:b:c" in the loop above.
    if (colon && (p + colon + 1 == q || kName.cls[static_cast<unsigned char>(p[colon + 1])] != 2)) return NameScan::Bad;
    nameEnd = q;
    return NameScan::Ok;
}
inline bool IsNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
inline bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

// An NCName at p (ASCII only); the pointer past it, or p when there is none.
inline const char* SkipNcName(const char* p, const char* end) {
    if (p >= end || !IsNameStart(*p)) return p;
    ++p;
    while (p < end && IsNameChar(*p)) ++p;
    return p;
}

// True when [p, end) holds only name characters: a name that the end of the
// input may have cut.
bool RunsToEnd(const char* p, const char* end) {
    while (p < end && (IsNameChar(*p) || *p == ':')) ++p;
    return p == end;
}

// Checks the characters of [p, end) (valid UTF-8, XML characters only).
bool CharsValid(const char* p, const char* end) {
    while (p < end) {
        const std::uint8_t cls = kText.cls[static_cast<unsigned char>(*p)];
        if (cls == kInvalid) return false;
        if (cls != kHigh) {
            ++p;
            continue;
        }
        std::uint32_t cp;
        // The construct is whole here, so a sequence cut at end (-1) fails like an invalid one.
        const int n = DecodeUtf8(p, end, cp);
        if (n <= 0 || !IsXmlChar(cp)) return false;
        p += n;
    }
    return true;
}

// Attribute value characters: no "<", "&" only as a reference.
bool ValueValid(std::string_view value) {
    const char* p = value.data();
    const char* end = p + value.size();
    while (p < end) {
        const std::uint8_t cls = kText.cls[static_cast<unsigned char>(*p)];
        // Attribute values may hold "]" and ">" freely; "<", control bytes other than tab, LF and
        // CR, bytes that do not decode to an XML character and an "&" that starts no valid
        // reference are refused.
        if (cls == kPlain || cls == kBracket) {
            ++p;
            while (p < end && kText.cls[static_cast<unsigned char>(*p)] == kPlain) ++p;
        } else if (cls == kLess || cls == kInvalid) {
            return false;
        } else if (cls == kAmp) {
            // The value is whole, so a reference that runs to its end (-1) fails too.
            const int n = ReferenceLength(p, end);
            if (n <= 0) return false;
            p += n;
        } else {
            std::uint32_t cp;
            const int n = DecodeUtf8(p, end, cp);
            if (n <= 0 || !IsXmlChar(cp)) return false;
            p += n;
        }
    }
    return true;
}

}  // namespace

// Returns the sequence's length with its code point in cp, 0 for bytes that are not UTF-8, and -1
// when end cuts the sequence before it could be judged; p must be below end.
int DecodeUtf8(const char* p, const char* end, std::uint32_t& cp) {
    const auto byte = [&](std::ptrdiff_t i) { return static_cast<std::uint8_t>(p[i]); };
    const std::uint8_t b0 = byte(0);
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    int n;
    // lo and hi bound the second byte only: E0 needs A0 or more (no overlong three-byte forms), ED
    // at most 9F (no surrogates), F0 at least 90 (no overlong four-byte forms), F4 at most 8F
    // (nothing above U+10FFFF); C0, C1 and F5 to FF fall to the refusal below.
    std::uint8_t lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        n = 2;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        n = 3;
        cp = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;  // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        n = 4;
        cp = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    for (int i = 1; i < n; ++i) {
        if (p + i >= end) return -1;
        const std::uint8_t b = byte(i);
        if (b < (i == 1 ? lo : 0x80) || b > (i == 1 ? hi : 0xBF)) return 0;
        // Example: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        cp = (cp << 6) | (b & 0x3F);
    }
    return n;
}

// The length of the reference at p up to and including ";", 0 when it is no well-formed reference
// to an XML character or a predefined entity, and -1 when end comes before it can be judged.
int ReferenceLength(const char* p, const char* end) {
    // p is at "&".
    const char* q = p + 1;
    if (q >= end) return -1;
    if (*q == '#') {
        ++q;
        if (q >= end) return -1;
        // Only a lowercase "x" marks hex: "&#X41;" finds no digit and is refused.
        const bool hex = *q == 'x';
        if (hex) ++q;
        std::uint32_t value = 0;
        int digits = 0;
        for (;; ++q) {
            if (q >= end) return -1;
            const char c = *q;
            int d;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (hex && c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            else
                break;
            // At most ten digits, leading zeros included; the cap at 0x10FFFF also keeps value *
            // 16 inside 32 bits.
            if (++digits > 10) return 0;
            value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(d);
            if (value > 0x10FFFF) return 0;
        }
        // No digits, a byte other than ";" after them, or a value IsXmlChar refuses makes the
        // reference invalid.
        if (digits == 0 || *q != ';' || !IsXmlChar(value)) return 0;
        return static_cast<int>(q + 1 - p);
    }
    const char* nameEnd = SkipNcName(q, end);
    // A name that runs to end is waited on while fewer than 8 bytes follow the "&", and refused
    // after that: "&am" at the end of a chunk gives -1.
    if (nameEnd == end) return (end - q) < 8 ? -1 : 0;
    if (nameEnd == q || *nameEnd != ';') return 0;
    const std::string_view name(q, static_cast<std::size_t>(nameEnd - q));
    // Only the five predefined entities; no other can be declared, since Markup refuses document
    // type declarations.
    if (name != "amp" && name != "lt" && name != "gt" && name != "quot" && name != "apos") return 0;
    return static_cast<int>(nameEnd + 1 - p);
}

XmlChecker::XmlChecker(Mode mode) : m_mode(mode) { Reset(); }

// After the buffers go, HoldAttributeBytes brings the held count down to what they still report,
// giving the rest back to the allowance.
XmlChecker::~XmlChecker() {
    std::vector<Attribute>().swap(m_attributes);
    m_qnames.Release();
    m_expandedNames.Release();
    HoldAttributeBytes();
}

void XmlChecker::SetOuterBindings(const std::vector<NamespaceBinding>& bindings) {
    m_outer.clear();
    for (const NamespaceBinding& b : bindings) {
        Scoped scoped{b, 0};
        // Flags and URI hash are worked out once per binding, as CommitStartTag does for declared
        // ones.
        scoped.relationships = b.uri == kRelationshipsNamespace;
        scoped.word = b.uri == kWordNamespace;
        scoped.uriHash = std::hash<std::string_view>()(b.uri);
        m_outer.push_back(std::move(scoped));
    }
    // Emptying the scope makes Reset rebuild it from the new m_outer; without this a scope at
    // least as long as m_outer would keep earlier bindings at its bottom.
    TruncateScope(0);
    Reset();
}

void XmlChecker::Reset() {
    m_failed = false;
    m_started = m_mode == Mode::Fragment;
    m_rootClosed = m_rootSeen = false;
    m_depth = 0;
    m_carry.clear();
    m_names.clear();
    m_nameEnds.clear();
    // The outer bindings stay at the bottom of the scope: only what a piece
    // declared above them goes (no copy per piece).
    if (m_scope.size() < m_outer.size()) {
        TruncateScope(0);
        for (const Scoped& outer : m_outer) PushScope(outer);
        // A new m_scopeVersion drops every cached Lookup result, whose pointers may point into the
        // old scope.
        ++m_scopeVersion;
    } else if (m_scope.size() > m_outer.size()) {
        TruncateScope(m_outer.size());
        ++m_scopeVersion;
    }
    m_references.clear();
    ReleaseAttributeMemory();
}

bool XmlChecker::Feed(std::string_view data) {
    if (m_failed) return false;
    // A construct cut by the last chunk is completed from the new bytes a
    // slice at a time (each at least as long as what is carried, so the
    // work stays linear), until it ends and the rest can be read in place.
    while (!m_carry.empty() && !data.empty()) {
        // The limit term stops the carry at one byte past kMaxOpenConstruct, enough to see it as
        // too long below. Example: carrying 100 bytes, up to 64 KiB are added; carrying 100 KiB,
        // up to another 100 KiB.
        const std::size_t take = std::min({data.size(), std::max(kCarrySlice, m_carry.size()),
                                           kMaxOpenConstruct + 1 - m_carry.size()});
        m_carry.append(data.data(), take);
        data.remove_prefix(take);
        // The cut construct is read again from its first byte, now with the new bytes behind it;
        // whatever Parse took goes, and a construct cut again stays.
        const std::size_t used = Parse(m_carry, false);
        if (m_failed) return false;
        m_carry.erase(0, used);
        if (m_carry.size() > kMaxOpenConstruct) m_failed = true;
        if (m_failed) return false;
    }
    if (data.empty()) return true;
    const std::size_t used = Parse(data, false);
    if (m_failed) return false;
    // A cut construct already longer than the limit fails now rather than being carried.
    if (data.size() - used > kMaxOpenConstruct) {
        m_failed = true;
        return false;
    }
    // What is left starts with the construct this chunk cut off; it waits for the next Feed or for
    // Finish.
    m_carry.assign(data.substr(used));
    return true;
}

bool XmlChecker::Finish() {
    if (m_failed) return false;
    const std::string rest = std::move(m_carry);
    m_carry.clear();
    // With last set any construct still cut is Bad, so Parse must take the whole rest.
    if (Parse(rest, true) != rest.size()) m_failed = true;
    if (m_depth != 0) m_failed = true;
    // A document needs a root that has closed, so empty input fails; a fragment may hold no
    // element at all.
    if (m_mode == Mode::Document && !m_rootClosed) m_failed = true;
    return !m_failed;
}

// Walking from the bottom, a later binding of a prefix overwrites the earlier one's URI in place:
// outer w bound to A and the root rebinding w to B give one entry, w to B. Default namespace
// declarations never enter the scope, so they are not listed.
std::vector<NamespaceBinding> XmlChecker::BindingsInScope() const {
    std::vector<NamespaceBinding> out;
    for (const Scoped& s : m_scope) {
        bool shadowed = false;
        for (NamespaceBinding& b : out)
            if (b.prefix == s.binding.prefix) {
                b.uri = s.binding.uri;
                shadowed = true;
            }
        if (!shadowed) out.push_back(s.binding);
    }
    return out;
}

std::size_t XmlChecker::Parse(std::string_view data, bool last) {
    const char* const begin = data.data();
    const char* p = begin;
    const char* const end = begin + data.size();
    if (!m_started) {
        // A byte-order mark, then perhaps the XML declaration.
        if (static_cast<std::size_t>(end - p) < 6 && !last) return 0;
        if (end - p >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0) p += 3;
        if (end - p >= 6 && std::memcmp(p, "<?xml", 5) == 0 && IsXmlSpace(p[5])) {
            const char* q = p;
            const Step step = XmlDeclaration(q, end, last);
            if (step == Step::Bad) m_failed = true;
            // On More, returning 0 carries the whole start, mark included, and m_started stays
            // false, so the next call looks at it again from the top.
            if (step != Step::Done) return 0;
            p = q;
        }
        m_started = true;
    }
    while (p < end) {
        const char* q = p;
        const Step step = *p == '<' ? Markup(q, end, last) : Text(q, end, last);
        if (q > p) p = q;  // text may be taken in part
        if (step == Step::Bad) {
            m_failed = true;
            break;
        }
        // p stays at the start of the cut construct, and the bytes from there on are what the
        // caller carries.
        if (step == Step::More) break;
    }
    return static_cast<std::size_t>(p - begin);
}

XmlChecker::Step XmlChecker::Text(const char*& p, const char* end, bool last) {
    // Outside the root of a document, and in an element that holds only
    // elements, only white space may stand.
    const bool topLevel = (m_mode == Mode::Document && m_depth == 0) || (m_runsHoldElementsOnly && InWordRun());
    while (p < end) {
        if (!topLevel) {
            // The common bytes, four at a time.
            while (end - p >= 4 && kText.cls[static_cast<unsigned char>(p[0])] == kPlain &&
                   kText.cls[static_cast<unsigned char>(p[1])] == kPlain &&
                   kText.cls[static_cast<unsigned char>(p[2])] == kPlain &&
                   kText.cls[static_cast<unsigned char>(p[3])] == kPlain)
                p += 4;
            while (p < end && kText.cls[static_cast<unsigned char>(*p)] == kPlain) ++p;
            // The plain run reached the end of the input, so all of it is taken.
            if (p >= end) break;
        }
        const unsigned char c = static_cast<unsigned char>(*p);
        const std::uint8_t cls = kText.cls[c];
        if (cls == kPlain) {
            // Outside the root, or in a run, only white space passes, one byte at a time.
            if (topLevel && !IsXmlSpace(*p)) return Step::Bad;
            ++p;
            continue;
        }
        if (cls == kLess) return Step::Done;
        // At top level any "&", "]" or byte from 0x80 is refused; control bytes are refused
        // anywhere.
        if (topLevel || cls == kInvalid) return Step::Bad;
        if (cls == kAmp) {
            const int n = ReferenceLength(p, end);
            if (n == 0 || (n < 0 && last)) return Step::Bad;
            // A reference cut by the chunk end waits; p stays on its "&" so it is read again
            // whole.
            if (n < 0) return Step::More;
            p += n;
        } else if (cls == kBracket) {
            // "]]>" may not stand in character data.
            if (end - p < 3) {
                // A lone "]" or "]]" at the end could begin "]]>", so they wait for more bytes;
                // "]x" cannot, and with last set any short tail passes.
                if (!last && (end - p == 1 || p[1] == ']')) return Step::More;
                ++p;
                continue;
            }
            if (p[1] == ']' && p[2] == '>') return Step::Bad;
            ++p;
        } else {
            std::uint32_t cp;
            const int n = DecodeUtf8(p, end, cp);
            if (n == 0 || (n < 0 && last)) return Step::Bad;
            if (n < 0) return Step::More;
            if (!IsXmlChar(cp)) return Step::Bad;
            p += n;
        }
    }
    return Step::Done;
}

XmlChecker::Step XmlChecker::Markup(const char*& p, const char* end, bool last) {
    // A lone "<" at the end of input waits for its next byte.
    if (end - p < 2) return last ? Step::Bad : Step::More;
    const char c = p[1];
    if (c == '/') return EndTag(p, end, last);
    if (c == '?') return ProcessingInstruction(p, end, last);
    if (c == '!') {
        constexpr std::string_view kComment = "<!--";
        constexpr std::string_view kCData = "<![CDATA[";
        const std::string_view have(p, std::min<std::size_t>(static_cast<std::size_t>(end - p), kCData.size()));
        if (have.substr(0, kComment.size()) == kComment) return Comment(p, end, last);
        // A CDATA section outside every element is refused; a comment may stand there.
        if (have == kCData) return m_depth == 0 ? Step::Bad : CData(p, end, last);
        // Fewer than nine bytes in hand that could still become "<!--" or "<![CDATA[" wait for
        // more; "<!DOC" cannot.
        const bool maybe = (have.size() < kComment.size() && kComment.substr(0, have.size()) == have) ||
                           (have.size() < kCData.size() && kCData.substr(0, have.size()) == have);
        return maybe && !last ? Step::More : Step::Bad;  // else a document type declaration, or damage
    }
    return StartTag(p, end, last);
}

XmlChecker::Step XmlChecker::StartTag(const char*& p, const char* end, bool last) {
    const Step cut = last ? Step::Bad : Step::More;
    // Once the root has closed, a second start tag is refused.
    if (m_mode == Mode::Document && m_rootClosed) return Step::Bad;
    const char* q = p + 1;
    const char* nameEnd;
    std::size_t colon;
    NameScan scan = ScanQName(q, end, nameEnd, colon);
    if (scan != NameScan::Ok) return scan == NameScan::Cut ? cut : Step::Bad;
    const std::string_view qname(q, static_cast<std::size_t>(nameEnd - q));
    const std::size_t elementColon = colon;
    q = nameEnd;
    // The attributes hold views into data, valid only during this call; CommitStartTag copies what
    // it keeps into strings.
    m_attributes.clear();
    bool empty = false;
    for (;;) {
        const char* afterSpace = SkipXmlSpace(q, end);
        if (afterSpace >= end) return cut;
        const char c = *afterSpace;
        if (c == '>') {
            q = afterSpace + 1;
            break;
        }
        if (c == '/') {
            if (afterSpace + 1 >= end) return cut;
            if (afterSpace[1] != '>') return Step::Bad;
            q = afterSpace + 2;
            empty = true;
            break;
        }
        if (afterSpace == q) return Step::Bad;  // attributes are separated by white space
        q = afterSpace;
        const char* attrEnd;
        scan = ScanQName(q, end, attrEnd, colon);
        if (scan != NameScan::Ok) return scan == NameScan::Cut ? cut : Step::Bad;
        Attribute a;
        a.qname = std::string_view(q, static_cast<std::size_t>(attrEnd - q));
        if (colon) {
            a.prefix = a.qname.substr(0, colon);
            a.local = a.qname.substr(colon + 1);
        } else {
            a.local = a.qname;
        }
        q = SkipXmlSpace(attrEnd, end);
        if (q >= end) return cut;
        if (*q != '=') return Step::Bad;
        q = SkipXmlSpace(q + 1, end);
        if (q >= end) return cut;
        if (!IsQuote(*q)) return Step::Bad;
        const char* afterValue = ReadQuoted(q, end, a.value);
        // No closing quote before end: the tag is cut and waits, and nothing of it has been
        // committed.
        if (!afterValue) return cut;
        if (!ValueValid(a.value)) return Step::Bad;
        q = afterValue;
        // PushAttribute fails only when the allowance refuses memory for a bigger array.
        if (!PushAttribute(a)) return Step::Bad;
    }
    // Scope, names and depth change only here, so a tag that returned More above is parsed again
    // from its "<" when more bytes come, with nothing to undo.
    const bool committed = CommitStartTag(qname, elementColon, empty);
    ReleaseAttributeMemory();
    if (!committed) return Step::Bad;
    p = q;
    return Step::Done;
}

std::size_t XmlChecker::AttributeBytes() const {
    return m_attributes.capacity() * sizeof(Attribute) + m_qnames.Bytes() + m_expandedNames.Bytes();
}

bool XmlChecker::HoldAttributeBytes(std::size_t extra) {
    const std::size_t total = AttributeBytes() + extra;
    // m_heldBytes is what has been taken from the allowance; without an allowance nothing is
    // counted.
    if (!m_allowance || total == m_heldBytes) return true;
    if (total > m_heldBytes) {
        // On refusal nothing changes, so m_heldBytes still matches what was taken.
        if (!m_allowance->Take(total - m_heldBytes)) return false;
    } else {
        m_allowance->GiveBack(m_heldBytes - total);
    }
    m_heldBytes = total;
    return true;
}

bool XmlChecker::PushAttribute(const Attribute& a) {
    if (m_attributes.size() == m_attributes.capacity()) {
        // The old array is held until the attributes have moved to the new one.
        const std::size_t grown = std::max<std::size_t>(16, 2 * m_attributes.capacity());
        if (!HoldAttributeBytes(grown * sizeof(Attribute))) return false;
        m_attributes.reserve(grown);
        // After reserve only the new array counts, so this call can only give bytes back and its
        // result is not needed.
        HoldAttributeBytes();
    }
    m_attributes.push_back(a);
    return true;
}

void XmlChecker::ReleaseAttributeMemory() {
    // What a tag of ordinary size needs is kept for the next tag.
    constexpr std::size_t kKeptAttributes = 1024;
    if (m_attributes.capacity() <= kKeptAttributes) return;
    std::vector<Attribute>().swap(m_attributes);
    m_qnames.Release();
    m_expandedNames.Release();
    HoldAttributeBytes();
}

namespace {

inline bool Is(std::string_view a, const char (&literal)[6]) {
    return a.size() == 5 && std::memcmp(a.data(), literal, 5) == 0;
}
inline bool IsXmlPrefix(std::string_view a) { return a.size() == 3 && a[0] == 'x' && a[1] == 'm' && a[2] == 'l'; }

}  // namespace

bool XmlChecker::CommitStartTag(std::string_view qname, std::size_t colon, bool empty) {
    const int depth = m_depth + 1;
    const std::size_t scopeBefore = m_scope.size();
    // Namespace declarations first: they apply to the tag's own names.
    for (const Attribute& a : m_attributes) {
        // Every declaration's name, "xmlns" or "xmlns:...", starts with "x", so this skips other
        // attributes cheaply; ScanQName left no name empty.
        if (a.qname[0] != 'x') continue;
        const bool isDefault = a.prefix.empty() && Is(a.local, "xmlns");
        if (!isDefault && !Is(a.prefix, "xmlns")) continue;
        if (a.value.find('&') != std::string_view::npos) return false;  // kept simple: no references in URIs
        if (a.value == kXmlNamespace || a.value == kXmlnsNamespace) return false;
        if (isDefault) continue;  // unprefixed names need no declaration
        // Binding "xml" or "xmlns" as a prefix, or undeclaring a prefix with an empty value, is
        // refused.
        if (IsXmlPrefix(a.local) || Is(a.local, "xmlns") || a.value.empty()) return false;
        // The depth is the element's own, so PopElement removes the binding when the element
        // closes, or the empty-element branch below removes it right away.
        Scoped scoped{{std::string(a.local), std::string(a.value)}, depth};
        scoped.relationships = a.value == kRelationshipsNamespace;
        scoped.word = a.value == kWordNamespace;
        scoped.uriHash = std::hash<std::string_view>()(a.value);
        PushScope(std::move(scoped));
    }
    if (m_scope.size() != scopeBefore) ++m_scopeVersion;

    const Scoped* elementNs = nullptr;
    if (colon) {
        const std::string_view prefix = qname.substr(0, colon);
        if (Is(prefix, "xmlns") || IsXmlPrefix(prefix)) return false;
        // A prefixed element name needs a binding in scope, which may be one this tag just
        // declared.
        if (!(elementNs = Lookup(prefix))) return false;
    }
    // Attribute names: prefixes declared, no name twice (also not as the
    // same namespace under two prefixes).
    for (Attribute& a : m_attributes) {
        // Prefixes "xmlns" and "xml" (as in xml:space) are taken without a lookup; any other must
        // be bound.
        if (!a.prefix.empty() && !Is(a.prefix, "xmlns") && !IsXmlPrefix(a.prefix)) {
            a.ns = Lookup(a.prefix);
            if (!a.ns) return false;
        }
        // When m_collect is set, id, embed and link attributes in the relationships namespace are
        // recorded with their value copied, whatever prefix names that namespace.
        if (m_collect && a.ns && a.ns->relationships &&
            (Same(a.local, "id") || Same(a.local, "embed") || Same(a.local, "link")))
            m_references.push_back({Reference::Relationship, std::string(a.value)});
    }
    if (!AttributeNamesUnique()) return false;
    // The length test asks for a local name longer than "Reference" before comparing its tail, so
    // only names ending in it get the three full comparisons.
    if (m_collect && elementNs && elementNs->word && qname.size() > colon + 10 &&
        qname.compare(qname.size() - 9, 9, "Reference") == 0) {
        const std::string_view local = qname.substr(colon + 1);
        if (local == "footnoteReference") m_references.push_back({Reference::Footnote, {}});
        if (local == "endnoteReference") m_references.push_back({Reference::Endnote, {}});
        if (local == "commentReference") m_references.push_back({Reference::Comment, {}});
    }

    if (m_depth == 0) m_rootSeen = true;
    // An empty element drops its bindings at once and opens no level; an empty root also closes
    // the document.
    if (empty) {
        if (m_scope.size() != scopeBefore) {
            TruncateScope(scopeBefore);
            ++m_scopeVersion;
        }
        if (m_depth == 0 && m_mode == Mode::Document) m_rootClosed = true;
        return true;
    }
    m_names.append(qname);
    // m_nameEnds holds the offset in m_names just past each open name, so a name starts where the
    // one below it ends, or at 0.
    m_nameEnds.push_back(static_cast<std::uint32_t>(m_names.size()));
    m_depth = depth;
    return true;
}

namespace {

// Heap bytes that a binding's names hold outside the binding itself.
std::size_t NameBytes(const NamespaceBinding& b) {
    static const std::size_t kInline = std::string().capacity();  // names this short stay inside the string
    return (b.prefix.capacity() > kInline ? b.prefix.capacity() + 1 : 0) +
           (b.uri.capacity() > kInline ? b.uri.capacity() + 1 : 0);
}

}  // namespace

void XmlChecker::PushScope(Scoped scoped) {
    m_scopeNameBytes += NameBytes(scoped.binding);
    m_scope.push_back(std::move(scoped));
}

void XmlChecker::TruncateScope(std::size_t keep) {
    for (std::size_t i = keep; i < m_scope.size(); ++i) m_scopeNameBytes -= NameBytes(m_scope[i].binding);
    m_scope.resize(keep);
}

std::size_t XmlChecker::WorkingBytes() const {
    return m_carry.capacity() + m_names.capacity() + m_nameEnds.capacity() * sizeof(std::uint32_t) +
           m_scope.capacity() * sizeof(Scoped) + m_scopeNameBytes + m_attributes.capacity() * sizeof(Attribute) +
           m_references.capacity() * sizeof(Reference) +
           m_qnames.Bytes() + m_expandedNames.Bytes();
}

// Each name goes into a hash set as it is met, as written and, for a
// prefixed one, as its namespace and local name; one already there is a
// name written twice. One pass, whatever the number of attributes.
bool XmlChecker::AttributeNamesUnique() {
    const std::size_t count = m_attributes.size();
    if (count < 2) return true;
    std::size_t prefixed = 0;
    for (const Attribute& a : m_attributes) prefixed += a.ns ? 1 : 0;
    // Memory for both sets is taken from the allowance before Reset can grow them; bytes they
    // already hold count against the need.
    const std::size_t needed = IndexHashSet::BytesFor(count) + (prefixed ? IndexHashSet::BytesFor(prefixed) : 0);
    const std::size_t held = m_qnames.Bytes() + m_expandedNames.Bytes();
    if (needed > held && !HoldAttributeBytes(needed - held)) return false;
    m_qnames.Reset(count);
    if (prefixed) m_expandedNames.Reset(prefixed);
    HoldAttributeBytes();
    const std::hash<std::string_view> hash;
    const auto sameQName = [this](std::uint32_t x, std::uint32_t y) {
        return Same(m_attributes[x].qname, m_attributes[y].qname);
    };
    const auto sameExpandedName = [this](std::uint32_t x, std::uint32_t y) {
        const Attribute& a = m_attributes[x];
        const Attribute& b = m_attributes[y];
        // Two prefixes bound to one URI give the same namespace: a:x and b:x with a and b both
        // bound to one URI are a repeat.
        return Same(a.local, b.local) && (a.ns == b.ns || a.ns->binding.uri == b.ns->binding.uri);
    };
    for (std::uint32_t i = 0; i < count; ++i) {
        const Attribute& a = m_attributes[i];
        if (!m_qnames.Insert(hash(a.qname), i, sameQName)) return false;
        // Equal expanded names hash alike, since the hash combines the local name's hash with the
        // binding's stored URI hash.
        if (a.ns && !m_expandedNames.Insert(hash(a.local) * 31 + a.ns->uriHash, i, sameExpandedName)) return false;
    }
    return true;
}

const XmlChecker::Scoped* XmlChecker::Lookup(std::string_view prefix) {
    // Eight cache slots, chosen by the first byte and the length; every caller passes a non-empty
    // prefix.
    CacheEntry& entry = m_cache[(static_cast<unsigned char>(prefix[0]) + prefix.size() * 3) & 7];
    // A slot answers only while m_scopeVersion is unchanged; CommitStartTag, PopElement and Reset
    // bump it when they change m_scope.
    if (entry.version == m_scopeVersion && entry.size == prefix.size() &&
        SameBytes(entry.prefix, prefix.data(), prefix.size()))
        return entry.found;
    const Scoped* found = nullptr;
    // The search runs from the top, so the innermost binding of a prefix wins.
    for (std::size_t i = m_scope.size(); i-- > 0;) {
        if (Same(m_scope[i].binding.prefix, prefix)) {
            found = &m_scope[i];
            break;
        }
    }
    // Prefixes too long for the slot are not cached and are searched for each time; a miss is
    // cached like a hit.
    if (prefix.size() <= sizeof entry.prefix) {
        std::memcpy(entry.prefix, prefix.data(), prefix.size());
        entry.size = static_cast<std::uint8_t>(prefix.size());
        entry.version = m_scopeVersion;
        entry.found = found;
    }
    return found;
}

XmlChecker::Step XmlChecker::EndTag(const char*& p, const char* end, bool last) {
    const Step cut = last ? Step::Bad : Step::More;
    // The usual case first: the open element's name, then ">".
    if (m_depth > 0) {
        const std::uint32_t top = m_nameEnds.back();
        const std::uint32_t start = m_nameEnds.size() > 1 ? m_nameEnds[m_nameEnds.size() - 2] : 0;
        const std::size_t length = top - start;
        // Fast path, the open name directly followed by ">": for an open "w:p", "</w:p>" has its
        // ">" at p[5] and advances 6 bytes. Anything else, such as "</w:p >" or a cut tag, takes
        // the full scan.
        if (static_cast<std::size_t>(end - p) > length + 2 && p[2 + length] == '>' &&
            SameBytes(m_names.data() + start, p + 2, length)) {
            p += 3 + length;
            PopElement(start);
            return Step::Done;
        }
    }
    const char* q = p + 2;
    const char* nameEnd;
    std::size_t colon;
    const NameScan scan = ScanQName(q, end, nameEnd, colon);
    if (scan != NameScan::Ok) return scan == NameScan::Cut ? cut : Step::Bad;
    const std::size_t length = static_cast<std::size_t>(nameEnd - q);
    const char* name = q;
    q = SkipXmlSpace(nameEnd, end);
    if (q >= end) return cut;
    if (*q != '>') return Step::Bad;
    // A well-formed end tag with no open element is refused.
    if (m_depth == 0) return Step::Bad;
    const std::uint32_t top = m_nameEnds.back();
    const std::uint32_t start = m_nameEnds.size() > 1 ? m_nameEnds[m_nameEnds.size() - 2] : 0;
    if (top - start != length || !SameBytes(m_names.data() + start, name, length)) return Step::Bad;
    PopElement(start);
    p = q + 1;
    return Step::Done;
}

bool XmlChecker::InWordRun() {
    if (m_nameEnds.empty()) return false;
    const std::size_t end = m_nameEnds.back();
    const std::size_t start = m_nameEnds.size() > 1 ? m_nameEnds[m_nameEnds.size() - 2] : 0;
    // A local name "r" with a prefix ("w:r"); then the prefix's namespace.
    if (end - start < 3 || m_names[end - 1] != 'r' || m_names[end - 2] != ':') return false;
    // The lookup runs in the current scope, which still holds the run's own declarations.
    const Scoped* ns = Lookup(std::string_view(m_names).substr(start, end - start - 2));
    return ns && ns->word;
}

void XmlChecker::PopElement(std::uint32_t nameStart) {
    m_names.resize(nameStart);
    m_nameEnds.pop_back();
    // Bindings of this depth sit at the top of the scope, pushed in order, so they come off
    // together.
    if (!m_scope.empty() && m_scope.back().depth == m_depth) {
        std::size_t keep = m_scope.size();
        while (keep > 0 && m_scope[keep - 1].depth == m_depth) --keep;
        TruncateScope(keep);
        ++m_scopeVersion;
    }
    --m_depth;
    // Closing the root closes the document; StartTag then refuses any further element.
    if (m_depth == 0 && m_mode == Mode::Document) m_rootClosed = true;
}

XmlChecker::Step XmlChecker::Comment(const char*& p, const char* end, bool last) {
    const char* q = p + 4;
    for (;;) {
        // Dashes are searched from just after "<!--", so "<!---->" is a complete empty comment.
        const void* dash = std::memchr(q, '-', static_cast<std::size_t>(end - q));
        if (!dash) return last ? Step::Bad : Step::More;
        const char* d = static_cast<const char*>(dash);
        // Three bytes from a dash are needed to judge "--" and the ">" after it.
        if (end - d < 3) return last ? Step::Bad : Step::More;
        if (d[1] == '-') {
            // "--" only as the end "-->".
            if (d[2] != '>') return Step::Bad;
            // The characters are checked only once the comment is whole; a cut comment is searched
            // again from its start when more bytes come.
            if (!CharsValid(p + 4, d)) return Step::Bad;
            p = d + 3;
            return Step::Done;
        }
        q = d + 1;
    }
}

XmlChecker::Step XmlChecker::CData(const char*& p, const char* end, bool last) {
    const char* q = p + 9;
    const void* hit = ::memmem(q, static_cast<std::size_t>(end - q), "]]>", 3);
    if (!hit) return last ? Step::Bad : Step::More;
    const char* close = static_cast<const char*>(hit);
    if (!CharsValid(q, close)) return Step::Bad;
    p = close + 3;
    return Step::Done;
}

XmlChecker::Step XmlChecker::ProcessingInstruction(const char*& p, const char* end, bool last) {
    const Step cut = last ? Step::Bad : Step::More;
    const char* q = p + 2;
    // A target of name bytes running to end may still grow, so the instruction waits.
    if (RunsToEnd(q, end)) return cut;
    const char* nameEnd = SkipNcName(q, end);
    if (nameEnd == q) return Step::Bad;
    // "xml" in any case is refused as a target: a declaration stands only at the very start, where
    // Parse reads it.
    if (EqualsNoCase(std::string_view(q, static_cast<std::size_t>(nameEnd - q)), "xml")) return Step::Bad;
    q = nameEnd;
    // A colon in the target ends SkipNcName and fails here.
    if (*q != '?' && !IsXmlSpace(*q)) return Step::Bad;
    const void* hit = ::memmem(q, static_cast<std::size_t>(end - q), "?>", 2);
    if (!hit) return cut;
    const char* close = static_cast<const char*>(hit);
    if (!CharsValid(q, close)) return Step::Bad;
    p = close + 2;
    return Step::Done;
}

XmlChecker::Step XmlChecker::XmlDeclaration(const char*& p, const char* end, bool last) {
    const Step cut = last ? Step::Bad : Step::More;
    // The whole declaration up to "?>" must be in hand before its parts are read.
    const void* hit = ::memmem(p, static_cast<std::size_t>(end - p), "?>", 2);
    if (!hit) return cut;
    const char* close = static_cast<const char*>(hit);
    const char* q = p + 5;
    // version, then encoding and standalone, each optional after version.
    const char* const names[] = {"version", "encoding", "standalone"};
    int next = 0;
    for (;;) {
        const char* s = q;
        q = SkipXmlSpace(q, close);
        if (q == close) break;
        if (q == s) return Step::Bad;
        const char* nameEnd = SkipNcName(q, close);
        const std::string_view name(q, static_cast<std::size_t>(nameEnd - q));
        int which = -1;
        // Searching only from next keeps the order version, encoding, standalone and refuses a
        // repeat: "encoding" after "standalone" gives -1.
        for (int i = next; i < 3; ++i)
            if (name == names[i]) which = i;
        if (which < 0 || (next == 0 && which != 0)) return Step::Bad;
        next = which + 1;
        q = SkipXmlSpace(nameEnd, close);
        if (q >= close || *q != '=') return Step::Bad;
        q = SkipXmlSpace(q + 1, close);
        if (q >= close || !IsQuote(*q)) return Step::Bad;
        std::string_view value;
        const char* afterValue = ReadQuoted(q, close, value);
        if (!afterValue) return Step::Bad;
        if (which == 0 && value != "1.0") return Step::Bad;
        // Only UTF-8 is accepted, the encoding the checker decodes.
        if (which == 1 && !EqualsNoCase(value, "UTF-8") && !EqualsNoCase(value, "UTF8")) return Step::Bad;
        if (which == 2 && value != "yes" && value != "no") return Step::Bad;
        q = afterValue;
    }
    // A declaration with no version, such as "<?xml ?>", is refused.
    if (next == 0) return Step::Bad;
    p = close + 2;
    return Step::Done;
}

// Checks a piece of a document read as if the outer bindings were declared around it; several
// top-level elements and text may stand in it.
bool IsWellFormedFragment(std::string_view xml, const std::vector<NamespaceBinding>& outer) {
    XmlChecker checker(XmlChecker::Mode::Fragment);
    checker.SetOuterBindings(outer);
    return checker.Feed(xml) && checker.Finish();
}

bool IsWellFormedDocument(std::string_view xml) {
    XmlChecker checker(XmlChecker::Mode::Document);
    return checker.Feed(xml) && checker.Finish();
}

bool IsWellFormedDocumentFile(const std::string& path) {
    platform::core::ByteFile file;
    if (!file.Open(path, platform::core::ByteFile::Mode::Read)) return false;
    XmlChecker checker(XmlChecker::Mode::Document);
    const std::int64_t size = file.Size();
    if (size < 0) return false;
    // The buffer is at most kFileChunk; a smaller file gets one of its size plus one byte.
    std::string chunk(std::min<std::size_t>(kFileChunk, static_cast<std::size_t>(size) + 1), '\0');
    for (;;) {
        const std::int64_t got = file.Read(chunk.data(), chunk.size());
        if (got < 0) return false;
        // Input ends when Read returns 0; a negative result fails the check.
        if (got == 0) break;
        if (!checker.Feed(std::string_view(chunk.data(), static_cast<std::size_t>(got)))) return false;
    }
    return checker.Finish();
}

bool RootBindings(std::string_view header, std::vector<NamespaceBinding>& out) {
    XmlChecker checker(XmlChecker::Mode::Document);
    // Without Finish the header may end inside the document: the bindings are those of the
    // elements still open, the root's declarations included, while a root start tag the header
    // cuts is not yet committed and adds none.
    if (!checker.Feed(header)) return false;
    out = checker.BindingsInScope();
    return true;
}

}  // namespace xmlcheck
