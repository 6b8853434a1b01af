#pragma once
// Bytes that several workers may take, together, from what a memory budget
// has left; a worker that cannot have more gives up its own task only.
#include <atomic>
#include <cstddef>

class MemoryAllowance {
public:
    explicit MemoryAllowance(std::size_t bytes) : m_left(bytes) {}
    MemoryAllowance(const MemoryAllowance&) = delete;
    MemoryAllowance& operator=(const MemoryAllowance&) = delete;

    // False, taking nothing, when fewer bytes are left.
    bool Take(std::size_t bytes) {
        std::size_t left = m_left.load();
        do {
            if (left < bytes) return false;
        } while (!m_left.compare_exchange_weak(left, left - bytes));
        return true;
    }
    void GiveBack(std::size_t bytes) { m_left.fetch_add(bytes); }

private:
    std::atomic<std::size_t> m_left;
};
