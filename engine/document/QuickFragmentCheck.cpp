#include "engine/document/QuickFragmentCheck.h"

#include <cstring>

#include "engine/document/XmlBytes.h"
#include "engine/document/XmlCheck.h"

namespace xmlcheck {
namespace {

using docxml::SkipXmlSpace;

constexpr std::size_t kMostPrefixBytes = 8;
constexpr int kMostDepth = 32;
// The namespace number of the "xml" prefix; bound ones count from 2.
constexpr std::uint32_t kXmlNamespaceNumber = 1;

// Byte classes. Of attribute values: 0 for a byte that passes without a
// closer look. Of names (ASCII): kNameChar, and kNameStart for one that
// may start a name.
enum : std::uint8_t { kNameChar = 1, kNameStart = 2 };
struct ByteTables {
    std::uint8_t value[256];
    std::uint8_t name[256];
    constexpr ByteTables() : value(), name() {
        for (int c = 0; c < 256; ++c) {
            const bool control = c < 0x20 && c != '\t' && c != '\n' && c != '\r';
            value[c] = control || c >= 0x80 || c == '<' || c == '&' || c == '"' || c == '\'';
            const bool start = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
            const bool other = (c >= '0' && c <= '9') || c == '-' || c == '.';
            name[c] = start ? kNameChar | kNameStart : other ? kNameChar : 0;
        }
    }
};
constexpr ByteTables kBytes;

inline std::uint8_t Class(const std::uint8_t (&table)[256], char c) { return table[static_cast<unsigned char>(c)]; }

// Eight bytes looked at at once: a mask with the high bit of each byte for
// which a test holds.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the first bytes of a word are its low bytes");
constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighs = kOnes * 0x80;
constexpr std::uint64_t kLows = ~kHighs;

inline std::uint64_t Load8(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    return word;
}
// The bytes equal to c.
inline std::uint64_t BytesEqual(std::uint64_t word, unsigned char c) {
    const std::uint64_t v = word ^ (kOnes * c);
    return ~(((v & kLows) + kLows) | v) & kHighs;
}
// Control characters (white space among them) and non-ASCII bytes.
inline std::uint64_t BytesUnusual(std::uint64_t word) {
    return (~((word & kLows) + kOnes * (0x80 - 0x20)) | word) & kHighs;
}
// The first size bytes of a word.
inline std::uint64_t FirstBytes(std::uint64_t word, std::size_t size) {
    return size >= 8 ? word : word & ((std::uint64_t(1) << (8 * size)) - 1);
}

std::uint64_t PrefixKey(const char* p, std::size_t size) {
    std::uint64_t key = 0;
    for (std::size_t i = 0; i < size; ++i) key |= std::uint64_t(static_cast<unsigned char>(p[i])) << (8 * i);
    return key;
}

std::size_t PrefixSlot(std::uint64_t key, std::size_t slots) {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) % slots;
}

// Past a byte that character data or a value does not pass at once: the
// byte after what it starts when that is sure to be well-formed (white
// space, a valid UTF-8 sequence of an XML character, a well-formed
// reference, a "]" that starts no "]]>"); null otherwise.
inline const char* PassLooked(const char* p, const char* end) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == '\t' || c == '\n' || c == '\r') return p + 1;
    if (c == ']') return end - p >= 3 && (p[1] != ']' || p[2] != '>') ? p + 1 : nullptr;
    if (c == '&') {
        const int n = ReferenceLength(p, end);
        return n > 0 ? p + n : nullptr;
    }
    if (c < 0x80) return nullptr;  // "<" or a control character
    std::uint32_t cp;
    const int n = DecodeUtf8(p, end, cp);
    return n > 0 && IsXmlChar(cp) ? p + n : nullptr;
}

// The qualified name at p (NCName or NCName:NCName): the byte past it, its
// colon in colon (null without one); null when p starts none before end.
inline const char* ReadName(const char* p, const char* end, const char*& colon) {
    colon = nullptr;
    if (p == end || !(Class(kBytes.name, *p) & kNameStart)) return nullptr;
    for (;;) {
        ++p;
        while (p < end && (Class(kBytes.name, *p) & kNameChar)) ++p;
        if (p == end) return nullptr;
        if (*p != ':' || colon) return p;  // a second colon leaves a byte no tag allows there
        colon = p;
        if (p + 1 == end || !(Class(kBytes.name, p[1]) & kNameStart)) return nullptr;
    }
}

// The attribute value whose opening quote is at p: the byte past its closing
// quote; null when it holds a "<", a bare "&" or an invalid character.
inline const char* ReadValue(const char* p, const char* end) {
    const char quote = *p++;
    for (;;) {
        while (p < end && Class(kBytes.value, *p) == 0) ++p;
        if (p == end) return nullptr;
        if (*p == quote) return p + 1;
        if (*p == '"' || *p == '\'')
            ++p;
        else if (!(p = PassLooked(p, end)))
            return nullptr;
    }
}

// Character data at p: the "<" that ends it; null when it holds a bare "&",
// "]]>" or an invalid character, or runs to end. Reads eight bytes at a
// time, up to seven past end.
inline const char* ReadData(const char* p, const char* end) {
    while (p < end) {
        const std::uint64_t word = Load8(p);
        const std::uint64_t stops =
            BytesEqual(word, '<') | BytesEqual(word, '&') | BytesEqual(word, ']') | BytesUnusual(word);
        if (!stops) {
            p += 8;
            continue;
        }
        p += __builtin_ctzll(stops) / 8;
        if (p >= end) break;
        if (*p == '<') return p;
        if (!(p = PassLooked(p, end))) return nullptr;
    }
    return nullptr;
}

}  // namespace

void QuickFragmentCheck::Bind(const std::vector<NamespaceBinding>& outer, std::size_t mostTags) {
    for (std::uint32_t& ns : m_oneBytePrefixes) ns = 0;
    for (Prefix& slot : m_prefixes) slot = Prefix();
    std::size_t used = 0;
    for (std::size_t i = 0; i < outer.size(); ++i) {
        const std::string& prefix = outer[i].prefix;
        // "xml" and "xmlns" are never bound: the strict check refuses them on elements.
        if (prefix.empty() || prefix.size() > kMostPrefixBytes || prefix == "xml" || prefix == "xmlns") continue;
        // Prefixes bound to one namespace name share its number; a later
        // binding of a prefix is the one in force.
        std::size_t first = 0;
        while (outer[first].uri != outer[i].uri) ++first;
        const std::uint32_t ns = static_cast<std::uint32_t>(2 + first);
        if (prefix.size() == 1) {
            m_oneBytePrefixes[static_cast<unsigned char>(prefix[0])] = ns;
            continue;
        }
        const std::uint64_t key = PrefixKey(prefix.data(), prefix.size());
        std::size_t slot = PrefixSlot(key, kPrefixSlots);
        while (m_prefixes[slot].key != 0 && m_prefixes[slot].key != key) slot = (slot + 1) % kPrefixSlots;
        // At most half the slots are used, so that a look-up ends at a free one.
        if (m_prefixes[slot].key == 0 && ++used > kPrefixSlots / 2) break;
        m_prefixes[slot] = {key, ns};
    }
    if (mostTags < 2) {
        std::vector<KnownTag>().swap(m_tags);
        std::vector<KnownRest>().swap(m_rests);
    } else {
        std::size_t slots = 2;
        for (m_tagShift = 63; slots * 2 <= mostTags; --m_tagShift) slots *= 2;
        m_tags.assign(slots, KnownTag());
        m_rests.resize(slots);
    }
    m_shape.size = 0;
}

std::uint32_t QuickFragmentCheck::LongerPrefixNamespace(const char* p, std::size_t size) const {
    if (size > kMostPrefixBytes) return 0;
    const std::uint64_t key = PrefixKey(p, size);
    for (std::size_t slot = PrefixSlot(key, kPrefixSlots);; slot = (slot + 1) % kPrefixSlots) {
        const Prefix& entry = m_prefixes[slot];
        if (entry.key == key) return entry.ns;
        if (entry.key == 0) return 0;
    }
}

const char* QuickFragmentCheck::ReadTag(const char* p, const char* end, std::size_t& nameSize,
                                        bool& selfClosing) const {
    // "<!" and "<?" start no name.
    const char* colon;
    const char* q = ReadName(p + 1, end, colon);
    if (!q || (colon && Namespace(p + 1, static_cast<std::size_t>(colon - p - 1)) == 0)) return nullptr;
    nameSize = static_cast<std::size_t>(q - p - 1);
    struct Attribute {
        std::uint32_t ns;  // 0 without a prefix
        const char* local;
        std::size_t size;
    };
    Attribute attributes[kMostAttributes];
    int count = 0;
    for (;;) {
        const char* const spaceStart = q;
        q = SkipXmlSpace(q, end);
        if (q == end) return nullptr;
        if (*q == '>' || *q == '/') {
            selfClosing = *q == '/';
            if (!selfClosing) return q + 1;
            return q + 1 < end && q[1] == '>' ? q + 2 : nullptr;
        }
        if (q == spaceStart || count == kMostAttributes) return nullptr;
        const char* const qname = q;
        q = ReadName(q, end, colon);
        if (!q) return nullptr;
        Attribute& a = attributes[count];
        if (!colon) {
            a = {0, qname, static_cast<std::size_t>(q - qname)};
            // The default namespace's declaration.
            if (a.size == 5 && std::memcmp(qname, "xmlns", 5) == 0) return nullptr;
        } else {
            const std::size_t prefixSize = static_cast<std::size_t>(colon - qname);
            a.local = colon + 1;
            a.size = static_cast<std::size_t>(q - a.local);
            // "xmlns" (a declaration) is never bound.
            a.ns = prefixSize == 3 && std::memcmp(qname, "xml", 3) == 0 ? kXmlNamespaceNumber
                                                                        : Namespace(qname, prefixSize);
            if (a.ns == 0) return nullptr;
        }
        // No name twice, also not as one namespace under two prefixes.
        for (int i = 0; i < count; ++i) {
            const Attribute& b = attributes[i];
            if (b.ns == a.ns && b.size == a.size && std::memcmp(b.local, a.local, a.size) == 0) return nullptr;
        }
        ++count;
        q = SkipXmlSpace(q, end);
        if (q == end || *q != '=') return nullptr;
        q = SkipXmlSpace(q + 1, end);
        if (q == end || (*q != '"' && *q != '\'')) return nullptr;
        if (!(q = ReadValue(q, end))) return nullptr;
    }
}

QuickFragmentCheck::StartTag QuickFragmentCheck::ReadStartTag(std::string_view bytes, std::int64_t from,
                                                              std::int64_t to) {
    StartTag tag;
    if (from >= to || bytes[static_cast<std::size_t>(from)] != '<') return tag;
    const char* const p = bytes.data() + from;
    const char* const end = bytes.data() + to;
    const char* q = MatchShape(p, end);
    if (q) {
        tag.nameSize = m_shape.nameSize;
        tag.selfClosing = m_shape.selfClosing;
    } else if ((q = ReadTag(p, end, tag.nameSize, tag.selfClosing))) {
        RememberShape(p, q, tag.nameSize, tag.selfClosing);
    }
    if (q) tag.end = q - bytes.data();
    return tag;
}

const char* QuickFragmentCheck::MatchShape(const char* p, const char* end) const {
    if (m_shape.size == 0) return nullptr;
    // Each value's opening quote ends a part of the shape that the tag
    // matches byte for byte; the value itself need only be well-formed.
    const char* shape = m_shape.bytes;
    for (std::size_t i = 0;; ++i) {
        const char* const part = m_shape.bytes + (i < m_shape.values ? m_shape.quotes[i] + 1 : m_shape.size);
        const std::size_t size = static_cast<std::size_t>(part - shape);
        if (static_cast<std::size_t>(end - p) < size || std::memcmp(p, shape, size) != 0) return nullptr;
        p += size;
        if (i == m_shape.values) return p;
        if (!(p = ReadValue(p - 1, end))) return nullptr;
        shape = part + 1;  // past the shape's closing quote
    }
}

void QuickFragmentCheck::RememberShape(const char* p, const char* tagEnd, std::size_t nameSize, bool selfClosing) {
    m_shape.size = 0;
    std::size_t size = 0;
    std::uint8_t values = 0;
    // A tag read whole quotes nothing but its values.
    while (p < tagEnd) {
        if (size + 2 > sizeof m_shape.bytes) return;
        const char c = *p++;
        m_shape.bytes[size++] = c;
        if (c != '"' && c != '\'') continue;
        m_shape.quotes[values++] = static_cast<std::uint8_t>(size - 1);
        m_shape.bytes[size++] = c;
        p = static_cast<const char*>(std::memchr(p, c, static_cast<std::size_t>(tagEnd - p))) + 1;
    }
    m_shape.size = static_cast<std::uint8_t>(size);
    m_shape.values = values;
    m_shape.nameSize = static_cast<std::uint8_t>(nameSize);
    m_shape.selfClosing = selfClosing;
}

// Reads sizeof(Head) bytes.
inline QuickFragmentCheck::Head QuickFragmentCheck::HeadOf(const char* p, std::size_t& size) {
    // The bytes of a word up to and with its first ">" (all without one),
    // and how many those are (0 without one).
    const auto upToClose = [](std::uint64_t word, std::size_t& bytes) {
        const std::uint64_t close = BytesEqual(word, '>');
        bytes = close ? static_cast<std::size_t>(__builtin_ctzll(close)) / 8 + 1 : 0;
        return word & (((close & (~close + 1)) << 1) - 1);
    };
    Head head;
    head.first = upToClose(Load8(p), size);
    if (size) return head;
    head.second = upToClose(Load8(p + 8), size);
    if (size) {
        size += 8;
        return head;
    }
    head.third = upToClose(Load8(p + 16), size);
    if (size) size += 16;
    return head;
}

namespace {

// A prefixed name whose local part is "r".
bool IsRunName(const char* name, std::size_t size) { return size >= 3 && name[size - 1] == 'r' && name[size - 2] == ':'; }

}  // namespace

bool QuickFragmentCheck::SurelyWhole(std::string_view bytes, std::int64_t from, std::int64_t to,
                                     const StartTag* first) {
    const char* p = bytes.data() + from;
    const char* const end = bytes.data() + to;
    const char* const readable = bytes.data() + bytes.size();
    if (readable - end < static_cast<std::ptrdiff_t>(sizeof(Head))) return false;
    struct Name {
        const char* bytes;
        std::size_t size;
    };
    Name open[kMostDepth];
    int depth = 0;
    if (first) {
        // The first start tag, read before: its element is open.
        if (first->end < 0 || first->end > to) return false;
        if (!first->selfClosing) open[depth++] = {p + 1, first->nameSize};
        p = bytes.data() + first->end;
    }
    KnownTag* const tags = m_tags.data();
    const unsigned tagShift = m_tagShift;
    while (p < end) {
        if (*p != '<') {
            // A run holds elements only: character data other than white
            // space right inside an element named "…:r" is left to the
            // strict check, which knows the prefix's namespace.
            if (depth > 0 && IsRunName(open[depth - 1].bytes, open[depth - 1].size)) {
                const char* q = p;
                while (q < end && docxml::IsXmlSpace(*q)) ++q;
                if (q < end && *q != '<') return false;
            }
            if (!(p = ReadData(p, end))) return false;
        }
        if (end - p < 2) return false;
        if (p[1] == '/') {
            if (depth == 0) return false;
            const Name& top = open[--depth];
            if (static_cast<std::size_t>(end - p) < top.size + 3 || p[2 + top.size] != '>') return false;
            // A name of up to eight bytes is compared as one word (the
            // piece lies 24 bytes before the end of its bytes at least).
            if (top.size <= 8 ? FirstBytes(Load8(p + 2) ^ Load8(top.bytes), top.size) != 0
                              : std::memcmp(p + 2, top.bytes, top.size) != 0)
                return false;
            p += top.size + 3;
            continue;
        }
        // A start tag: one remembered, the same bytes again, or read now. A
        // tag whose ">" is in its head is as long as the head tells before
        // its slot is read, so that the next tag need not wait for it.
        KnownTag* slot = nullptr;
        const char* q = nullptr;
        std::size_t nameSize = 0;
        bool selfClosing = false;
        Head head;
        if (tags) {
            std::size_t size;
            head = HeadOf(p, size);
            slot = &tags[KeyOf(head) >> tagShift];
            if (size == 0) size = slot->size;
            if (slot->head == head && slot->size == size && size <= static_cast<std::size_t>(end - p) &&
                (size <= sizeof(Head) ||
                 std::memcmp(m_rests[slot - tags].bytes, p + sizeof(Head), size - sizeof(Head)) == 0)) {
                q = p + size;
                nameSize = slot->nameSize;
                selfClosing = slot->selfClosing;
            }
        }
        if (!q) {
            if (!(q = ReadTag(p, end, nameSize, selfClosing))) return false;
            const std::size_t size = static_cast<std::size_t>(q - p);
            if (slot && size <= kMostTagBytes && !std::memchr(p, '>', size - 1)) {
                slot->head = head;
                slot->size = static_cast<std::uint8_t>(size);
                slot->nameSize = static_cast<std::uint8_t>(nameSize);
                slot->selfClosing = selfClosing;
                if (size > sizeof(Head)) std::memcpy(m_rests[slot - tags].bytes, p + sizeof(Head), size - sizeof(Head));
            }
        }
        if (!selfClosing) {
            if (depth == kMostDepth) return false;
            open[depth++] = {p + 1, nameSize};
        }
        p = q;
    }
    return depth == 0;
}

}  // namespace xmlcheck
