#include "support/TreeFixture.h"

#include <vector>

#include "platform/core/ByteFile.h"
#include "platform/core/Paths.h"

namespace testsupport {

namespace {

void ReadInto(const std::string& folder, const std::string& prefix, FileTree& out) {
    std::vector<platform::core::DirEntry> entries;
    if (!platform::core::ListDirectory(folder, entries)) return;
    for (const auto& entry : entries) {
        const std::string rel = prefix.empty() ? entry.name : prefix + "/" + entry.name;
        const std::string path = platform::core::JoinPath(folder, entry.name);
        if (entry.type == platform::core::EntryType::Directory) {
            ReadInto(path, rel, out);
        } else if (entry.type == platform::core::EntryType::File) {
            std::string content;
            platform::core::ReadWholeFile(path, content);
            out[rel] = content;
        }
    }
}

}  // namespace

bool WriteTree(const std::string& root, const FileTree& tree) {
    for (const auto& [rel, content] : tree) {
        const std::string path = platform::core::JoinPath(root, rel);
        const std::string parent = platform::core::ParentOf(path);
        if (!parent.empty() && !platform::core::MakeDirectories(parent)) return false;
        if (!platform::core::WriteWholeFile(path, content)) return false;
    }
    return true;
}

FileTree ReadTree(const std::string& root) {
    FileTree out;
    ReadInto(root, "", out);
    return out;
}

}  // namespace testsupport
