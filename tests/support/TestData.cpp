/*
 * Deterministic generators: a shift-and-XOR generator seeded from seed drives both the markup and
 * the noise, so equal seeds give equal bytes on every run.
 */
#include "support/TestData.h"

namespace testsupport {

namespace {

struct Rng {
    std::uint64_t state;
    explicit Rng(std::uint32_t seed) : state(0x9E3779B97F4A7C15ull ^ seed) {}
    std::uint32_t Next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<std::uint32_t>(state >> 16);
    }
};

const char* const WORDS[] = {"recovery", "document", "paragraph", "table",   "the",    "of",
                             "and",      "text",     "run",       "package", "folder", "image",
                             "style",    "theme",    "number",    "cell",    "row",    "section"};

}  // namespace

std::string MarkupText(std::size_t size, std::uint32_t seed) {
    Rng rng(seed);
    std::string out;
    out.reserve(size + 128);
    while (out.size() < size) {
        out += "<w:p w:rsidR=\"00";
        // 100000 plus a value below 900000 always has six digits, so with the leading "00" each
        // value is eight characters.
        out += std::to_string(100000 + rng.Next() % 900000);
        out += "\"><w:r><w:rPr><w:sz w:val=\"";
        out += std::to_string(16 + rng.Next() % 20);
        out += "\"/></w:rPr><w:t>";
        const int words = 3 + static_cast<int>(rng.Next() % 12);
        for (int i = 0; i < words; ++i) {
            if (i) out += ' ';
            out += WORDS[rng.Next() % (sizeof WORDS / sizeof WORDS[0])];
        }
        out += "</w:t></w:r></w:p>";
    }
    // The loop stops after the paragraph that reaches size, so this cut may fall in the middle of
    // a tag.
    out.resize(size);
    return out;
}

std::string NoiseBytes(std::size_t size, std::uint32_t seed) {
    Rng rng(seed);
    std::string out(size, '\0');
    for (char& c : out) {
        unsigned char b = static_cast<unsigned char>(rng.Next());
        // The excluded value folds into its neighbour, so 0x51 comes up about twice as often as
        // any other byte.
        if (b == 0x50) b = 0x51;
        c = static_cast<char>(b);
    }
    return out;
}

std::string FixturePath(const std::string& name) {
    // __FILE__ names this source file at compile time, so the path points into the source tree
    // rather than next to the binary.
    const std::string here = __FILE__;
    return here.substr(0, here.rfind('/')) + "/../fixtures/" + name;
}

}  // namespace testsupport
