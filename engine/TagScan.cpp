// The tag scan and the pruning of the token list.
#include <algorithm>

#include "engine/CDocxParser.h"
#include "engine/Progress.h"
#include "engine/XmlBytes.h"
#include "platform/core/RunningFlag.h"

using docxml::BytesAt;

namespace {

// Bytes scanned between two reads of the running flag when no position is due.
constexpr std::int64_t kScanChunk = 64 * 1024;
// The scan reports positions 1, 101, 201, ...; on a large part only every
// stride-th of them, so that about this many reach the bar.
constexpr std::int64_t kMaxScanPositions = 1000;

// The kind of the tag that begins at pos, or None.
DocTagKind TagKindAt(std::string_view data, std::int64_t pos) {
    if (static_cast<std::size_t>(pos) + 1 >= data.size()) return DocTagKind::None;
    const char second = data[static_cast<std::size_t>(pos) + 1];
    if (second == 'w') {
        if (docxml::IsParaStartAt(data, pos)) return DocTagKind::ParaStart;
        if (docxml::IsTableStartAt(data, pos)) return DocTagKind::TableStart;
    } else if (second == '/') {
        if (BytesAt(data, pos, "</w:p>")) return DocTagKind::ParaEnd;
        if (BytesAt(data, pos, "</w:tbl>")) return DocTagKind::TableEnd;
    }
    return DocTagKind::None;
}

}  // namespace

// Appends a token for every tag that begins in [from, to). A token's offset
// is its tag's offset less the kind's skew; an end or table tag that begins
// before its skew has no window in front of it and gives no token.
void CDocxParser::ScanRange(std::int64_t from, std::int64_t to) {
    const std::string_view data = DocumentBytes();
    docxml::ForEachTagStart(data, from, to, [&](std::int64_t pos) {
        const DocTagKind kind = TagKindAt(data, pos);
        if (kind != DocTagKind::None && pos >= DocTagSkew(kind))
            m_arrTags.push_back(DocTag{kind, pos - DocTagSkew(kind)});
        return true;
    });
}

int CDocxParser::ScanTags() {
    const std::int64_t length = static_cast<std::int64_t>(m_nSize);
    ProgressSender progress(m_hNotifyWnd);
    progress.Range(0, length);
    progress.Position(0);
    if (length == 0) return 1;

    // Positions are due at offsets 1 + 100k below the length, every stride
    // bytes, and always at the last of them, which stays the final value.
    const std::int64_t lastPosition = length >= 2 ? 1 + (length - 2) / 100 * 100 : -1;
    const std::int64_t stride = 100 * std::max<std::int64_t>(1, (length / 100 + kMaxScanPositions - 1) / kMaxScanPositions);
    std::int64_t nextPosition = lastPosition >= 0 ? 1 : -1;

    std::int64_t offset = 0;
    while (offset < length) {
        if (!platform::core::ReadRunningFlag()) break;
        std::int64_t end = std::min(length, offset + kScanChunk);
        if (nextPosition >= 0 && nextPosition < end) {
            // Report the position, then finish its offset before the next
            // read of the running flag.
            ScanRange(offset, nextPosition);
            progress.Position(nextPosition);
            offset = nextPosition;
            end = offset + 1;
            nextPosition = nextPosition == lastPosition ? -1 : std::min(nextPosition + stride, lastPosition);
        }
        ScanRange(offset, end);
        offset = end;
    }
    return 1;
}

void CDocxParser::PruneTableTags() {
    ProgressSender progress(m_hNotifyWnd);
    progress.Range(0, 100);
    progress.Position(0);
    std::vector<DocTag>& tags = m_arrTags;
    const std::size_t count = tags.size();
    if (count == 0) return;

    // One pass that compacts in place: read visits, write keeps.
    std::size_t read = 0;
    std::size_t write = 0;
    while (read + 1 < count) {  // the last token is never visited by itself
        if (!platform::core::ReadRunningFlag()) break;
        const DocTag tag = tags[read];
        tags[write++] = tag;
        if (tag.m_kind != DocTagKind::TableStart) {
            ++read;
            continue;
        }
        // Skip to the table's own end, counting nested tables; without one,
        // to the last token, which stays.
        std::size_t next = read + 1;
        int depth = 1;
        for (; next + 1 < count; ++next) {
            if (tags[next].m_kind == DocTagKind::TableStart) {
                ++depth;
            } else if (tags[next].m_kind == DocTagKind::TableEnd && --depth == 0) {
                break;
            }
        }
        read = next;
    }
    // The last token, or after a Stop every token not yet visited.
    while (read < count) tags[write++] = tags[read++];
    tags.resize(write);
}
