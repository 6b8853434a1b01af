/*
 * Resolves part names below a package folder without regard to ASCII letter case, caching folder
 * listings in a tree of Nodes, each folder listed at most once and only on first need. A look-up
 * tries the exact spelling first and backtracks through the other spellings; Resolve can also say
 * where a missing part would go. RemoveFile, MakeParentFolders and MovePart change the disk first,
 * then patch the cache with Detach and Attach, or drop a listing with Forget so that it is read
 * again.
 */
#include "engine/rebuild/PartTree.h"

#include <vector>

#include "platform/core/AsciiCase.h"
#include "platform/core/PathReplace.h"

namespace core = platform::core;

namespace {

std::string JoinRelative(const std::string& relative, const std::string& name) {
    return relative.empty() ? name : relative + "/" + name;
}

// folder joined with names, "/" between (folder itself without names; the
// names alone when folder is empty).
std::string JoinNames(const std::string& folder, const std::vector<std::string_view>& names) {
    if (names.empty()) return folder;
    std::string out = folder.empty() ? std::string() : core::WithTrailingSlash(folder);
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i) out += '/';
        out += names[i];
    }
    return out;
}

}  // namespace

PartTree::PartTree(std::string folder) : m_folder(core::WithoutTrailingSlash(folder)) {
    m_root.type = core::EntryType::Directory;
}

PartTree::~PartTree() = default;

// Splits at each "/" and drops empty levels: "word//media/" gives word and media. Both views take
// the same offsets, so lowered must match part byte for byte; an empty part gives no levels and
// resolves to the base itself.
void PartTree::LevelsOf(std::string_view part, std::string_view lowered, std::vector<Level>& out) {
    out.clear();
    std::size_t start = 0;
    while (start <= part.size()) {
        std::size_t slash = part.find('/', start);
        if (slash == std::string_view::npos) slash = part.size();
        if (slash > start) out.push_back({part.substr(start, slash - start), lowered.substr(start, slash - start)});
        start = slash + 1;
    }
}

// listed is set before the listing, so a folder that cannot be listed stays empty until Forget;
// the path is built only when a listing really happens.
template <class PathOf>
PartTree::Children& PartTree::ChildrenOf(Node& node, const PathOf& path) {
    if (node.listed) return node.children;
    node.listed = true;
    // A file cannot be listed; a link may name a folder, which is listed through it.
    if (node.type == core::EntryType::File || node.type == core::EntryType::Other) return node.children;
    std::vector<core::DirEntry> entries;
    if (!core::ListDirectory(path(), entries)) return node.children;
    for (core::DirEntry& e : entries) {
        auto child = std::make_unique<Node>();
        child->type = e.type;
        std::string lower = core::ToLowerAscii(e.name);
        // Keyed by lowered name first, so the spellings of one name are neighbours and lower_bound
        // on the lowered name with an empty exact name reaches the first of them.
        node.children.emplace(Key{std::move(lower), std::move(e.name)}, std::move(child));
    }
    return node.children;
}

// The exact name first, then the names that differ from it only in letter
// case, in name order; the first whose levels below all exist wins.
bool PartTree::FindFrom(Node& node, const std::string& basePath, const std::vector<Level>& levels,
                        std::vector<std::string_view>& names, Node*& found) {
    if (names.size() == levels.size()) {
        found = &node;
        return true;
    }
    Children& children = ChildrenOf(node, [&] { return JoinNames(basePath, names); });
    const Level& level = levels[names.size()];
    // Pushes the spelling, recurses, and pops it on failure. For example, with "Word/x.xml" and
    // folders "word" and "WORD", where only "word" holds x.xml, the absent "Word" is skipped,
    // "WORD" is tried and left again, and "word" wins.
    const auto tryEntry = [&](Entry& entry) {
        names.push_back(entry.first.second);
        if (FindFrom(*entry.second, basePath, levels, names, found)) return true;
        names.pop_back();
        return false;
    };
    const auto exact = children.find(std::make_pair(level.lower, level.name));
    if (exact != children.end() && tryEntry(*exact)) return true;
    for (auto it = children.lower_bound(std::make_pair(level.lower, std::string_view()));
         it != children.end() && it->first.first == level.lower; ++it) {
        if (it->first.second != level.name && tryEntry(*it)) return true;
    }
    return false;
}

// Every look-up shares m_lowered, m_levels and m_names, and levels views part and m_lowered, so
// one ResolveBelow must end before the next begins.
PartPath PartTree::ResolveBelow(Node& base, const std::string& path, const std::string& relative,
                                const std::string& part, bool whereItWouldGo) {
    // Kept between look-ups, so that one makes no allocations of its own.
    std::string& lowered = m_lowered;
    lowered.assign(part);
    for (char& c : lowered) c = core::ToLowerAscii(c);
    LevelsOf(part, lowered, m_levels);
    const std::vector<Level>& levels = m_levels;
    std::vector<std::string_view>& names = m_names;
    names.clear();
    Node* found = nullptr;
    PartPath out;
    if (FindFrom(base, path, levels, names, found)) {
        out.exists = true;
        out.type = found->type;
    } else if (!whereItWouldGo) {
        return out;
    } else {
        // Where it would go: each level that exists in some letter case,
        // then the rest as written.
        names.clear();
        Node* node = &base;
        for (const Level& level : levels) {
            Node* next = nullptr;
            std::string_view name = level.name;
            // No backtracking here: with only "word" on disk, "Word/New/x.xml" gives
            // "word/New/x.xml", and node is null from New on.
            if (node) {
                Children& children = ChildrenOf(*node, [&] { return JoinNames(path, names); });
                auto it = children.find(std::make_pair(level.lower, level.name));
                if (it == children.end()) {
                    it = children.lower_bound(std::make_pair(level.lower, std::string_view()));
                    if (it != children.end() && it->first.first != level.lower) it = children.end();
                }
                if (it != children.end()) {
                    name = it->first.second;
                    next = it->second.get();
                }
            }
            names.push_back(name);
            node = next;
        }
    }
    out.path = JoinNames(path, names);
    out.relative = relative.empty() ? JoinNames(std::string(), names) : JoinNames(relative, names);
    return out;
}

PartPath PartTree::Resolve(const std::string& part) {
    if (m_folder.empty()) {
        // No folder: nothing to find, least of all in the current one.
        PartPath out;
        out.path = out.relative = part;
        return out;
    }
    return ResolveBelow(m_root, m_folder, std::string(), part);
}

PartPath PartTree::Find(const std::string& part) {
    if (m_folder.empty()) return PartPath();
    return ResolveBelow(m_root, m_folder, std::string(), part, false);
}

PartPath PartTree::Resolve(const PartPath& base, const std::string& part) {
    // A base that is missing, or that is not reached by exact names through listed folders, gets
    // part appended as written, with exists false.
    Node* node = base.exists ? NodeAt(base.relative) : nullptr;
    if (!node) {
        PartPath out;
        out.path = core::JoinPath(base.path, part);
        out.relative = JoinRelative(base.relative, part);
        return out;
    }
    return ResolveBelow(*node, base.path, base.relative, part);
}

// Walks only what is already listed, by exact spelling, and never lists anything; an empty
// relative gives the root.
PartTree::Node* PartTree::NodeAt(const std::string& relative) {
    const std::string lowered = core::ToLowerAscii(relative);
    std::vector<Level> levels;
    LevelsOf(relative, lowered, levels);
    Node* node = &m_root;
    for (const Level& level : levels) {
        if (!node->listed) return nullptr;
        const auto it = node->children.find(std::make_pair(level.lower, level.name));
        if (it == node->children.end()) return nullptr;
        node = it->second.get();
    }
    return node;
}

PartTree::Node* PartTree::ListedParentOf(const std::string& relative) {
    Node* parent = NodeAt(core::ParentOf(relative));
    return parent && parent->listed ? parent : nullptr;
}

// Hands over the node with its cached subtree for Attach to place; null when the parent is
// unlisted or has no entry of that exact name.
std::unique_ptr<PartTree::Node> PartTree::Detach(const std::string& relative) {
    Node* parent = ListedParentOf(relative);
    if (!parent) return nullptr;
    const std::string name = core::FileNameOf(relative);
    const auto it = parent->children.find({core::ToLowerAscii(name), name});
    if (it == parent->children.end()) return nullptr;
    std::unique_ptr<Node> node = std::move(it->second);
    parent->children.erase(it);
    return node;
}

void PartTree::Attach(const std::string& relative, std::unique_ptr<Node> node) {
    Node* parent = ListedParentOf(relative);
    if (!parent) return;  // listed afresh when needed, with the new entry
    const std::string name = core::FileNameOf(relative);
    parent->children[{core::ToLowerAscii(name), name}] = std::move(node);
}

// Drops the parent's listing and every node below it, so the next look-up reads the folder from
// disk; pointers to those nodes must not be used afterwards.
void PartTree::Forget(const std::string& relative) {
    if (Node* parent = ListedParentOf(relative)) {
        parent->listed = false;
        parent->children.clear();
    }
}

bool PartTree::MakeParentFolders(const PartPath& part) {
    const std::string parent = core::ParentOf(part.relative);
    if (parent.empty()) return core::IsDirectory(m_folder) || core::MakeDirectories(m_folder);
    const Node* known = NodeAt(parent);
    if (known && known->type == core::EntryType::Directory) return true;
    const bool made = core::MakeDirectories(core::JoinPath(m_folder, parent));
    // The levels made are new, so empty.
    const std::string lowered = core::ToLowerAscii(parent);
    std::vector<Level> levels;
    LevelsOf(parent, lowered, levels);
    Node* node = &m_root;
    std::string path = m_folder;
    for (const Level& level : levels) {
        // path is read by reference before it is extended below, so it names node's own folder; a
        // level that was not listed before is listed now, folders just made included.
        Children& children = ChildrenOf(*node, [&path] { return path; });
        path = core::JoinPath(path, std::string(level.name));
        auto it = children.find(std::make_pair(level.lower, level.name));
        if (it == children.end()) {
            // A level missing from a listing made before MakeDirectories is added as an empty,
            // listed folder if it now exists on disk; otherwise the walk stops and the rest stays
            // uncached.
            if (!core::IsDirectory(path)) break;
            auto newLevel = std::make_unique<Node>();
            newLevel->type = core::EntryType::Directory;
            newLevel->listed = true;
            it = children.emplace(Key{std::string(level.lower), std::string(level.name)}, std::move(newLevel)).first;
        }
        node = it->second.get();
    }
    return made;
}

bool PartTree::RemoveFile(const PartPath& part) {
    // The cache changes only once the file is gone from disk; a failed removal leaves the cache as
    // it was.
    if (!core::RemoveFile(part.path)) return false;
    Detach(part.relative);
    return true;
}

// ReplacePath's result is passed back as it is, and 1 means moved. On success the source's cached
// node, with any listings below it, moves to the target name; a source not in the cache gets a
// fresh, unlisted node of its type.
int MovePart(PartTree& from, const PartPath& source, PartTree& to, const PartPath& target) {
    const int moved = core::ReplacePath(source.path, target.path);
    if (moved != 1) {
        // What a failed move left is not known: both folders are listed again.
        from.Forget(source.relative);
        to.Forget(target.relative);
        return moved;
    }
    std::unique_ptr<PartTree::Node> node = from.Detach(source.relative);
    if (!node) {
        node = std::make_unique<PartTree::Node>();
        node->type = source.type;
    }
    to.Attach(target.relative, std::move(node));
    return moved;
}
