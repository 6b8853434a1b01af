/*
 * Maps and unmaps the part and keeps the memory budget that the engine's growing lists are checked
 * against. The budget is fixed on first need, from the shared override or from half the reported
 * available memory, clamped to the bounds. HeldBytes adds up list capacities plus run text and
 * taken bytes. HasRoomFor, Append and TakeBytes set m_bOverBudget when something does not fit,
 * after which KeepGoing, TakeBytes and BytesLeft refuse.
 */
#include "engine/document/CDocxParser.h"

#include <algorithm>
#include <atomic>

#include "platform/core/Paths.h"
#include "platform/core/RunningFlag.h"

namespace {

// Shared by every engine but read only while an engine's budget is still unfixed, so a change
// reaches only engines that have not yet fixed theirs.
std::atomic<std::size_t> g_budgetOverride{0};

// The pages of the part are given back in steps of this size, behind the
// phase that reads them.
constexpr std::size_t kReleaseStep = std::size_t(1) << 20;

}  // namespace

CDocxParser::CDocxParser() = default;
CDocxParser::~CDocxParser() = default;

void CDocxParser::SetMemoryBudgetOverride(std::size_t bytes) { g_budgetOverride.store(bytes); }

int CDocxParser::OpenDocumentXml(const std::string& path) {
    Close();
    // A regular file only: no link (the open below refuses one too), and no
    // device or pipe.
    if (!platform::core::IsRegularFile(path)) return 0;
    if (!m_part.Open(path)) return 0;
    m_nReleasedBelow = 0;
    return 1;
}

void CDocxParser::Close() {
    m_part.Close();
    m_partDecoding = PartDecoding::InStep;
}

void CDocxParser::ReleaseBuffers() {
    // Swapping with an empty vector frees the capacity, which clear would keep, and HeldBytes
    // counts capacity.
    std::vector<DocTag>().swap(m_arrTags);
    std::vector<RunRecord>().swap(m_arrRuns);
    std::vector<ParaEvent>().swap(m_paraEvents);
    m_runCheck.Release();
    m_nTextHeapBytes = 0;
    m_nTakenBytes = 0;
    m_propsPool.Clear();
}

void CDocxParser::FixBudget() {
    // Neither Close nor ReleaseBuffers resets m_nBudget, so the first value fixed stays.
    if (m_nBudget != 0) return;
    const std::size_t forced = g_budgetOverride.load();
    if (forced != 0) {
        m_nBudget = forced;
        return;
    }
    // For example, 3 GiB available gives 1.5 GiB, lowered to the 1 GiB ceiling; 300 MiB gives 150
    // MiB, raised to 256 MiB.
    const std::uint64_t half = platform::core::AvailableMemoryBytes() / 2;
    m_nBudget = static_cast<std::size_t>(std::clamp<std::uint64_t>(half, kMinMemoryBudget, kMaxMemoryBudget));
}

bool CDocxParser::KeepGoing() const { return !m_bOverBudget && platform::core::ReadRunningFlag(); }

std::size_t CDocxParser::HeldBytes() const {
    return m_arrTags.capacity() * sizeof(DocTag) + m_arrRuns.capacity() * sizeof(RunRecord) +
           m_paraEvents.capacity() * sizeof(ParaEvent) +
           (m_arrRowMarks.capacity() + m_arrCellMarks.capacity() + m_arrParaMarks.capacity()) * sizeof(TagMark) +
           m_nTextHeapBytes + m_nTakenBytes;
}

bool CDocxParser::TakeBytes(std::size_t bytes) {
    if (m_bOverBudget) return false;
    FixBudget();
    if (HeldBytes() + bytes > m_nBudget) {
        m_bOverBudget = true;
        return false;
    }
    m_nTakenBytes += bytes;
    return true;
}

std::size_t CDocxParser::MemoryBudget() {
    FixBudget();
    return m_nBudget;
}

// Clamped so that giving back more than was taken leaves zero instead of wrapping the unsigned
// count.
void CDocxParser::GiveBackBytes(std::size_t bytes) { m_nTakenBytes -= std::min(bytes, m_nTakenBytes); }

std::size_t CDocxParser::BytesLeft() {
    if (m_bOverBudget) return 0;
    FixBudget();
    const std::size_t held = HeldBytes();
    return held < m_nBudget ? m_nBudget - held : 0;
}

template <class T>
bool CDocxParser::HasRoomFor(const std::vector<T>& list, std::size_t extraBytes) {
    if (m_bOverBudget) return false;
    // A list with spare capacity and no outside bytes cannot grow, so HeldBytes is skipped, but
    // only once the budget is fixed.
    if (list.size() < list.capacity() && extraBytes == 0 && m_nBudget != 0) return true;  // nothing grows
    FixBudget();
    std::size_t needed = HeldBytes() + extraBytes;
    // A full list grows to twice its size; the old array is held until the
    // elements have moved into the new one.
    if (list.size() == list.capacity()) needed += std::max<std::size_t>(list.capacity() * 2, 16) * sizeof(T);
    // For example, a full list of 100 eight-byte DocTags adds 200 × 8 = 1600 bytes to what must
    // fit.
    if (needed <= m_nBudget) return true;
    m_bOverBudget = true;
    return false;
}

template <class T>
bool CDocxParser::Append(std::vector<T>& list, T item, std::size_t extraBytes) {
    if (!HasRoomFor(list, extraBytes)) return false;
    try {
        list.push_back(std::move(item));
    } catch (const std::bad_alloc&) {
        // The system has less than it reported: the same as an exhausted budget.
        m_bOverBudget = true;
        return false;
    }
    // The outside text is counted only after the push succeeded.
    m_nTextHeapBytes += extraBytes;
    return true;
}

template bool CDocxParser::HasRoomFor(const std::vector<std::uint32_t>&, std::size_t);
template bool CDocxParser::HasRoomFor(const std::vector<RunRecord>&, std::size_t);
template bool CDocxParser::Append(std::vector<DocTag>&, DocTag, std::size_t);
template bool CDocxParser::Append(std::vector<RunRecord>&, RunRecord, std::size_t);
template bool CDocxParser::Append(std::vector<TagMark>&, TagMark, std::size_t);
template bool CDocxParser::Append(std::vector<CDocxParser::ParaEvent>&, CDocxParser::ParaEvent, std::size_t);

void CDocxParser::ReleasePartBelow(std::int64_t offset) {
    if (offset <= 0) return;
    const std::size_t below = static_cast<std::size_t>(offset);
    // After releasing below 3 MiB, an offset of 3.5 MiB does nothing and 4 MiB releases [3 MiB, 4
    // MiB).
    if (below < m_nReleasedBelow + kReleaseStep) return;
    m_part.ReleasePages(m_nReleasedBelow, below);
    m_nReleasedBelow = below;
}
