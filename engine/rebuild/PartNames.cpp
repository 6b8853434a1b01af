/*
 * Finds a package's main document part through a freshly listed PartTree, and tells whether a part
 * file is whole: non-empty, and for ".xml" or ".rels" also well-formed.
 */
#include "engine/rebuild/PartNames.h"

#include <vector>

#include "engine/document/XmlCheck.h"
#include "engine/rebuild/PartTree.h"
#include "platform/core/AsciiCase.h"
#include "platform/core/ByteFile.h"
#include "platform/core/Paths.h"

namespace core = platform::core;

std::string DocumentPartPath(const std::string& packageFolder) {
    return PartTree(packageFolder).Resolve("word/document.xml").path;
}

bool IsWholePart(const std::string& path) {
    if (!core::IsRegularFile(path)) return false;
    core::ByteFile file;
    if (!file.Open(path, core::ByteFile::Mode::Read) || file.Size() <= 0) return false;
    file.Close();
    // The extension test ignores ASCII case, so ".XML" and ".Rels" are checked as XML too.
    if (core::EndsWithNoCase(path, ".xml") || core::EndsWithNoCase(path, ".rels"))
        return xmlcheck::IsWellFormedDocumentFile(path);
    return true;
}
