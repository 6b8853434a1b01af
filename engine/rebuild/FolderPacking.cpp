#include "engine/rebuild/FolderPacking.h"

#include <vector>

#include "platform/core/FolderWalk.h"
#include "platform/core/Paths.h"

namespace core = platform::core;

namespace {

// Adds the regular files below folder, listed as entries, under names that
// start with prefix + "/" (prefix "" for the top folder). 1 when every
// folder below could be listed and every file was added, else 0.
int PackTree(core::ZipWriter* writer, const std::string& prefix, const std::string& folder,
             const std::vector<core::DirEntry>& entries) {
    int ok = 1;
    const bool listed = core::WalkListedFolder(folder, entries, [&](const core::WalkEntry& entry) {
        // Symbolic links and special files are not packed.
        if (entry.type != core::EntryType::File) return core::WalkStep::Continue;
        const std::string name = prefix.empty() ? entry.relative : prefix + "/" + entry.relative;
        if (!core::ZipWriterAddFile(writer, name, entry.path)) ok = 0;
        return core::WalkStep::Continue;
    });
    return listed ? ok : 0;
}

}  // namespace

int PackSubFolder(core::ZipWriter* writer, const std::string& relativeName, const std::string& fullPath) {
    std::vector<core::DirEntry> entries;
    if (!core::ListDirectory(fullPath, entries)) return 0;
    return PackTree(writer, relativeName, fullPath, entries);
}

int PackFolder(const std::string& archivePath, const std::string& sourceFolder) {
    // Listed before the archive is made: a folder that cannot be listed
    // gives no archive.
    std::vector<core::DirEntry> entries;
    if (!core::ListDirectory(sourceFolder, entries)) return 0;
    core::ZipWriter* writer = core::ZipWriterCreate(archivePath);
    if (!writer) return 0;
    int ok = PackTree(writer, "", sourceFolder, entries);
    if (!core::ZipWriterClose(writer)) ok = 0;
    return ok;
}
