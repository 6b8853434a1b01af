#pragma once
// An extracted package folder as the rebuild sees it. Package part names are
// compared without regard to ASCII letter case, so a part stored as
// "Word/Document.xml" is the package's word/document.xml. Each folder is
// listed the first time a look-up needs it and kept, with its names indexed
// in lower case, so that a look-up costs the same few steps however many
// parts a folder holds; the moves, removals and new folders made through the
// tree keep it current. Nothing else may change the folder while a tree of
// it is in use.
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Paths.h"

// Where a part is, or would be, inside a tree's folder.
struct PartPath {
    std::string path;      // the tree's folder joined with relative
    std::string relative;  // "/" between levels; each level in the letter case found
    bool exists = false;   // every level was found
    platform::core::EntryType type = platform::core::EntryType::Missing;  // as listed (a link is a link)
};

class PartTree {
public:
    explicit PartTree(std::string folder);
    PartTree(const PartTree&) = delete;
    PartTree& operator=(const PartTree&) = delete;
    ~PartTree();

    // The part (relative name, "/" between folders) inside the folder: each
    // level takes the entry of exactly that name, or else the next entry (in
    // name order) that differs from it only in ASCII letter case, so that a
    // package holding both "word/" and "Word/", with its parts spread over
    // them, has each part found. Where no level sequence exists, each level
    // that exists in some letter case is taken, then the rest as written.
    PartPath Resolve(const std::string& part);
    // The same below a folder found in this tree.
    PartPath Resolve(const PartPath& base, const std::string& part);
    // The part when it exists; exists false otherwise.
    PartPath Find(const std::string& part) { return Resolve(part); }

    // Makes every missing folder level above part, as MakeDirectories does
    // (no level may be a link); true when the parent is a real folder after.
    bool MakeParentFolders(const PartPath& part);
    // Deletes the file at part; true when it is gone.
    bool RemoveFile(const PartPath& part);

    // Moves source (found in from) over target (resolved in to) as
    // ReplacePath does, keeping both trees current. 1 when it moved.
    friend int MovePart(PartTree& from, const PartPath& source, PartTree& to, const PartPath& target);

private:
    struct Node;
    // Children by (lower-case name, name): a name's exact entry and its
    // letter-case variants lie together, the variants in name order.
    using Children = std::map<std::pair<std::string, std::string>, std::unique_ptr<Node>>;
    struct Node {
        platform::core::EntryType type = platform::core::EntryType::Missing;
        bool listed = false;
        Children children;
    };

    Children& ChildrenOf(Node& node, const std::string& path);
    bool FindFrom(Node& node, const std::string& path, const std::string& relative,
                  const std::vector<std::string>& segments, std::size_t level, PartPath& out);
    PartPath ResolveBelow(Node& base, const std::string& path, const std::string& relative, const std::string& part);
    // The node at a relative path (exact names), when every level above it
    // has been listed and it is there; else null.
    Node* NodeAt(const std::string& relative);
    // The listed folder that holds relative, or null when it is not listed.
    Node* ListedParentOf(const std::string& relative);
    // Takes the entry at relative out of the tree (null when not held).
    std::unique_ptr<Node> Detach(const std::string& relative);
    // Puts node at relative, replacing what was there, when its folder is listed.
    void Attach(const std::string& relative, std::unique_ptr<Node> node);
    // Drops what is known of the folder holding relative: it is listed again
    // when next needed.
    void Forget(const std::string& relative);

    std::string m_folder;  // without a trailing "/"
    Node m_root;
};
