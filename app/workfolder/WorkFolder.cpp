// The work folder: its private per-user place, its creation and its deletion.
#include <cerrno>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "app/application/CVeskaroApp.h"
#include "app/workfolder/PrivateFolder.h"
#include "app/workfolder/WorkFolderNames.h"
#include "platform/core/Paths.h"

using namespace platform;

namespace {

// A real folder (not a link) of this user that no one else may write into.
bool IsPrivateFolder(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Creates path with mode 0700 when it is missing; true when it is then a
// private folder (an existing link or someone else's folder is refused).
bool MakePrivateFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    return IsPrivateFolder(path);
}

bool IsAbsolute(const char* path) { return path && path[0] == '/'; }

// The user's cache folder (followed if it is a link, as users may move it
// elsewhere): a folder of this user that no one else may write into,
// created 0700 when missing as the XDG base-directory rules ask.
bool IsUsableCacheRoot(const std::string& path) {
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    return app::IsOwnFolder(path);
}

// $XDG_CACHE_HOME when it is absolute, else $HOME/.cache; "" without either.
std::string CacheRoot() {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (IsAbsolute(cache)) return core::WithoutTrailingSlash(cache);
    const char* home = std::getenv("HOME");
    if (IsAbsolute(home)) return core::JoinPath(core::WithoutTrailingSlash(home), ".cache");
    return {};
}

}  // namespace

namespace app {

bool IsOwnFolder(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::string PrivateBaseFolder() {
    const std::string cacheRoot = CacheRoot();
    if (!cacheRoot.empty() && IsUsableCacheRoot(cacheRoot)) {
        std::string base = core::JoinPath(cacheRoot, app::kProgramCacheFolderName);
        if (MakePrivateFolder(base)) return base;
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string root = IsAbsolute(tmp) ? core::WithoutTrailingSlash(tmp) : std::string("/tmp");
    std::string base = core::JoinPath(root, "docx-recovery-" + std::to_string(::geteuid()));
    return MakePrivateFolder(base) ? base : std::string();
}

}  // namespace app

std::string CVeskaroApp::GetTempWorkFolder() {
    std::string base = app::PrivateBaseFolder();
    if (base.empty()) return {};
    std::string folder = core::JoinPath(base, app::kWorkFolderName);
    if (!MakePrivateFolder(folder)) return {};
    return core::WithTrailingSlash(folder);
}

void CVeskaroApp::DeleteFolderContents(const std::string& folder) {
    if (folder.empty()) return;
    core::RemoveContents(folder);
}

void CVeskaroApp::DeleteTempFolder() {
    std::string folder = GetTempWorkFolder();
    if (folder.empty()) return;
    DeleteFolderContents(folder);
    ::rmdir(core::WithoutTrailingSlash(folder).c_str());
}
