/*
 * Packs a folder tree into a zip archive. PackFolder lists the top folder, creates the writer and
 * hands the entries to PackEntries. PackEntries adds each file under its slash-joined relative
 * name and recurses into each subfolder through PackSubFolder. A failing entry does not stop the
 * walk; it only turns the result to 0, so everything else is still packed. The writer is closed
 * even after failed entries, and a failed close also gives 0.
 */
#include "engine/FolderPacking.h"

#include <vector>

#include "platform/core/Paths.h"

using platform::core::DirEntry;
using platform::core::EntryType;

namespace {

// Adds the listed entries of one folder; prefix is "" for the top folder.
int PackEntries(platform::core::ZipWriter* writer, const std::string& prefix, const std::string& folder,
                const std::vector<DirEntry>& entries) {
    int ok = 1;
    for (const DirEntry& entry : entries) {
        const std::string name = prefix.empty() ? entry.name : prefix + "/" + entry.name;
        const std::string path = platform::core::JoinPath(folder, entry.name);
        if (entry.type == EntryType::Directory) {
            // A subfolder's entries are named under its own name, e.g. "word" gives "word/_rels",
            // so the archive mirrors the tree.
            if (!PackSubFolder(writer, name, path)) ok = 0;
        } else if (entry.type == EntryType::File) {
            if (!platform::core::ZipWriterAddFile(writer, name, path)) ok = 0;
        }
        // Symbolic links and special files are not packed.
    }
    return ok;
}

}  // namespace

int PackSubFolder(platform::core::ZipWriter* writer, const std::string& relativeName,
                  const std::string& fullPath) {
    std::vector<DirEntry> entries;
    if (!platform::core::ListDirectory(fullPath, entries)) return 0;
    return PackEntries(writer, relativeName, fullPath, entries);
}

int PackFolder(const std::string& archivePath, const std::string& sourceFolder) {
    std::vector<DirEntry> entries;
    if (!platform::core::ListDirectory(sourceFolder, entries)) return 0;
    platform::core::ZipWriter* writer = platform::core::ZipWriterCreate(archivePath);
    if (!writer) return 0;
    int ok = PackEntries(writer, "", sourceFolder, entries);
    if (!platform::core::ZipWriterClose(writer)) ok = 0;
    return ok;
}
