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

}  // namespace heapmeter
