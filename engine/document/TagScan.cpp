// The tag scan and the pruning of the token list.
#include <algorithm>
#include <limits>

#include "engine/document/CDocxParser.h"
#include "engine/document/Progress.h"
#include "engine/document/XmlBytes.h"
#include "platform/core/RunningFlag.h"

namespace {

// Bytes scanned between two reads of the running flag when no position is due.
constexpr std::int64_t kScanChunk = 64 * 1024;
// The scan reports positions 1, 101, 201, ...; on a large part only every
// stride-th of them, so that about this many reach the bar.
constexpr std::int64_t kMaxScanPositions = 1000;
// Tokens between two reads of the running flag in the pairing pass.
constexpr std::size_t kFlagStride = 4096;

// The kind of the tag that begins at pos (a "<"), or None. The bytes are
// tested one by one: this runs for every tag of the part.
DocTagKind TagKindAt(std::string_view data, std::int64_t pos) {
    const auto at = [&](std::int64_t i) { return docxml::ByteAt(data, pos + i); };
    const auto endsStartTag = [](char c, bool allowSlash) {
        return c == '>' || docxml::IsXmlSpace(c) || (allowSlash && c == '/');
    };
    if (at(1) == 'w' && at(2) == ':') {
        if (at(3) == 'p' && endsStartTag(at(4), true)) return DocTagKind::ParaStart;
        // An empty table ("<w:tbl/>", "<w:tbl />") has no end tag to pair with.
        if (at(3) == 't' && at(4) == 'b' && at(5) == 'l' && (at(6) == '>' || docxml::IsTableStartAt(data, pos)))
            return DocTagKind::TableStart;
    } else if (at(1) == '/' && at(2) == 'w' && at(3) == ':') {
        if (at(4) == 'p' && at(5) == '>') return DocTagKind::ParaEnd;
        if (at(4) == 't' && at(5) == 'b' && at(6) == 'l' && at(7) == '>') return DocTagKind::TableEnd;
    }
    return DocTagKind::None;
}

}  // namespace

// Appends a token for every tag that begins in [from, to). A token's offset
// is its tag's offset less the kind's skew; an end or table tag that begins
// before its skew has no window in front of it and gives no token.
// False when the memory budget stopped it.
bool CDocxParser::ScanRange(std::int64_t from, std::int64_t to) {
    const std::string_view data = DocumentBytes();
    bool room = true;
    docxml::ForEachTagStart(data, from, to, [&](std::int64_t pos) {
        const DocTagKind kind = TagKindAt(data, pos);
        if (kind != DocTagKind::None && pos >= DocTagSkew(kind))
            room = Append(m_arrTags, DocTag{kind, pos - DocTagSkew(kind)});
        return room;
    });
    return room;
}

int CDocxParser::ScanTags() {
    const std::int64_t length = static_cast<std::int64_t>(DocumentBytes().size());
    ProgressSender progress(m_hNotifyWnd);
    progress.Range(0, length);
    progress.Position(0);
    FixBudget();
    // Offsets are 32-bit: a larger part is beyond the engine.
    if (length > std::numeric_limits<std::int32_t>::max()) m_bOverBudget = true;
    if (m_bOverBudget) return 0;
    if (length == 0) return 1;
    m_nReleasedBelow = 0;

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
            if (!ScanRange(offset, nextPosition)) break;
            progress.Position(nextPosition);
            offset = nextPosition;
            end = offset + 1;
            nextPosition = nextPosition == lastPosition ? -1 : std::min(nextPosition + stride, lastPosition);
        }
        if (!ScanRange(offset, end)) break;
        offset = end;
        // A tag that begins before offset was read whole (ScanRange looks
        // a few bytes ahead at most).
        ReleasePartBelow(offset - 64);
    }
    return m_bOverBudget ? 0 : 1;
}

// Marks every table start that has no end of its own (pairing by nesting,
// as brackets pair) by clearing its kind. False after a Stop or when the
// stack of open tables outgrew the budget; the list is then unchanged.
bool CDocxParser::DropUnpairedTableStarts() {
    std::vector<DocTag>& tags = m_arrTags;
    std::vector<std::uint32_t> open;  // indexes of the table starts not yet paired
    for (std::size_t i = 0; i < tags.size(); ++i) {
        if (i % kFlagStride == 0 && !KeepGoing()) return false;
        if (tags[i].m_kind == DocTagKind::TableStart) {
            if (!HasRoomFor(open, open.capacity() * sizeof(std::uint32_t))) return false;
            open.push_back(static_cast<std::uint32_t>(i));
        } else if (tags[i].m_kind == DocTagKind::TableEnd && !open.empty()) {
            open.pop_back();
        }
    }
    for (const std::uint32_t i : open) tags[i].m_kind = DocTagKind::None;
    return true;
}

void CDocxParser::PruneTableTags() {
    ProgressSender progress(m_hNotifyWnd);
    progress.Range(0, 100);
    progress.Position(0);
    std::vector<DocTag>& tags = m_arrTags;
    const std::size_t count = tags.size();
    if (count == 0 || m_bOverBudget) return;
    // A table start whose end tag was lost would otherwise swallow the rest
    // of the document: it is dropped, and its paragraphs stay ordinary ones.
    if (!DropUnpairedTableStarts()) return;

    // One pass that compacts in place: read visits, write keeps.
    std::size_t read = 0;
    std::size_t write = 0;
    while (read + 1 < count) {  // the last token is never visited by itself
        if (!platform::core::ReadRunningFlag()) break;
        const DocTag tag = tags[read];
        if (tag.m_kind == DocTagKind::None) {
            ++read;
            continue;
        }
        tags[write++] = tag;
        if (tag.m_kind != DocTagKind::TableStart) {
            ++read;
            continue;
        }
        // Skip to the table's own end (it has one), counting nested tables.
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
    for (; read < count; ++read)
        if (tags[read].m_kind != DocTagKind::None) tags[write++] = tags[read];
    tags.resize(write);
}
