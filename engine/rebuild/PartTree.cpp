#include "engine/rebuild/PartTree.h"

#include <vector>

#include "platform/core/AsciiCase.h"
#include "platform/core/PathReplace.h"

namespace core = platform::core;

namespace {

std::vector<std::string> Segments(const std::string& part) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= part.size()) {
        std::size_t slash = part.find('/', start);
        if (slash == std::string::npos) slash = part.size();
        if (slash > start) out.push_back(part.substr(start, slash - start));
        start = slash + 1;
    }
    return out;
}

std::string JoinRelative(const std::string& relative, const std::string& name) {
    return relative.empty() ? name : relative + "/" + name;
}

}  // namespace

PartTree::PartTree(std::string folder) : m_folder(core::WithoutTrailingSlash(folder)) {
    m_root.type = core::EntryType::Directory;
}

PartTree::~PartTree() = default;

PartTree::Children& PartTree::ChildrenOf(Node& node, const std::string& path) {
    if (node.listed) return node.children;
    node.listed = true;
    // A file cannot be listed; a link may name a folder, which is listed through it.
    if (node.type == core::EntryType::File || node.type == core::EntryType::Other) return node.children;
    std::vector<core::DirEntry> entries;
    if (!core::ListDirectory(path, entries)) return node.children;
    for (core::DirEntry& e : entries) {
        auto child = std::make_unique<Node>();
        child->type = e.type;
        std::string lower = core::ToLowerAscii(e.name);
        node.children.emplace(std::make_pair(std::move(lower), std::move(e.name)), std::move(child));
    }
    return node.children;
}

// The exact name first, then the names that differ from it only in letter
// case, in name order; the first whose levels below all exist wins.
bool PartTree::FindFrom(Node& node, const std::string& path, const std::string& relative,
                        const std::vector<std::string>& segments, std::size_t level, PartPath& out) {
    if (level == segments.size()) {
        out.path = path;
        out.relative = relative;
        out.type = node.type;
        return true;
    }
    Children& children = ChildrenOf(node, path);
    const std::string& segment = segments[level];
    const std::string lower = core::ToLowerAscii(segment);
    const auto exact = children.find({lower, segment});
    if (exact != children.end() &&
        FindFrom(*exact->second, core::JoinPath(path, segment), JoinRelative(relative, segment), segments, level + 1,
                 out))
        return true;
    for (auto it = children.lower_bound({lower, std::string()}); it != children.end() && it->first.first == lower;
         ++it) {
        const std::string& name = it->first.second;
        if (name == segment) continue;
        if (FindFrom(*it->second, core::JoinPath(path, name), JoinRelative(relative, name), segments, level + 1, out))
            return true;
    }
    return false;
}

PartPath PartTree::ResolveBelow(Node& base, const std::string& path, const std::string& relative,
                                const std::string& part) {
    const std::vector<std::string> segments = Segments(part);
    PartPath out;
    if (FindFrom(base, path, relative, segments, 0, out)) {
        out.exists = true;
        return out;
    }
    // Where it would go: each level that exists in some letter case, then
    // the rest as written.
    out.path = path;
    out.relative = relative;
    Node* node = &base;
    for (const std::string& segment : segments) {
        std::string name = segment;
        Node* next = nullptr;
        if (node) {
            Children& children = ChildrenOf(*node, out.path);
            const std::string lower = core::ToLowerAscii(segment);
            auto it = children.find({lower, segment});
            if (it == children.end()) {
                it = children.lower_bound({lower, std::string()});
                if (it != children.end() && it->first.first != lower) it = children.end();
            }
            if (it != children.end()) {
                name = it->first.second;
                next = it->second.get();
            }
        }
        out.path = core::JoinPath(out.path, name);
        out.relative = JoinRelative(out.relative, name);
        node = next;
    }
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

PartPath PartTree::Resolve(const PartPath& base, const std::string& part) {
    Node* node = base.exists ? NodeAt(base.relative) : nullptr;
    if (!node) {
        PartPath out;
        out.path = core::JoinPath(base.path, part);
        out.relative = JoinRelative(base.relative, part);
        return out;
    }
    return ResolveBelow(*node, base.path, base.relative, part);
}

PartTree::Node* PartTree::NodeAt(const std::string& relative) {
    Node* node = &m_root;
    for (const std::string& segment : Segments(relative)) {
        if (!node->listed) return nullptr;
        const auto it = node->children.find({core::ToLowerAscii(segment), segment});
        if (it == node->children.end()) return nullptr;
        node = it->second.get();
    }
    return node;
}

PartTree::Node* PartTree::ListedParentOf(const std::string& relative) {
    Node* parent = NodeAt(core::ParentOf(relative));
    return parent && parent->listed ? parent : nullptr;
}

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
    Node* node = &m_root;
    std::string path = m_folder;
    for (const std::string& segment : Segments(parent)) {
        Children& children = ChildrenOf(*node, path);
        path = core::JoinPath(path, segment);
        std::pair<std::string, std::string> key{core::ToLowerAscii(segment), segment};
        auto it = children.find(key);
        if (it == children.end()) {
            if (!core::IsDirectory(path)) break;
            auto level = std::make_unique<Node>();
            level->type = core::EntryType::Directory;
            level->listed = true;
            it = children.emplace(std::move(key), std::move(level)).first;
        }
        node = it->second.get();
    }
    return made;
}

bool PartTree::RemoveFile(const PartPath& part) {
    if (!core::RemoveFile(part.path)) return false;
    Detach(part.relative);
    return true;
}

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
