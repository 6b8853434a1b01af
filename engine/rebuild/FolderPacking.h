#pragma once
// Packs a folder tree into a new ZIP archive: every regular file below the
// folder becomes one entry named by its path relative to the folder ("/"
// between levels); folders get no entries of their own. The walk is depth
// first in pre-order, each folder listed sorted by name; symbolic links and
// other special files are left out.
#include <string>

#include "platform/core/ZipWriter.h"

// Creates (or replaces) the archive at archivePath from the files below
// sourceFolder. Returns 1 when every file was added and the archive was
// closed; 0 when the folder cannot be listed (no archive is made), the
// archive cannot be created, or a listing, an add or the close failed.
int PackFolder(const std::string& archivePath, const std::string& sourceFolder);

// Adds the files below fullPath under names that start with relativeName + "/".
// Returns 1 when the sub-tree was listed and added whole, else 0 (the walk
// still goes on with what it can add).
int PackSubFolder(platform::core::ZipWriter* writer, const std::string& relativeName,
                  const std::string& fullPath);
