#pragma once
// The private per-user folders the program keeps its own files in.
#include <string>

namespace app {

// The private per-user folder that holds the work folder, or "": the
// program's own folder in the user's cache folder (disk-backed, unlike
// $XDG_RUNTIME_DIR, which is kept in memory and meant for small files),
// else <TMPDIR or /tmp>/docx-recovery-<uid> when no cache folder is usable.
std::string PrivateBaseFolder();

// A folder (followed if it is a link) of this user that no one else may
// write into.
bool IsOwnFolder(const std::string& path);

}  // namespace app
