#pragma once
// Writes standard ZIP archives (over minizip): create or replace an archive,
// add files one after the other, close. Entry names are stored with their
// bytes as given; data is deflated at level 8, or stored for names whose part
// from the last "." is an archive suffix (see ZipWriterStoresEntry).
// Every operation returns 1 on success and 0 on failure.
#include <string>

namespace platform::core {

// Opaque writer handle; null stands for an archive that could not be created.
struct ZipWriter;

// Creates the archive file at path (an existing file is replaced; a symbolic
// link is not followed) and returns its writer, or null.
ZipWriter* ZipWriterCreate(const std::string& archivePath);

// Reads sourcePath (not following a link) and appends one entry named
// entryName with its data, time and mode. A null writer, a source that cannot
// be read or a write error gives 0.
int ZipWriterAddFile(ZipWriter* writer, const std::string& entryName, const std::string& sourcePath);

// Writes the central directory (entries in the order added) and the end
// record, closes the file and releases the writer. A null writer gives 0.
int ZipWriterClose(ZipWriter* writer);

// True when the entry is stored rather than deflated: the part of the name
// from its last "." is ".Z", ".zip", ".zoo", ".arc", ".lzh", ".arj", ".gz" or
// ".tgz" in any letter case.
bool ZipWriterStoresEntry(const std::string& entryName);

}  // namespace platform::core
