#pragma once
// Folders that belong to this user alone: owned by the process's effective
// user and writable by no one else (no group or world write permission).
#include <string>

namespace platform::core {

// A real folder (not a link) of this user that no one else may write into.
bool IsPrivateFolder(const std::string& path);
// The same, through links: what path names may lie elsewhere.
bool IsOwnFolder(const std::string& path);
// Creates path with mode 0700 when it is missing; true when it is then a
// private folder (an existing link or someone else's folder is refused).
bool MakePrivateFolder(const std::string& path);
// Creates path with mode 0700 when it is missing; true when it is then an
// own folder (followed if it is a link).
bool MakeOwnFolder(const std::string& path);

// The effective user id of this process.
unsigned long CurrentUserId();

}  // namespace platform::core
