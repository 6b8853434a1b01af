#pragma once
// Reads a folder tree for comparisons in tests.
#include <map>
#include <string>

namespace testsupport {

// Every file below folder as relative path ("/"-separated) -> content, and
// every folder as "path/" -> "" (symbolic links as "path@" -> "").
std::map<std::string, std::string> ReadFileTree(const std::string& folder);

}  // namespace testsupport
