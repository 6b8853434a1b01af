#pragma once
// The rule that turns a package entry name into the path of its file below
// the destination folder.
#include <string>
#include <vector>

// Splits the entry name (taken up to its first zero byte) at every "/" and
// "\" into parts. Refuses, returning false with parts empty, any name that
// could lead out of the destination or name no file: an empty name, an
// absolute name, an empty component (which also refuses folder entries such
// as "word/"), and "." or ".." components. makeFolders tells whether the
// name's folder levels are to be created: only when the name contains a "/"
// (a name split only at "\" is written into folders that already exist).
bool SplitEntryName(const std::string& rawName, std::vector<std::string>& parts, bool& makeFolders);
