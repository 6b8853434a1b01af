/*
 * Writes a path-to-content map into a folder and reads one back, so tests can compare trees as
 * maps.
 */
#include "support/TreeFixture.h"

#include "platform/core/ByteFile.h"
#include "platform/core/Paths.h"
#include "support/FileTree.h"

namespace testsupport {

bool WriteTree(const std::string& root, const FileTree& tree) {
    for (const auto& [rel, content] : tree) {
        const std::string path = platform::core::JoinPath(root, rel);
        const std::string parent = platform::core::ParentOf(path);
        // A path with no parent needs no folder; the first failure stops the write and leaves the
        // files already written in place.
        if (!parent.empty() && !platform::core::MakeDirectories(parent)) return false;
        if (!platform::core::WriteWholeFile(path, content)) return false;
    }
    return true;
}

FileTree ReadTree(const std::string& root) {
    FileTree files;
    for (auto& [rel, content] : ReadFileTree(root)) {
        // Names that end in '/' or '@' are dropped; every other name is kept with its content.
        if (rel.back() != '/' && rel.back() != '@') files.emplace(rel, std::move(content));
    }
    return files;
}

}  // namespace testsupport
