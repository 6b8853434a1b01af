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
#include <string_view>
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
    // The part as Resolve finds it when it exists; otherwise exists false
    // and nothing else (where it would go is not worked out).
    PartPath Find(const std::string& part);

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
    // letter-case variants lie together, the variants in name order. Looked
    // up with views, so that a look-up makes no copies of names.
    using Key = std::pair<std::string, std::string>;
    struct KeyLess {
        using is_transparent = void;
        template <class A, class B>
        bool operator()(const A& a, const B& b) const {
            const std::string_view al = a.first, bl = b.first;
            return al < bl || (al == bl && std::string_view(a.second) < std::string_view(b.second));
        }
    };
    using Children = std::map<Key, std::unique_ptr<Node>, KeyLess>;
    using Entry = Children::value_type;
    struct Node {
        platform::core::EntryType type = platform::core::EntryType::Missing;
        bool listed = false;
        Children children;
    };
    // One level of a part name, as written and in lower case.
    struct Level {
        std::string_view name, lower;
    };
    static void LevelsOf(std::string_view part, std::string_view lowered, std::vector<Level>& out);

    // The children of node, listed first when they are not known yet; path
    // gives node's path when a listing is needed.
    template <class PathOf>
    Children& ChildrenOf(Node& node, const PathOf& path);
    // Finds levels[names.size()...] below node (reached from basePath by
    // names); names then holds every level's name as found, found the node.
    bool FindFrom(Node& node, const std::string& basePath, const std::vector<Level>& levels,
                  std::vector<std::string_view>& names, Node*& found);
    // whereItWouldGo: when the part is missing, the path it would have.
    PartPath ResolveBelow(Node& base, const std::string& path, const std::string& relative, const std::string& part,
                          bool whereItWouldGo = true);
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
    // A look-up's working space: the part in lower case, its levels, the
    // names found.
    std::string m_lowered;
    std::vector<Level> m_levels;
    std::vector<std::string_view> m_names;
};
