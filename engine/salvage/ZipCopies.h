#pragma once
// The entry files that one extraction has written, so that a later entry of
// the same path never replaces a better copy: an earlier copy that is
// complete stays, and between incomplete copies the longer one stays.
#include <cstdint>
#include <map>
#include <string>

#include "platform/core/FolderHandle.h"

class ZipCopies {
public:
    // What the extraction knows of a copy when its data has been written.
    struct Copy {
        std::uint32_t crc = 0;     // the CRC-32 that the entry's records give
        bool streamEnded = false;  // its data was there whole and was decoded to its end
        bool inStep = false;       // see Zip::EntryWrite::inStep
    };

    void Clear() { m_copies.clear(); }

    // True when the file `name` in folder is a copy that this extraction
    // wrote (id then tells which).
    bool Knows(const platform::core::FolderHandle& folder, const std::string& name,
               platform::core::FileId& id) const;
    // Records the file `name` in folder as a copy written with copy.
    void Record(const platform::core::FolderHandle& folder, const std::string& name, const Copy& copy);
    // True when the known copy id, the file `name` in folder, is complete:
    // its stream ended and its bytes have its CRC-32 (read back once, when
    // first asked: only paths that occur twice pay for it).
    bool Complete(const platform::core::FolderHandle& folder, const std::string& name,
                  const platform::core::FileId& id);
    // True when the known copy id was written in step.
    bool InStep(const platform::core::FileId& id) const {
        const auto it = m_copies.find(id);
        return it != m_copies.end() && it->second.copy.inStep;
    }
    // Decides between the known copy `name` (id) and a later copy of the
    // same path written as `candidate` in the same folder: the later one
    // replaces the earlier when it is complete or longer while the earlier
    // is not complete; otherwise it is removed. Returns true when it
    // replaced the earlier copy.
    bool Settle(const platform::core::FolderHandle& folder, const std::string& name,
                const platform::core::FileId& id, const std::string& candidate, const Copy& copy);

private:
    struct Known {
        Copy copy;
        int complete = -1;  // -1: not yet read back
    };
    // Whether the copy `name` is complete, and its length.
    static bool ReadBack(const platform::core::FolderHandle& folder, const std::string& name, const Copy& copy,
                         std::uint64_t& length);

    std::map<platform::core::FileId, Known> m_copies;
};
