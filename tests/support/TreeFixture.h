#pragma once
// Small folder trees for tests: relative path ("/" between levels) to file
// content.
#include <map>
#include <string>

namespace testsupport {

using FileTree = std::map<std::string, std::string>;

// Writes every file of tree below root, creating the folders on the way;
// false on the first failure.
bool WriteTree(const std::string& root, const FileTree& tree);
// The regular files below root (folders and links left out); empty when root
// cannot be read.
FileTree ReadTree(const std::string& root);

}  // namespace testsupport
