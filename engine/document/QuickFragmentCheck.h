#pragma once
// A quick recognizer in front of the strict check (XmlChecker, Fragment
// mode) for the many small pieces of one part that the run check judges.
// It answers "whole" only for a plain subset of what the strict check
// accepts: ASCII names whose prefixes the outer element declares, no
// namespace declarations, comments, processing instructions or CDATA
// sections, a few attributes per tag, shallow nesting. It is unsure of
// anything else, which the strict check then decides.
//
// The runs of a part repeat a few hundred start tags (their properties,
// their text starts) many times over, and comparing bytes costs less than
// reading them again: start tags read whole are remembered by their bytes,
// and the last run start tag by its shape (its revision id changes from
// run to run).
#include <cstdint>
#include <string_view>
#include <vector>

namespace xmlcheck {

struct NamespaceBinding;

class QuickFragmentCheck {
public:
    // Binds the prefixes declared around the pieces (XmlChecker's outer
    // bindings) and makes room to remember as many start tags as the
    // largest power of two up to mostTags (none when below 2).
    void Bind(const std::vector<NamespaceBinding>& outer, std::size_t mostTags);
    // The bytes its remembered tags take.
    std::size_t Bytes() const { return m_tags.capacity() * sizeof(KnownTag) + m_rests.capacity() * sizeof(KnownRest); }

    // A start tag read whole: the offset past it (-1 when not sure), the
    // size of its name, whether it closes itself.
    struct StartTag {
        std::int64_t end = -1;
        std::size_t nameSize = 0;
        bool selfClosing = false;
    };
    // The start tag at bytes[from], when the strict check reads it whole
    // before to.
    StartTag ReadStartTag(std::string_view bytes, std::int64_t from, std::int64_t to);
    // True only when bytes[from, to) form a fragment that the strict check
    // finds well-formed with every element closed; false when not sure.
    // first, when given, is the piece's first start tag as ReadStartTag
    // found it, which is not read again. The check reads up to 24 bytes
    // past the piece; it is not sure of a piece that ends closer than that
    // to the end of bytes.
    bool SurelyWhole(std::string_view bytes, std::int64_t from, std::int64_t to, const StartTag* first = nullptr);

private:
    static constexpr int kMostAttributes = 16;  // of a tag read here
    static constexpr std::size_t kMostTagBytes = 120;  // of a tag remembered

    // The number of the namespace bound to the prefix [p, p + size); 0 when
    // none is. One-byte prefixes, the most used, are looked up directly.
    std::uint32_t Namespace(const char* p, std::size_t size) const {
        return size == 1 ? m_oneBytePrefixes[static_cast<unsigned char>(*p)] : LongerPrefixNamespace(p, size);
    }
    std::uint32_t LongerPrefixNamespace(const char* p, std::size_t size) const;
    // The start tag at p, read: the byte past it (null when not sure), the
    // size of its name and whether it closes itself.
    const char* ReadTag(const char* p, const char* end, std::size_t& nameSize, bool& selfClosing) const;

    // A start tag's first 24 bytes, up to and with its first ">" (the bytes
    // after it zero): what follows a short tag is no part of it.
    struct Head {
        std::uint64_t first = 0, second = 0, third = 0;
        bool operator==(const Head& o) const {
            return ((first ^ o.first) | (second ^ o.second) | (third ^ o.third)) == 0;
        }
    };
    // The head of the start tag at p, and the tag's size when its ">" is in
    // the head (else 0).
    static Head HeadOf(const char* p, std::size_t& size);
    static std::uint64_t KeyOf(const Head& h) {
        const auto rotate = [](std::uint64_t x, int bits) { return (x << bits) | (x >> (64 - bits)); };
        return (h.first ^ rotate(h.second, 21) ^ rotate(h.third, 42)) * 0x9E3779B97F4A7C15ull;
    }
    // A remembered tag, which ends at its first ">". The bytes of a longer
    // one after its head lie apart: most tags are short, and their slots
    // then stay in few cache lines.
    struct KnownTag {
        Head head;  // all zero: a free slot
        std::uint8_t size = 0;
        std::uint8_t nameSize = 0;
        bool selfClosing = false;
    };
    struct KnownRest {
        char bytes[kMostTagBytes - sizeof(Head)];
    };

    // A tag's bytes with the values between their quotes left out.
    struct Shape {
        char bytes[kMostTagBytes];
        std::uint8_t size = 0;  // 0: none
        std::uint8_t quotes[kMostAttributes];  // where each value's opening quote is
        std::uint8_t values = 0;
        std::uint8_t nameSize = 0;
        bool selfClosing = false;
    };
    // The end of the tag at p when it has the last shape (its values read
    // whole) before end; null otherwise.
    const char* MatchShape(const char* p, const char* end) const;
    void RememberShape(const char* p, const char* tagEnd, std::size_t nameSize, bool selfClosing);

    struct Prefix {
        std::uint64_t key = 0;  // the prefix's bytes (at most 8); 0: a free slot
        std::uint32_t ns = 0;   // one number per namespace name
    };
    static constexpr std::size_t kPrefixSlots = 128;
    std::uint32_t m_oneBytePrefixes[256] = {};
    Prefix m_prefixes[kPrefixSlots];

    std::vector<KnownTag> m_tags;    // a power of two of slots, or none
    std::vector<KnownRest> m_rests;  // as many
    unsigned m_tagShift = 0;         // a key's top bits pick its slot
    Shape m_shape;                   // of the last tag ReadStartTag read whole
};

}  // namespace xmlcheck
