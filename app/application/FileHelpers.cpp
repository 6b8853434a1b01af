// The file-name operation and the message page.
#include <QString>
#include <string>

#include "app/application/CVeskaroApp.h"
#include "app/workfolder/WorkFolderNames.h"
#include "platform/core/ByteFile.h"
#include "platform/core/Paths.h"

using namespace platform;

std::string CVeskaroApp::FileNameOfPath(const std::string& path) {
    // Unlike core::FileNameOf, a path without "/" gives no name.
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(slash + 1);
}

std::string CVeskaroApp::WriteMessagePage(const std::string& text) {
    std::string folder = GetTempWorkFolder();
    if (folder.empty()) return {};
    const QString wide = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(wide.size()) * 2);
    for (QChar unit : wide) {
        bytes.push_back(static_cast<char>(unit.unicode() & 0xFF));
        bytes.push_back(static_cast<char>(unit.unicode() >> 8));
    }
    std::string path = core::JoinPath(folder, app::kMessagePageFileName);
    // A failed write or close removes the file: no page rather than a short one.
    if (!core::WriteWholeFile(path, bytes)) return {};
    return path;
}
