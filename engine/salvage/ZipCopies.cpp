/*
 * Tracks, by file identity, each entry copy an extraction wrote, and decides whether a later copy
 * of the same path replaces it. Record stores a copy with its completeness unknown. Complete reads
 * the copy back once and caches the answer. Settle weighs a newly written candidate against the
 * known copy, then either renames the candidate over the name or removes it, and records the
 * survivor under its new identity. Callers get the id from Knows before they call Complete or
 * Settle.
 */
#include "engine/salvage/ZipCopies.h"

#include "engine/salvage/ZipCrc.h"

using platform::core::ByteFile;
using platform::core::FileId;
using platform::core::FolderHandle;

bool ZipCopies::Knows(const FolderHandle& folder, const std::string& name, FileId& id) const {
    return folder.FileIdentity(name, id) && m_copies.count(id) != 0;
}

void ZipCopies::Record(const FolderHandle& folder, const std::string& name, const Copy& copy) {
    FileId id;
    // If the identity cannot be read, the copy is never recorded, and Knows later returns false
    // for it.
    if (folder.FileIdentity(name, id)) m_copies[id] = Known{copy, -1};
}

bool ZipCopies::ReadBack(const FolderHandle& folder, const std::string& name, const Copy& copy,
                         std::uint64_t& length) {
    length = 0;
    ByteFile file;
    if (!folder.OpenFile(name, file)) return false;
    if (!copy.streamEnded) {
        // Cut short whatever its bytes: only its length is needed.
        const std::int64_t size = file.Size();
        // A failed Size (negative) counts as length 0.
        length = size > 0 ? static_cast<std::uint64_t>(size) : 0;
        return false;
    }
    std::uint32_t crc = 0;
    // If the read stops early, length stays 0, so an unreadable later copy never wins on length.
    return FileCrc32(file, crc, length) && crc == copy.crc;
}

bool ZipCopies::Complete(const FolderHandle& folder, const std::string& name, const FileId& id) {
    auto it = m_copies.find(id);
    if (it == m_copies.end()) return false;
    // -1 means not yet read back; the 1 or 0 stored here answers every later call.
    if (it->second.complete < 0) {
        std::uint64_t length = 0;
        it->second.complete = ReadBack(folder, name, it->second.copy, length) ? 1 : 0;
    }
    return it->second.complete == 1;
}

bool ZipCopies::Settle(const FolderHandle& folder, const std::string& name, const FileId& id,
                       const std::string& candidate, const Copy& copy) {
    std::uint64_t laterLength = 0;
    const bool laterComplete = ReadBack(folder, candidate, copy, laterLength);
    bool replace = laterComplete;
    // The earlier copy is read back only when the later one is not complete.
    if (!replace && !Complete(folder, name, id)) {
        ByteFile earlier;
        const std::int64_t earlierLength = folder.OpenFile(name, earlier) ? earlier.Size() : -1;
        // For example, an earlier copy of 1000 bytes stays against a later one of 900. An earlier
        // copy that cannot be opened always loses.
        replace = earlierLength < 0 || laterLength > static_cast<std::uint64_t>(earlierLength);
    }
    // A failed rename also removes the candidate and keeps the earlier copy.
    if (!replace || !folder.RenameFile(candidate, name)) {
        folder.RemoveFile(candidate);
        return false;
    }
    // After the rename the name has the candidate's identity, so the old key goes and the record
    // is keyed by the identity read now, with completeness already known from ReadBack.
    m_copies.erase(id);
    FileId now;
    if (folder.FileIdentity(name, now)) m_copies[now] = Known{copy, laterComplete ? 1 : 0};
    return true;
}
