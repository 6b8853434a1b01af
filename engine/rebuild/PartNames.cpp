#include "engine/rebuild/PartNames.h"

#include <vector>

#include "engine/document/XmlCheck.h"
#include "platform/core/AsciiCase.h"
#include "platform/core/ByteFile.h"
#include "platform/core/Paths.h"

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

// Finds segments[level...] below path: the entry of exactly that name
// first, then the others that differ only in letter case (a package may
// hold both "word/" and "Word/", with its parts spread over them).
bool FindFrom(const std::string& path, const std::vector<std::string>& segments, std::size_t level, std::string& out) {
    if (level == segments.size()) {
        out = path;
        return true;
    }
    const std::string& segment = segments[level];
    const std::string exact = core::JoinPath(path, segment);
    if (core::PathExists(exact) && FindFrom(exact, segments, level + 1, out)) return true;
    std::vector<core::DirEntry> entries;
    if (!core::ListDirectory(path, entries)) return false;
    for (const core::DirEntry& e : entries) {
        if (e.name == segment || !core::EqualsNoCase(e.name, segment)) continue;
        if (FindFrom(core::JoinPath(path, e.name), segments, level + 1, out)) return true;
    }
    return false;
}

}  // namespace

std::string ResolvePartPath(const std::string& folder, const std::string& part, bool& exists) {
    exists = false;
    if (folder.empty()) return part;  // no folder: nothing to find, least of all in the current one
    const std::vector<std::string> segments = Segments(part);
    std::string path = core::WithoutTrailingSlash(folder);
    exists = FindFrom(path, segments, 0, path);
    if (exists) return path;
    // Where it would go: each level that exists in some letter case, then
    // the rest as written.
    for (const std::string& segment : segments) {
        std::string name = segment;
        if (!core::PathExists(core::JoinPath(path, segment))) {
            std::vector<core::DirEntry> entries;
            if (core::ListDirectory(path, entries)) {
                for (const core::DirEntry& e : entries) {
                    if (core::EqualsNoCase(e.name, segment)) {
                        name = e.name;
                        break;
                    }
                }
            }
        }
        path = core::JoinPath(path, name);
    }
    return path;
}

std::string FindPartPath(const std::string& folder, const std::string& part) {
    bool exists = false;
    std::string path = ResolvePartPath(folder, part, exists);
    return exists ? path : std::string();
}

std::string DocumentPartPath(const std::string& packageFolder) {
    bool exists = false;
    return ResolvePartPath(packageFolder, "word/document.xml", exists);
}

bool IsWholePart(const std::string& path) {
    if (!core::IsRegularFile(path)) return false;
    core::ByteFile file;
    if (!file.Open(path, core::ByteFile::Mode::Read) || file.Size() <= 0) return false;
    file.Close();
    if (core::EndsWithNoCase(path, ".xml") || core::EndsWithNoCase(path, ".rels"))
        return xmlcheck::IsWellFormedDocumentFile(path);
    return true;
}
