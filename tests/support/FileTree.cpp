/*
 * Reads a folder tree into one sorted map so that tests can compare trees with a single equality
 * check. Walk recurses with a path relative to the root: files map to their whole content, folders
 * to an empty value under "path/", and any other entry to an empty value under "path@".
 */
#include "support/FileTree.h"

#include <vector>

#include "platform/core/ByteFile.h"
#include "platform/core/Paths.h"

namespace testsupport {

namespace {

void Walk(const std::string& root, const std::string& relative, std::map<std::string, std::string>& out) {
    std::vector<platform::core::DirEntry> entries;
    // The empty relative path stands for the root itself, so no leading separator is joined on.
    platform::core::ListDirectory(relative.empty() ? root : platform::core::JoinPath(root, relative), entries);
    for (const auto& entry : entries) {
        const std::string path = relative.empty() ? entry.name : relative + "/" + entry.name;
        switch (entry.type) {
            case platform::core::EntryType::Directory:
                // Folders are recorded before their contents, so an empty folder still shows up in
                // the comparison.
                out[path + "/"] = "";
                Walk(root, path, out);
                break;
            case platform::core::EntryType::File:
                // The content is read straight into the map slot, which is created even when the
                // read fails.
                platform::core::ReadWholeFile(platform::core::JoinPath(root, path), out[path]);
                break;
            default:
                out[path + "@"] = "";
                break;
        }
    }
}

}  // namespace

std::map<std::string, std::string> ReadFileTree(const std::string& folder) {
    std::map<std::string, std::string> out;
    Walk(folder, "", out);
    return out;
}

}  // namespace testsupport
