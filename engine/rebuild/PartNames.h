#pragma once
// The main document part of an extracted package, and whether a part is
// whole enough to replace another.
#include <string>

// The package's main document part (word/document.xml in any letter case,
// found as PartTree finds parts);
// the path it would have when the package has none.
std::string DocumentPartPath(const std::string& packageFolder);

// A part that may replace another: a non-empty regular file, and for an XML
// part (".xml" or ".rels") a well-formed document.
bool IsWholePart(const std::string& path);
