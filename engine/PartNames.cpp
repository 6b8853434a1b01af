/*
 * Maps package part names such as "word/document.xml" onto paths in an unpacked folder, and judges
 * whether a part's file is whole. A segment whose exact spelling is absent is matched
 * case-insensitively against the folder's listing. FindPartPath and DocumentPartPath both go
 * through ResolvePartPath: the first gives "" for a missing part, and the second gives a path in
 * every case.
 */
#include "engine/PartNames.h"

#include <vector>

#include "engine/XmlCheck.h"
#include "platform/core/AsciiCase.h"
#include "platform/core/ByteFile.h"
#include "platform/core/Paths.h"

namespace core = platform::core;

std::string ResolvePartPath(const std::string& folder, const std::string& part, bool& exists) {
    std::string path = core::WithoutTrailingSlash(folder);
    exists = true;
    std::size_t start = 0;
    // Testing with "<=" lets the segment after the last slash be read as well.
    while (start <= part.size()) {
        std::size_t slash = part.find('/', start);
        if (slash == std::string::npos) slash = part.size();
        const std::string segment = part.substr(start, slash - start);
        start = slash + 1;
        // Empty segments from leading, doubled or trailing slashes are skipped, so "/word//x"
        // resolves as "word/x".
        if (segment.empty()) continue;
        std::string name = segment;
        // Once a segment is missing, later segments are joined as spelled without any listing, and
        // exists stays false.
        if (exists && !core::PathExists(core::JoinPath(path, segment))) {
            exists = false;
            std::vector<core::DirEntry> entries;
            if (core::ListDirectory(path, entries)) {
                for (const core::DirEntry& e : entries) {
                    if (core::EqualsNoCase(e.name, segment)) {
                        name = e.name;
                        exists = true;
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
    // Only XML and relationship parts are parsed; any other non-empty regular file counts as
    // whole.
    if (core::EndsWithNoCase(path, ".xml") || core::EndsWithNoCase(path, ".rels"))
        return xmlcheck::IsWellFormedDocumentFile(path);
    return true;
}
