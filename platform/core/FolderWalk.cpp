/*
 * Runs one depth-first walk through a TreeWalk that lives for a single call and keeps two flags
 * shared by every level: whether every folder could be listed, and whether the visit asked to
 * stop. Folder lists a path and hands its entries to Entries, which calls the visit and recurses
 * through Folder for real folders. Guarded wraps each folder, so that with an error callback an
 * exception ends only that folder.
 */
#include "platform/core/FolderWalk.h"

namespace platform::core {
namespace {

class TreeWalk {
public:
    TreeWalk(const WalkVisit& visit, const WalkError& onError) : m_visit(visit), m_onError(onError) {}

    bool Folder(const std::string& path, const std::string& relative) {
        Guarded(relative, [&] {
            std::vector<DirEntry> entries;
            if (!ListDirectory(path, entries)) {
                m_allListed = false;
                return;
            }
            Entries(path, relative, entries);
        });
        return m_allListed;
    }

    bool Listed(const std::string& path, const std::vector<DirEntry>& entries) {
        Guarded("", [&] { Entries(path, "", entries); });
        return m_allListed;
    }

private:
    template <class Body>
    void Guarded(const std::string& relative, const Body& body) {
        try {
            body();
        } catch (...) {
            // With no callback, the exception is rethrown through every enclosing level and leaves
            // the walk.
            if (!m_onError) throw;
            m_onError(relative);
        }
    }

    void Entries(const std::string& path, const std::string& relative, const std::vector<DirEntry>& entries) {
        for (const DirEntry& listed : entries) {
            WalkEntry entry{JoinPath(path, listed.name), relative.empty() ? listed.name : relative + "/" + listed.name,
                            listed.name, listed.type};
            const WalkStep step = m_visit(entry);
            // Stop is latched in m_stopped, so the checks here and in each enclosing Entries loop
            // unwind the recursion without visiting more.
            if (step == WalkStep::Stop) m_stopped = true;
            if (m_stopped) return;
            if (step == WalkStep::Continue && entry.type == EntryType::Directory) Folder(entry.path, entry.relative);
            if (m_stopped) return;
        }
    }

    const WalkVisit& m_visit;
    const WalkError& m_onError;
    bool m_allListed = true;
    bool m_stopped = false;
};

}  // namespace

bool WalkFolderTree(const std::string& folder, const WalkVisit& visit, const WalkError& onError) {
    return TreeWalk(visit, onError).Folder(folder, "");
}

bool WalkListedFolder(const std::string& folder, const std::vector<DirEntry>& entries, const WalkVisit& visit,
                      const WalkError& onError) {
    return TreeWalk(visit, onError).Listed(folder, entries);
}

}  // namespace platform::core
