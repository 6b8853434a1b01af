#pragma once
// Replacing a path by another and deleting a path for good, file or folder
// tree alike; symbolic links are removed, never followed.
#include <string>

namespace platform::core {

// Moves source to target's path, replacing whatever is at target (a file or a
// folder tree). The old target is first moved aside and deleted only once the
// source is in place; when the move fails the old target is put back. Does
// nothing when source does not exist. Returns 1 when the source was moved.
int ReplacePath(const std::string& source, const std::string& target);

// Deletes the file or the whole folder tree at path for good (symbolic links
// are removed, never followed). Returns 1 when it is gone, 0 when nothing
// existed there or something could not be deleted.
int DeleteFolderTree(const std::string& path);

}  // namespace platform::core
