/*
 * Creates the packages folder with mode 0700, then the input's own folder inside it, and returns
 * that folder's path ending in a slash.
 */
#include "app/workfolder/PackageFolder.h"

#include "app/workfolder/WorkFolderNames.h"
#include "platform/core/Paths.h"

namespace core = platform::core;

namespace app {

std::string MakePackageFolder(const std::string& workFolder, const std::string& fileName) {
    const std::string packages = core::JoinPath(workFolder, kPackagesFolderName);
    core::MakeDirectory(packages, 0700);  // an existing folder is fine
    // Left as they are, ".." would name the work folder itself and "." the packages folder.
    const std::string name = fileName == "." || fileName == ".." ? "_" : fileName;
    const std::string folder = core::WithTrailingSlash(core::JoinPath(packages, name));
    core::MakeDirectory(folder);
    return folder;
}

}  // namespace app
