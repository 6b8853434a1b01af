// The image walk: finds the image files below an extracted package folder,
// for the thumbnails (collection) and for the save (flat copy).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/application/CVeskaroApp.h"
#include "app/application/ImageFiles.h"
#include "platform/core/AsciiCase.h"
#include "platform/core/ByteFile.h"
#include "platform/core/Paths.h"

using namespace platform;

namespace {

// Extensions of the image kinds, compared without regard to letter case.
constexpr std::string_view kImageExtensions[] = {"jpg", "bmp", "png", "gif", "emf", "jpeg", "wmf"};

// The extension is the text after the last dot; a name without a dot has none.
bool IsImageFileName(const std::string& name) {
    std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    std::string_view extension = std::string_view(name).substr(dot + 1);
    for (std::string_view image : kImageExtensions)
        if (core::EqualsNoCase(extension, image)) return true;
    return false;
}

using ImageAction = std::function<void(const std::string& path, const std::string& name)>;

// Depth first in sorted order; links are neither walked nor taken. A folder
// that cannot be listed (a missing one included) has nothing to walk. An
// error ends this folder's walk only: the caller does not look at the result
// of a sub-folder's walk.
int WalkImageFiles(const std::string& folder, const ImageAction& action) {
    try {
        std::vector<core::DirEntry> entries;
        if (!core::ListDirectory(folder, entries)) return 1;
        for (const core::DirEntry& entry : entries) {
            std::string path = core::JoinPath(folder, entry.name);
            if (entry.type == core::EntryType::Directory)
                WalkImageFiles(path, action);
            else if (entry.type == core::EntryType::File && IsImageFileName(entry.name))
                action(path, entry.name);
        }
        return 1;
    } catch (...) {
        return 0;
    }
}

// Copies from to to, replacing to; neither side is opened through a link.
// A failed copy leaves no partial file behind.
bool CopyFileNoFollow(const std::string& from, const std::string& to) {
    core::ByteFile in;
    if (!in.Open(from, core::ByteFile::Mode::Read)) return false;
    core::ByteFile out;
    if (!out.Open(to, core::ByteFile::Mode::CreateTruncate)) return false;
    std::vector<char> buffer(64 * 1024);
    bool ok = true;
    for (;;) {
        std::int64_t got = in.Read(buffer.data(), buffer.size());
        if (got < 0) ok = false;
        if (got <= 0) break;
        if (!out.Write(buffer.data(), static_cast<std::size_t>(got))) {
            ok = false;
            break;
        }
    }
    ok = out.Close() && ok;
    if (!ok) core::RemoveFile(to);
    return ok;
}

}  // namespace

int CVeskaroApp::CollectImageFiles(const std::string& folder) {
    return WalkImageFiles(folder, [this](const std::string& path, const std::string&) {
        m_arrImageFiles.push_back(path);
    });
}

int CVeskaroApp::CopyImageFiles(const std::string& sourceFolder) {
    // Without a destination nothing is copied (never into the current folder).
    if (m_strImageFolder.empty()) return 1;
    // A picture that cannot be copied (a full disk) fails the copy: the
    // save must not report pictures it dropped. Nothing more is copied then.
    bool failed = false;
    const int walked = WalkImageFiles(sourceFolder, [this, &failed](const std::string& path, const std::string& name) {
        if (!failed && !CopyFileNoFollow(path, core::JoinPath(m_strImageFolder, name))) failed = true;
    });
    return failed ? 0 : walked;
}

bool app::HoldsImageFiles(const std::string& folder) {
    bool found = false;
    WalkImageFiles(folder, [&found](const std::string&, const std::string&) { found = true; });
    return found;
}
