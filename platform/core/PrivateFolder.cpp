/*
 * Each check stats the path once and requires a folder owned by the effective user with neither
 * group nor world write bit. The lstat forms refuse links, while the stat forms follow them.
 */
#include "platform/core/PrivateFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/Paths.h"

namespace platform::core {
namespace {

bool IsUnsharedFolderOfUser(const struct stat& st) {
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace

bool IsPrivateFolder(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && IsUnsharedFolderOfUser(st);
}

bool IsOwnFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && IsUnsharedFolderOfUser(st);
}

bool MakePrivateFolder(const std::string& path) {
    // NameTaken still reaches the check, so an existing folder that passes it is accepted.
    return MakeNewDirectory(path, 0700) != NewFolder::Failed && IsPrivateFolder(path);
}

bool MakeOwnFolder(const std::string& path) {
    return MakeNewDirectory(path, 0700) != NewFolder::Failed && IsOwnFolder(path);
}

unsigned long CurrentUserId() { return static_cast<unsigned long>(::geteuid()); }

}  // namespace platform::core
