#pragma once
// The closing notice of the multiple-files save.
#include <string>
#include <vector>

namespace app::save {

// At most this many paths that could not be recovered are listed; the rest
// are counted, so that the notice stays within the screen.
inline constexpr std::size_t kListedPathsMax = 20;
// A longer path is listed shortened in its middle ("...") to this many
// bytes, keeping its start and its end with the file name, so that a path
// of any length takes a line or two of the notice.
inline constexpr std::size_t kListedPathLengthMax = 100;

// The headline (the success text, or the failure text when no file at all
// was recovered), then, when some files could not be recovered, the first
// kListedPathsMax of their paths, one a line, and how many more there are.
std::string MultipleFilesNotice(int recoveredCount, const std::vector<std::string>& notRecovered);

// The status text the page keeps after the multiple-files save.
const char* MultipleFilesStatus(int recoveredCount);

}  // namespace app::save
