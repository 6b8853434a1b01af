#pragma once
// An open folder below which sub-folders and files are reached one name at a
// time, never following a symbolic link, so that nothing made through it can
// land outside it.
#include <string>

#include "platform/core/ByteFile.h"

namespace platform::core {

// Where a file lives: its device and inode numbers.
struct FileId {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    bool operator<(const FileId& o) const { return device != o.device ? device < o.device : inode < o.inode; }
    bool operator==(const FileId& o) const { return device == o.device && inode == o.inode; }
};

class FolderHandle {
public:
    FolderHandle() = default;
    ~FolderHandle() { Close(); }
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;
    FolderHandle(FolderHandle&& other) noexcept;
    FolderHandle& operator=(FolderHandle&& other) noexcept;

    // Opens the folder at path (the path is the caller's choice; links in it
    // are followed like any path the user gives).
    bool Open(const std::string& path);
    bool IsOpen() const { return m_fd >= 0; }
    void Close();

    // Opens the sub-folder `name` (one component: no "/", not "." or "..")
    // into out, creating it first when create is set. False when it is
    // missing, a link or not a folder.
    bool OpenChild(const std::string& name, bool create, FolderHandle& out) const;
    // Creates or empties the file `name` (one component) in this folder and
    // opens it for writing; false when name is a link, a folder or cannot be
    // made.
    bool CreateFile(const std::string& name, ByteFile& out) const;
    // Opens the regular file `name` (one component, not a link) to read.
    bool OpenFile(const std::string& name, ByteFile& out) const;
    // The identity (device and inode) of the regular file `name`, not
    // following a link; false when there is none.
    bool FileIdentity(const std::string& name, FileId& id) const;
    // Removes the file `name` (not a folder); false when it cannot.
    bool RemoveFile(const std::string& name) const;
    // Renames the file `from` to `to` in this folder, replacing a file of
    // that name at once.
    bool RenameFile(const std::string& from, const std::string& to) const;

private:
    int m_fd = -1;
};

// True when name can stand as one path component: not empty, not "." or
// "..", no "/" and no zero byte.
bool IsPlainComponent(const std::string& name);

}  // namespace platform::core
