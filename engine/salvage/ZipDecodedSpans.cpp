#include "engine/salvage/ZipDecodedSpans.h"

#include <algorithm>

// Keeps disjoint half-open byte ranges as start to end, merging them on insert so a lookup needs
// one upper_bound.
void ZipDecodedSpans::Add(std::uint64_t start, std::uint64_t end) {
    if (end <= start) return;
    // Merge with every span that overlaps or touches [start, end).
    auto it = m_spans.upper_bound(start);
    if (it != m_spans.begin()) {
        auto before = std::prev(it);
        // A span that ends exactly at start is merged too. For example, [0,10) plus Add(10,20)
        // leaves [0,20).
        if (before->second >= start) it = before;
    }
    while (it != m_spans.end() && it->first <= end) {
        start = std::min(start, it->first);
        end = std::max(end, it->second);
        it = m_spans.erase(it);
    }
    m_spans.emplace(start, end);
}

bool ZipDecodedSpans::Contains(std::uint64_t offset) const {
    auto it = m_spans.upper_bound(offset);
    if (it == m_spans.begin()) return false;
    return std::prev(it)->second > offset;
}
