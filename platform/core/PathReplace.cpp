#include "platform/core/PathReplace.h"

#include "platform/core/Paths.h"

namespace platform::core {
namespace {

// A free name for the old target while its replacement moves in: in the
// source's folder, so that a leftover never lands beside the target (in a
// package being rebuilt, for one).
std::string AsideName(const std::string& source, const std::string& target) {
    const std::string base = JoinPath(ParentOf(source), "." + FileNameOf(target) + ".old");
    std::string name = base;
    for (int n = 1; PathExists(name); ++n) name = base + std::to_string(n);
    return name;
}

}  // namespace

int DeleteFolderTree(const std::string& path) {
    if (!PathExists(WithoutTrailingSlash(path))) return 0;
    return RemoveTree(path) ? 1 : 0;
}

int ReplacePath(const std::string& source, const std::string& target) {
    if (!PathExists(source)) return 0;
    std::string aside;
    if (PathExists(target)) {
        aside = AsideName(source, target);
        if (!RenamePath(target, aside)) return 0;
    }
    if (!RenamePath(source, target)) {
        if (!aside.empty()) RenamePath(aside, target);
        return 0;
    }
    if (!aside.empty()) DeleteFolderTree(aside);
    return 1;
}

}  // namespace platform::core
