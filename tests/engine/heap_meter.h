#pragma once
// The heap that the engine tests' program holds, counted by its own
// operator new and delete, with the highest mark since the last reset.
#include <cstddef>

namespace heapmeter {

// Bytes held now.
std::size_t HeldBytes();
// Starts a new high-water mark at what is held now.
void ResetPeak();
// The highest held since the last reset.
std::size_t PeakBytes();
// From now on an allocation of exactly size bytes fails, as when memory runs
// out (operator new throws, its nothrow form gives null); 0: none fails.
void FailAllocationsOf(std::size_t size);

}  // namespace heapmeter
