#pragma once
// The private per-user folder the program keeps its own files in.
#include <string>

namespace app {

// The private per-user folder that holds the work folder, or "": the
// program's own folder in the user's cache folder (disk-backed, unlike
// $XDG_RUNTIME_DIR, which is kept in memory and meant for small files),
// else <TMPDIR or /tmp>/docx-recovery-<uid> when no cache folder is usable.
std::string PrivateBaseFolder();

}  // namespace app
