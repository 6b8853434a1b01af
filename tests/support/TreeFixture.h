#pragma once
// Writes and reads small folder trees for tests: relative path ("/" between
// levels) to file content.
#include <map>
#include <string>

namespace testsupport {

using FileTree = std::map<std::string, std::string>;

// Writes every file of tree below root, creating the folders on the way;
// false on the first failure.
bool WriteTree(const std::string& root, const FileTree& tree);
// Reads every regular file below root (links are not followed); folders are
// not listed. Empty when root cannot be read.
FileTree ReadTree(const std::string& root);

}  // namespace testsupport
