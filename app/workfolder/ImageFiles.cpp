#include "app/workfolder/ImageFiles.h"

#include <string_view>

#include "platform/core/AsciiCase.h"
#include "platform/core/FolderWalk.h"

namespace core = platform::core;

namespace app {
namespace {

// Extensions of the image kinds, compared without regard to letter case.
constexpr std::string_view kImageExtensions[] = {"jpg", "bmp", "png", "gif", "emf", "jpeg", "wmf"};

// The extension is the text after the last dot; a name without a dot has none.
bool IsImageFileName(const std::string& name) {
    std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    std::string_view extension = std::string_view(name).substr(dot + 1);
    for (std::string_view image : kImageExtensions)
        if (core::EqualsNoCase(extension, image)) return true;
    return false;
}

}  // namespace

int WalkImageFiles(const std::string& folder, const ImageAction& action) {
    int result = 1;
    try {
        core::WalkFolderTree(
            folder,
            [&action](const core::WalkEntry& entry) {
                if (entry.type == core::EntryType::File && IsImageFileName(entry.name)) action(entry.path, entry.name);
                return core::WalkStep::Continue;
            },
            // No caller looks at a sub-folder's walk: only an error in
            // folder itself breaks the walk.
            [&result](const std::string& relative) {
                if (relative.empty()) result = 0;
            });
    } catch (...) {
        return 0;
    }
    return result;
}

bool HoldsImageFiles(const std::string& folder) {
    bool found = false;
    WalkImageFiles(folder, [&found](const std::string&, const std::string&) { found = true; });
    return found;
}

}  // namespace app
