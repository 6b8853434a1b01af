#pragma once
// The folder that a preview or a save extracts the damaged package into.
#include <string>

namespace app {

// Creates and returns <workFolder>/Input/<fileName>/: a folder of its own
// for the packages, so that no input's name (such as "Sample.docx") can meet
// the work folder's own files and folders. A name that is no folder of its
// own ("." or "..") is replaced by "_".
std::string MakePackageFolder(const std::string& workFolder, const std::string& fileName);

}  // namespace app
