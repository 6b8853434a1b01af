#pragma once
// The parts of an archive that entries' data already used, so that no byte
// is decoded again for another entry: overlapping entries would let a small
// package write without end.
#include <cstdint>
#include <map>

class ZipDecodedSpans {
public:
    void Clear() { m_spans.clear(); }
    // Adds the bytes from start up to (not including) end.
    void Add(std::uint64_t start, std::uint64_t end);
    // True when the byte at offset lies in a span added before.
    bool Contains(std::uint64_t offset) const;

private:
    // start -> end of disjoint spans that do not touch.
    std::map<std::uint64_t, std::uint64_t> m_spans;
};
