#pragma once
// A strict reader of small, well-formed ZIP archives for tests: the end record,
// every central directory entry and the local header it points to, and each
// entry's data (inflated and checked against its CRC). No ZIP64.
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct ZipHeaderFields {
    std::uint16_t versionNeeded = 0;
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint16_t time = 0;
    std::uint16_t date = 0;
    std::uint32_t crc = 0;
    std::uint32_t compressedSize = 0;
    std::uint32_t uncompressedSize = 0;
    std::uint16_t extraLength = 0;
    std::string name;
};

struct ZipEntryInfo {
    ZipHeaderFields central;
    ZipHeaderFields local;
    std::uint16_t versionMadeBy = 0;
    std::uint32_t externalAttributes = 0;
    std::uint32_t localHeaderOffset = 0;
    std::uint64_t dataOffset = 0;  // first byte of the entry's data
};

struct ZipListing {
    std::vector<ZipEntryInfo> entries;
    std::uint32_t centralOffset = 0;
    std::uint32_t centralSize = 0;
    std::string bytes;  // the whole archive
};

// Parses archive bytes; false with a reason in error when anything is off.
bool ReadZipListing(const std::string& archiveBytes, ZipListing& out, std::string& error);
// Reads the file at path and parses it.
bool ReadZipListingFile(const std::string& path, ZipListing& out, std::string& error);
// The entry's data, inflated when deflated; false when it does not decode or
// its CRC or size does not match.
bool ZipEntryData(const ZipListing& listing, const ZipEntryInfo& entry, std::string& out);
// Names of the entries in central directory order.
std::vector<std::string> ZipEntryNames(const ZipListing& listing);

}  // namespace testsupport
