/*
 * Pure string helpers split and join "/" paths without touching the disk, and the rest wraps POSIX
 * calls. Type queries use lstat or stat, listings read a duplicated descriptor and sort by name,
 * and folder creation goes one level at a time. Tree removal works through descriptors opened with
 * O_NOFOLLOW, using openat and unlinkat relative to the parent, so a link met inside the tree is
 * deleted as an entry and never descended into.
 */
#include "platform/core/Paths.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::core {

// An empty folder yields name unchanged, and leading slashes of name are dropped: ("a/b", "c")
// gives "a/b/c", and ("/", "/x") gives "/x".
std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    std::string out = WithTrailingSlash(folder);
    std::size_t skip = 0;
    while (skip < name.size() && name[skip] == '/') ++skip;
    out.append(name, skip, std::string::npos);
    return out;
}

std::string WithTrailingSlash(const std::string& path) {
    if (!path.empty() && path.back() == '/') return path;
    return path + "/";
}

std::string WithoutTrailingSlash(const std::string& path) {
    std::string out = path;
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

std::string FileNameOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A trailing slash counts as the last one, so "a/b/" gives "a/b", while "/x" gives "/" through the
// slash == 0 case.
std::string ParentOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return "";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string MakeAbsolute(const std::string& path) {
    if (path.empty() || path[0] == '/') return path;
    char buffer[PATH_MAX];
    if (!::getcwd(buffer, sizeof buffer)) return path;
    return JoinPath(buffer, path);
}

namespace {

EntryType TypeOfMode(mode_t mode) {
    if (S_ISLNK(mode)) return EntryType::Symlink;
    if (S_ISDIR(mode)) return EntryType::Directory;
    if (S_ISREG(mode)) return EntryType::File;
    return EntryType::Other;
}

}  // namespace

EntryType TypeOf(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return EntryType::Missing;
    return TypeOfMode(st.st_mode);
}

EntryType TypeOfFollowing(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return EntryType::Missing;
    return TypeOfMode(st.st_mode);
}

bool PathExists(const std::string& path) { return TypeOf(path) != EntryType::Missing; }
bool PathExistsFollowing(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }
bool IsDirectory(const std::string& path) { return TypeOf(path) == EntryType::Directory; }
bool IsRegularFile(const std::string& path) { return TypeOf(path) == EntryType::File; }
bool IsDirectoryFollowing(const std::string& path) { return TypeOfFollowing(path) == EntryType::Directory; }
bool IsRegularFileFollowing(const std::string& path) { return TypeOfFollowing(path) == EntryType::File; }

namespace {

// d_type spares a stat per entry. On DT_UNKNOWN, fstatat without following still reports a link as
// Symlink, and an entry that vanished after readdir comes back Missing.
EntryType TypeOfDirent(int dirFd, const dirent* entry) {
    switch (entry->d_type) {
        case DT_REG: return EntryType::File;
        case DT_DIR: return EntryType::Directory;
        case DT_LNK: return EntryType::Symlink;
        case DT_UNKNOWN: break;
        default: return EntryType::Other;
    }
    struct stat st {};
    if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) return EntryType::Missing;
    return TypeOfMode(st.st_mode);
}

bool ListFd(int dirFd, std::vector<DirEntry>& out) {
    out.clear();
    // fdopendir takes over its descriptor and closedir closes it, so a duplicate is handed over
    // and the caller's dirFd stays open. The duplicate shares the file offset, hence the
    // rewinddir.
    int dupFd = ::dup(dirFd);
    if (dupFd < 0) return false;
    DIR* dir = ::fdopendir(dupFd);
    if (!dir) {
        ::close(dupFd);
        return false;
    }
    ::rewinddir(dir);
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        out.push_back({name, TypeOfDirent(::dirfd(dir), entry)});
    }
    ::closedir(dir);
    std::sort(out.begin(), out.end(),
              [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    return true;
}

int OpenFolderNoFollow(const std::string& path) {
    // Fails when the last component is a link (O_NOFOLLOW) or is not a folder (O_DIRECTORY).
    return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Removes everything inside the folder open at dirFd, never crossing a link.
bool RemoveContentsAt(int dirFd) {
    std::vector<DirEntry> entries;
    // The whole listing is read before anything is deleted, so deleting does not disturb the
    // directory stream.
    if (!ListFd(dirFd, entries)) return false;
    bool ok = true;
    for (const DirEntry& entry : entries) {
        if (entry.type == EntryType::Directory) {
            // Opened relative to dirFd without following links, so an entry swapped for a link
            // after listing makes openat fail instead of leaving the tree.
            int child = ::openat(dirFd, entry.name.c_str(),
                                 O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child < 0) {
                ok = false;
                continue;
            }
            // The recursive call comes first so it still runs once ok is already false.
            ok = RemoveContentsAt(child) && ok;
            ::close(child);
            // AT_REMOVEDIR succeeds only on an empty folder, so a child with leftovers stays and
            // ok turns false.
            if (::unlinkat(dirFd, entry.name.c_str(), AT_REMOVEDIR) != 0) ok = false;
        } else if (::unlinkat(dirFd, entry.name.c_str(), 0) != 0) {
            ok = false;
        }
    }
    return ok;
}

}  // namespace

bool ListDirectory(const std::string& folder, std::vector<DirEntry>& out) {
    out.clear();
    // Unlike the removal code, this open follows links, so a link to a folder lists the target's
    // entries.
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ListFd(fd, out);
    ::close(fd);
    return ok;
}

NewFolder MakeNewDirectory(const std::string& path, unsigned mode) {
    if (::mkdir(path.c_str(), static_cast<mode_t>(mode)) == 0) return NewFolder::Made;
    return errno == EEXIST ? NewFolder::NameTaken : NewFolder::Failed;
}

bool MakeDirectory(const std::string& path, unsigned mode) {
    const NewFolder made = MakeNewDirectory(path, mode);
    // IsDirectory uses lstat, so a name taken by a link to a folder counts as failure.
    return made == NewFolder::Made || (made == NewFolder::NameTaken && IsDirectory(path));
}

// "/a//b/" runs as: sofar "/", make "/a", skip the empty part between the slashes, make "/a/b",
// then the empty part after the last slash moves pos past size and ends the loop. "x/y" makes "x",
// then "x/y".
bool MakeDirectories(const std::string& path) {
    if (path.empty()) return false;
    std::string sofar;
    std::size_t pos = 0;
    if (path[0] == '/') {
        sofar = "/";
        pos = 1;
    }
    while (pos <= path.size()) {
        std::size_t next = path.find('/', pos);
        if (next == std::string::npos) next = path.size();
        std::string part = path.substr(pos, next - pos);
        if (!part.empty()) {
            sofar += part;
            if (!MakeDirectory(sofar)) return false;
            sofar += "/";
        }
        pos = next + 1;
    }
    return true;
}

bool RemoveTree(const std::string& path) {
    // Trailing slashes go first because "link/" would resolve through the link, whereas lstat must
    // see the link itself.
    std::string target = WithoutTrailingSlash(path);
    EntryType type = TypeOf(target);
    if (type == EntryType::Missing) return true;
    if (type != EntryType::Directory) return ::unlink(target.c_str()) == 0;
    int fd = OpenFolderNoFollow(target);
    if (fd < 0) return false;
    bool ok = RemoveContentsAt(fd);
    ::close(fd);
    // rmdir is evaluated before ok, so the folder is still tried when some contents failed.
    return ::rmdir(target.c_str()) == 0 && ok;
}

bool RemoveContents(const std::string& folder) {
    // A folder given as a link fails to open, so the target's contents stay and false is returned.
    int fd = OpenFolderNoFollow(WithoutTrailingSlash(folder));
    if (fd < 0) return false;
    bool ok = RemoveContentsAt(fd);
    ::close(fd);
    return ok;
}

bool RemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool RemoveEmptyDirectory(const std::string& path) { return ::rmdir(path.c_str()) == 0; }

bool RenamePath(const std::string& from, const std::string& to) {
    return ::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace platform::core
