#pragma once
// What the image walk tells besides the collection and the copy.
#include <string>

namespace app {

// True when an image file lies anywhere below folder (links not followed).
bool HoldsImageFiles(const std::string& folder);

}  // namespace app
