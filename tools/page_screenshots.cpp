// Saves PNG pictures of the start page, the recovery-mode page, the About
// box, the file-list page with twenty files and as its workers show it
// while they run, the save page and, given a document, the preview page in
// both modes after its worker has run on it, into a folder, for looking at
// the finished look (run by
// tools/screenshots.sh under a virtual display). Not part of the program.
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <string>

#include "app/CKestrinAboutDlg.h"
#include "app/CKestrinAddMultipleFilesDlg.h"
#include "app/CKestrinFilePreviewDlg.h"
#include "app/CKestrinRecoveryModeDlg.h"
#include "app/CKestrinSaveFilesDlg.h"
#include "app/CVeskaroApp.h"
#include "app/CVeskaroDlg.h"
#include "platform/ui/WinApp.h"

namespace {

bool Shoot(QWidget& widget, const QString& path) {
    widget.show();
    widget.raise();
    // Let the window system map and paint the window.
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    bool saved = widget.grab().save(path, "PNG");
    std::printf("%s %s\n", saved ? "saved" : "FAILED", qPrintable(path));
    widget.hide();
    return saved;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: page_screenshots <folder> [document.docx]\n");
        return 2;
    }
    // The recovery-mode page deletes the work folder when it opens: keep it
    // away from the user's own.
    QTemporaryDir scratch;
    qputenv("TMPDIR", scratch.path().toLocal8Bit());
    qputenv("XDG_CACHE_HOME", scratch.path().toLocal8Bit());

    QApplication qtApp(argc, argv);
    CVeskaroApp theApp;
    platform::ui::ApplyStyleSheet(QStringLiteral(":/style/dark.qss"));
    QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);

    bool ok = true;
    CVeskaroDlg start;
    start.Create();
    ok &= Shoot(start, folder + QStringLiteral("/start-page.png"));

    CKestrinRecoveryModeDlg mode(&start);
    mode.Create();
    ok &= Shoot(mode, folder + QStringLiteral("/recovery-mode-page.png"));

    CKestrinAboutDlg about;
    about.Create();
    ok &= Shoot(about, folder + QStringLiteral("/about-box.png"));

    // The file-list page holding twenty files, then the save page it opens.
    CKestrinAddMultipleFilesDlg fileList(&mode);
    fileList.Create();
    platform::ui::ListCtrl* list = fileList.List(CKestrinAddMultipleFilesDlg::IDC_LIST);
    for (int i = 1; i <= 20; ++i)
        list->InsertItem(list->GetItemCount(),
                         "/home/user/Documents/Damaged reports/report-" + std::to_string(100 + i) + ".docx", 0);
    fileList.UpdateCountLabels();
    ok &= Shoot(fileList, folder + QStringLiteral("/file-list-page.png"));
    // Then with what a running worker shows instead of Next and the count
    // (Stop, the wait label, the progress bar).
    using FileList = CKestrinAddMultipleFilesDlg;
    for (int id : {FileList::IDC_NEXT, FileList::IDC_COUNT_CAPTION, FileList::IDC_COUNT})
        fileList.GetDlgItem(id)->hide();
    for (int id : {FileList::IDC_STOP, FileList::IDC_WAIT, FileList::IDC_PROGRESS}) fileList.GetDlgItem(id)->show();
    ok &= Shoot(fileList, folder + QStringLiteral("/file-list-page-busy.png"));

    theApp.m_nFileMode = FILE_MODE_MULTIPLE;
    CKestrinSaveFilesDlg save(&fileList);
    save.Create();
    save.Edit(CKestrinSaveFilesDlg::IDC_DESTINATION)->setText(QStringLiteral("/home/user/Documents/Recovered"));
    ok &= Shoot(save, folder + QStringLiteral("/save-page.png"));

    // The preview page in each mode, once its worker has run to its end.
    if (argc == 3) {
        theApp.m_nFileMode = FILE_MODE_SINGLE;
        theApp.m_strSelectedFile = QDir(QString::fromLocal8Bit(argv[2])).absolutePath().toStdString();
        const std::pair<int, const char*> modes[] = {{RECOVERY_STANDARD, "/preview-page-standard.png"},
                                                     {RECOVERY_ADVANCED, "/preview-page-advanced.png"}};
        for (const auto& [recoveryMode, name] : modes) {
            theApp.m_nRecoveryMode = recoveryMode;
            CKestrinFilePreviewDlg preview(&mode);
            preview.Create();
            preview.show();
            preview.Worker().WaitForEnd();
            ok &= Shoot(preview, folder + QString::fromLatin1(name));
        }
    }
    return ok ? 0 : 1;
}
