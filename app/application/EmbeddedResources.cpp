// Writing the embedded busy page and template package into the work folder.
#include <QFile>
#include <string>

#include "app/application/CVeskaroApp.h"
#include "app/workfolder/WorkFolderNames.h"
#include "platform/core/ByteFile.h"
#include "platform/core/Paths.h"

using namespace platform;

namespace {

// Copies the embedded resource into the work folder under fileName,
// replacing an earlier file; 1 and the path, or 0 and an empty path.
int WriteResourceToWorkFolder(CVeskaroApp& app, const char* resource, const char* fileName,
                              std::string& outPath) {
    outPath.clear();
    try {
        QFile source(QString::fromLatin1(resource));
        if (!source.open(QIODevice::ReadOnly)) return 0;
        const QByteArray bytes = source.readAll();
        if (source.error() != QFileDevice::NoError) return 0;

        std::string folder = app.GetTempWorkFolder();
        if (folder.empty()) return 0;
        std::string path = core::JoinPath(folder, fileName);
        if (core::PathExists(path)) core::RemoveFile(path);
        // Checks every write and the close; removes a partly written file.
        if (!core::WriteWholeFile(path, std::string(bytes.constData(),
                                                    static_cast<std::size_t>(bytes.size()))))
            return 0;
        outPath = path;
        return 1;
    } catch (...) {
        outPath.clear();
        return 0;
    }
}

}  // namespace

int CVeskaroApp::WriteBusyPage(std::string& outPath) {
    return WriteResourceToWorkFolder(*this, app::kBusyPageResource, app::kBusyPageFileName, outPath);
}

int CVeskaroApp::WriteTemplateDocx(std::string& outPath) {
    return WriteResourceToWorkFolder(*this, app::kTemplateResource, app::kTemplateFileName, outPath);
}
