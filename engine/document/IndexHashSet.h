#pragma once
// A set of indices into the caller's own array, in one open-addressing
// table: the caller gives each index's hash and tells when two indices stand
// for equal items. Made for a known number of items, so that it never grows
// while it is filled; its table is what it holds.
#include <cstddef>
#include <cstdint>
#include <vector>

class IndexHashSet {
public:
    // The bytes of the table that Reset(count) makes.
    static std::size_t BytesFor(std::size_t count) { return SlotsFor(count) * sizeof(Slot); }

    // Empties the set and makes room for count indices.
    void Reset(std::size_t count) {
        m_slots.assign(SlotsFor(count), Slot{});
        m_mask = m_slots.size() - 1;
    }
    // Frees the table.
    void Release() { std::vector<Slot>().swap(m_slots); }
    std::size_t Bytes() const { return m_slots.capacity() * sizeof(Slot); }

    // Adds index unless an index equal to it is in the set; false then.
    // Items are compared only when their hashes agree.
    template <class Equal>
    bool Insert(std::size_t hash, std::uint32_t index, Equal equal) {
        const auto check = static_cast<std::uint32_t>(hash >> 32 ^ hash);
        for (std::size_t slot = hash & m_mask;; slot = (slot + 1) & m_mask) {
            Slot& s = m_slots[slot];
            if (s.indexPlusOne == 0) {
                s = Slot{index + 1, check};
                return true;
            }
            if (s.check == check && equal(s.indexPlusOne - 1, index)) return false;
        }
    }

private:
    struct Slot {
        std::uint32_t indexPlusOne = 0;  // 0: a free slot
        std::uint32_t check = 0;         // bits of the item's hash
    };
    // A power of two at least twice count: the table stays at most half full.
    static std::size_t SlotsFor(std::size_t count) {
        std::size_t slots = 16;
        while (slots < 2 * count) slots *= 2;
        return slots;
    }

    std::vector<Slot> m_slots;
    std::size_t m_mask = 0;
};
