#include "app/application/CVeskaroApp.h"

#include <QFile>
#include <QString>

#include "app/texts/AppTexts.h"
#include "app/application/CSingleInstanceGuard.h"
#include "app/pages/CKestrinAboutDlg.h"
#include "app/pages/CVeskaroDlg.h"
#include "app/workfolder/ImageFiles.h"
#include "app/workfolder/PrivateBaseFolder.h"
#include "app/workfolder/WorkFolderNames.h"
#include "platform/core/ByteFile.h"
#include "platform/core/InstanceLock.h"
#include "platform/core/Paths.h"
#include "platform/core/PrivateFolder.h"
#include "platform/core/RunningFlag.h"
#include "platform/ui/MessageBox.h"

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

CVeskaroApp::CVeskaroApp() { core::BindRunningFlag(&m_bProcessRunning); }

CVeskaroApp::~CVeskaroApp() {
    if (GetVeskaroApp() == this) core::BindRunningFlag(nullptr);
}

CVeskaroApp* GetVeskaroApp() { return dynamic_cast<CVeskaroApp*>(ui::AfxGetApp()); }

int CVeskaroApp::InitInstance() {
    // Common-control classes and control hosting need no set-up with Qt.
    ui::ApplyStyleSheet(QStringLiteral(":/style/dark.qss"));
    // The settings key name is only a name here: nothing is stored, not
    // even the file dialog's history that Qt would keep for the user.
    (void)app::kRegistryKeyName;
    ui::KeepNoQtUserSettings();

    CSingleInstanceGuard* guard = CSingleInstanceGuard::Current();
    if (guard && guard->m_dwCreateError == core::ERROR_ALREADY_EXISTS) {
        ui::KitMessageBox(0, app::kAlreadyRunningText, app::kAppCaption,
                          ui::MB_OK | ui::MB_ICONINFORMATION);
    } else if (!guard || guard->m_dwCreateError != 0 || !guard->m_hMutex) {
        // Unguarded, a second instance would share the work folder and
        // delete it under the first one's feet: refuse to start instead.
        ui::KitMessageBox(0, app::kNoInstanceLockText, app::kAppCaption, ui::MB_OK | ui::MB_ICONINFORMATION);
        m_nStartFailure = 1;
    } else {
        CVeskaroDlg startPage;
        startPage.DoModal();
    }
    return 0;
}

int CVeskaroApp::ExitInstance() {
    // The style sheet and widgets are released with the QApplication;
    // nothing is stored and the work folder is left in place.
    const int status = CWinApp::ExitInstance();
    return m_nStartFailure != 0 ? m_nStartFailure : status;
}

void CVeskaroApp::ShowAboutBox() {
    CKestrinAboutDlg about;
    about.DoModal();
}

std::string CVeskaroApp::GetTempWorkFolder() {
    std::string base = app::PrivateBaseFolder();
    if (base.empty()) return {};
    std::string folder = core::JoinPath(base, app::kWorkFolderName);
    if (!core::MakePrivateFolder(folder)) return {};
    return core::WithTrailingSlash(folder);
}

void CVeskaroApp::DeleteFolderContents(const std::string& folder) {
    if (folder.empty()) return;
    core::RemoveContents(folder);
}

void CVeskaroApp::DeleteTempFolder() {
    std::string folder = GetTempWorkFolder();
    if (folder.empty()) return;
    DeleteFolderContents(folder);
    core::RemoveEmptyDirectory(core::WithoutTrailingSlash(folder));
}

int CVeskaroApp::WriteBusyPage(std::string& outPath) {
    return WriteResourceToWorkFolder(*this, app::kBusyPageResource, app::kBusyPageFileName, outPath);
}

int CVeskaroApp::WriteTemplateDocx(std::string& outPath) {
    return WriteResourceToWorkFolder(*this, app::kTemplateResource, app::kTemplateFileName, outPath);
}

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

int CVeskaroApp::CollectImageFiles(const std::string& folder) {
    return app::WalkImageFiles(folder, [this](const std::string& path, const std::string&) {
        m_arrImageFiles.push_back(path);
    });
}

int CVeskaroApp::CopyImageFiles(const std::string& sourceFolder) {
    // Without a destination nothing is copied (never into the current folder).
    if (m_strImageFolder.empty()) return 1;
    // A picture that cannot be copied (a full disk) fails the copy: the
    // save must not report pictures it dropped. Nothing more is copied then.
    bool failed = false;
    const int walked =
        app::WalkImageFiles(sourceFolder, [this, &failed](const std::string& path, const std::string& name) {
            if (!failed && !core::CopyFileNoFollow(path, core::JoinPath(m_strImageFolder, name))) failed = true;
        });
    return failed ? 0 : walked;
}
