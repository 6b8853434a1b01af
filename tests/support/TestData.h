#pragma once
// Deterministic contents for test and benchmark fixtures.
#include <cstddef>
#include <cstdint>
#include <string>

namespace testsupport {

// Document-like markup of exactly size bytes (compresses well, not trivially).
std::string MarkupText(std::size_t size, std::uint32_t seed = 1);
// Bytes that deflate cannot shrink, free of the byte 0x50 ("P") so that no
// ZIP signature can occur in them by chance.
std::string NoiseBytes(std::size_t size, std::uint32_t seed = 1);
// The path of a committed file in tests/fixtures.
std::string FixturePath(const std::string& name);

}  // namespace testsupport
