#pragma once
// One walk over a folder tree: depth first in pre-order (a folder's whole
// tree before the entry after it), each folder's entries in name order.
// Symbolic links and special files are met as entries but never followed.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Paths.h"

namespace platform::core {

// One entry that the walk meets.
struct WalkEntry {
    std::string path;      // the walked folder's path joined with relative
    std::string relative;  // below the walked folder, "/" between levels
    std::string name;      // the last component
    EntryType type;        // as listed: a link is a Symlink
};

enum class WalkStep {
    Continue,  // go on; into the entry first when it is a real folder
    Skip,      // go on with the next entry, without walking into this one
    Stop,      // end the whole walk at once
};

// Called for every entry, a folder before what it holds.
using WalkVisit = std::function<WalkStep(const WalkEntry&)>;
// Optional. Without it an exception raised in the walk (by a listing or by
// the visit) leaves the walk. With it the exception ends only the folder it
// was raised in: this is told that folder's relative name ("" for the walked
// folder) and the walk goes on after that folder.
using WalkError = std::function<void(const std::string& relative)>;

// Walks the tree below folder (a link naming folder itself is followed, as
// ListDirectory does). True when every folder met could be listed; a folder
// that cannot be listed (the walked one included) adds no entries, makes the
// result false, and the walk goes on past it.
bool WalkFolderTree(const std::string& folder, const WalkVisit& visit, const WalkError& onError = {});
// The same walk, given the listing of folder already made.
bool WalkListedFolder(const std::string& folder, const std::vector<DirEntry>& entries, const WalkVisit& visit,
                      const WalkError& onError = {});

}  // namespace platform::core
