#pragma once
// Path and folder helpers. Paths use "/"; listings are sorted by name;
// nothing here follows a symbolic link unless its name says so.
#include <string>
#include <vector>

namespace platform::core {

// "a/b" + "c" -> "a/b/c" (one separator between).
std::string JoinPath(const std::string& folder, const std::string& name);
std::string WithTrailingSlash(const std::string& path);
std::string WithoutTrailingSlash(const std::string& path);
// Text after the last "/" (the whole path when there is none).
std::string FileNameOf(const std::string& path);
// Text before the last "/" ("" when there is none, "/" for "/x").
std::string ParentOf(const std::string& path);
// Absolute form of path against the current folder (no link resolution).
std::string MakeAbsolute(const std::string& path);

enum class EntryType { Missing, File, Directory, Symlink, Other };
// Type of the path itself (lstat: a link is reported as a link).
EntryType TypeOf(const std::string& path);
// Type of what path names through links (stat: never Symlink; Missing also
// for a link whose target has gone).
EntryType TypeOfFollowing(const std::string& path);
bool PathExists(const std::string& path);        // anything, links included
// Anything that path names through links (access(2) with F_OK).
bool PathExistsFollowing(const std::string& path);
bool IsDirectory(const std::string& path);       // a real folder, not a link
bool IsDirectoryFollowing(const std::string& path);  // a folder, through links
bool IsRegularFile(const std::string& path);     // a real file, not a link
// A regular file, through links (not a folder, FIFO, socket or device).
bool IsRegularFileFollowing(const std::string& path);

struct DirEntry {
    std::string name;
    EntryType type;
};
// Entries of folder ("." and ".." left out), sorted by name (bytewise).
// False when the folder cannot be read.
bool ListDirectory(const std::string& folder, std::vector<DirEntry>& out);

enum class NewFolder {
    Made,       // a new folder was made
    NameTaken,  // something has that name already (a link included)
    Failed,     // anything else: a missing parent, no permission, ...
};
// Creates one new folder level (mode 0777 before umask, or the given mode).
NewFolder MakeNewDirectory(const std::string& path, unsigned mode = 0777);
// Creates one folder level (mode 0777 before umask, or the given mode);
// true when it exists as a real folder afterwards.
bool MakeDirectory(const std::string& path, unsigned mode = 0777);
// Creates every missing level of path (no level may be a link).
bool MakeDirectories(const std::string& path);
// Removes path and everything below it without following links (a link is
// removed, not its target). True when nothing is left.
bool RemoveTree(const std::string& path);
// Removes what is inside folder, keeping folder itself.
bool RemoveContents(const std::string& folder);
bool RemoveFile(const std::string& path);
// Removes the empty folder at path (rmdir(2)); false on failure.
bool RemoveEmptyDirectory(const std::string& path);
// rename(2); false on failure.
bool RenamePath(const std::string& from, const std::string& to);

}  // namespace platform::core
