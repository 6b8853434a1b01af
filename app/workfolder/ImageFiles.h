#pragma once
// The image walk over an extracted package folder: finds its image files,
// for the thumbnails (collection) and for the save (flat copy).
#include <functional>
#include <string>

namespace app {

// Acts on one image file: its full path and its name.
using ImageAction = std::function<void(const std::string& path, const std::string& name)>;

// Calls action for every file with an image extension (jpg, bmp, png, gif,
// emf, jpeg, wmf in any letter case) below folder: depth first in sorted
// order; links are neither walked nor taken. A folder that cannot be listed
// (a missing one included) has nothing to walk. An error ends only the
// folder it arose in; 0 when that was folder itself, else 1.
int WalkImageFiles(const std::string& folder, const ImageAction& action);

// True when an image file lies anywhere below folder (links not followed).
bool HoldsImageFiles(const std::string& folder);

}  // namespace app
