#pragma once
// Package part names are compared without regard to ASCII letter case, so a
// part stored as "Word/Document.xml" is the package's word/document.xml.
// These helpers find parts in an extracted package folder that way.
#include <string>

// The path of the part (relative name, "/" between folders) inside folder:
// each level takes the entry of exactly that name, or else the first entry
// (in name order) that differs from it only in ASCII letter case. Levels
// that do not exist are appended as written. exists tells whether every
// level was found.
std::string ResolvePartPath(const std::string& folder, const std::string& part, bool& exists);
// The path of an existing part, or "" when the folder has none of that name.
std::string FindPartPath(const std::string& folder, const std::string& part);

// The package's main document part (word/document.xml in any letter case);
// the path it would have when the package has none.
std::string DocumentPartPath(const std::string& packageFolder);

// A part that may replace another: a non-empty regular file, and for an XML
// part (".xml" or ".rels") a well-formed document.
bool IsWholePart(const std::string& path);
