#include "app/workfolder/PrivateBaseFolder.h"

#include <cstdlib>

#include "app/workfolder/WorkFolderNames.h"
#include "platform/core/Paths.h"
#include "platform/core/PrivateFolder.h"

namespace core = platform::core;

namespace app {
namespace {

bool IsAbsolute(const char* path) { return path && path[0] == '/'; }

// $XDG_CACHE_HOME when it is absolute, else $HOME/.cache; "" without either.
std::string CacheRoot() {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (IsAbsolute(cache)) return core::WithoutTrailingSlash(cache);
    const char* home = std::getenv("HOME");
    if (IsAbsolute(home)) return core::JoinPath(core::WithoutTrailingSlash(home), ".cache");
    return {};
}

}  // namespace

std::string PrivateBaseFolder() {
    // The user's cache folder may be a link (users move it elsewhere); it is
    // created 0700 when missing, as the XDG base-directory rules ask.
    const std::string cacheRoot = CacheRoot();
    if (!cacheRoot.empty() && core::MakeOwnFolder(cacheRoot)) {
        std::string base = core::JoinPath(cacheRoot, kProgramCacheFolderName);
        if (core::MakePrivateFolder(base)) return base;
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string root = IsAbsolute(tmp) ? core::WithoutTrailingSlash(tmp) : std::string("/tmp");
    std::string base = core::JoinPath(root, "docx-recovery-" + std::to_string(core::CurrentUserId()));
    return core::MakePrivateFolder(base) ? base : std::string();
}

}  // namespace app
