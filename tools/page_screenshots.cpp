// Saves PNG pictures of the start page, the recovery-mode page, the About
// box, the file-list page with twenty files, with a notice over it (the
// whole screen, so its place shows) and as its workers show it while they
// run, the save page with its box ticked and, given a document, the preview
// page in both modes after its worker has run on it, and the Advanced
// preview of a package with twenty pictures, into a folder, for looking at
// the finished look (run by tools/screenshots.sh under a virtual display).
// Not part of the program.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <vector>
#include <string>

#include "app/pages/CKestrinAboutDlg.h"
#include "app/pages/CKestrinAddMultipleFilesDlg.h"
#include "app/pages/CKestrinFilePreviewDlg.h"
#include "app/pages/CKestrinRecoveryModeDlg.h"
#include "app/pages/CKestrinSaveFilesDlg.h"
#include "app/application/CVeskaroApp.h"
#include "app/pages/CVeskaroDlg.h"
#include "platform/core/ByteFile.h"
#include "platform/core/Paths.h"
#include "platform/core/ZipWriter.h"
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

// Runs trigger, which shows a message box, and once the box is on screen
// saves the whole screen (the box over its page) and presses its OK.
bool ShootScreenWithBox(const std::function<void()>& trigger, const QString& path) {
    bool saved = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(window);
            if (!box || !box->isVisible() || !box->windowHandle() || !box->windowHandle()->isExposed()) continue;
            poll.stop();
            for (int i = 0; i < 20; ++i) {  // let the box paint
                QApplication::processEvents(QEventLoop::AllEvents, 20);
                QThread::msleep(10);
            }
            saved = box->screen()->grabWindow(0).save(path, "PNG");
            if (QAbstractButton* ok = box->button(QMessageBox::Ok)) ok->click();
            return;
        }
    });
    poll.start(20);
    trigger();  // returns once the box has been answered
    std::printf("%s %s\n", saved ? "saved" : "FAILED", qPrintable(path));
    return saved;
}

// Writes a package with a few paragraphs and `count` pictures into folder;
// returns its path ("" on failure).
std::string WritePackageWithPictures(const QString& folder, int count) {
    namespace core = platform::core;
    const std::string root = QDir(folder).absolutePath().toStdString();
    const std::string parts = core::JoinPath(root, "parts");
    bool ok = core::MakeDirectory(root) && core::MakeDirectory(parts) && core::MakeDirectory(core::JoinPath(parts, "word")) &&
              core::MakeDirectory(core::JoinPath(parts, "word/media"));
    std::string body;
    for (const char* text : {"Annual report", "Twenty pictures follow."})
        body += std::string("<w:p><w:r><w:t>") + text + "</w:t></w:r></w:p>";
    ok = ok && core::WriteWholeFile(core::JoinPath(parts, "[Content_Types].xml"),
                                    "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/"
                                    "package/2006/content-types\"/>") &&
         core::WriteWholeFile(core::JoinPath(parts, "word/document.xml"),
                              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document xmlns:w=\"http://"
                              "schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" +
                                  body + "<w:sectPr/></w:body></w:document>");
    std::vector<std::string> names{"[Content_Types].xml", "word/document.xml"};
    for (int i = 1; i <= count && ok; ++i) {
        QImage picture(160, 120, QImage::Format_RGB32);
        picture.fill(QColor::fromHsv((i * 360 / count) % 360, 140, 220));
        QPainter painter(&picture);
        painter.drawText(picture.rect(), Qt::AlignCenter, QString::number(i));
        painter.end();
        const std::string name = "word/media/image" + std::to_string(i) + ".png";
        ok = picture.save(QString::fromStdString(core::JoinPath(parts, name)), "PNG");
        names.push_back(name);
    }
    const std::string package = core::JoinPath(root, "pictures.docx");
    core::ZipWriter* zip = ok ? core::ZipWriterCreate(package) : nullptr;
    for (const std::string& name : names) ok = ok && core::ZipWriterAddFile(zip, name, core::JoinPath(parts, name));
    ok = core::ZipWriterClose(zip) == 1 && ok;
    return ok ? package : std::string();
}

// Shows the preview page for file in recoveryMode once its worker has ended.
bool ShootPreview(CVeskaroApp& theApp, CKestrinRecoveryModeDlg& mode, const std::string& file, int recoveryMode,
                  const QString& path) {
    theApp.m_nFileMode = FILE_MODE_SINGLE;
    theApp.m_nRecoveryMode = recoveryMode;
    theApp.m_strSelectedFile = file;
    CKestrinFilePreviewDlg preview(&mode);
    preview.Create();
    preview.show();
    preview.Worker().WaitForEnd();
    return Shoot(preview, path);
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
    // A notice over the page: Remove files with no file selected.
    fileList.show();
    ok &= ShootScreenWithBox([&] { fileList.SendCommand(CKestrinAddMultipleFilesDlg::IDC_REMOVE_FILES); },
                             folder + QStringLiteral("/notice-over-file-list-page.png"));
    fileList.hide();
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
    save.CheckBox(CKestrinSaveFilesDlg::IDC_SAVE_IMAGES)->setChecked(true);  // as the page opens
    ok &= Shoot(save, folder + QStringLiteral("/save-page.png"));
    save.CheckBox(CKestrinSaveFilesDlg::IDC_SAVE_IMAGES)->setChecked(false);
    ok &= Shoot(save, folder + QStringLiteral("/save-page-unticked.png"));

    // The preview page in each mode, once its worker has run to its end.
    if (argc == 3) {
        const std::string document = QDir(QString::fromLocal8Bit(argv[2])).absolutePath().toStdString();
        ok &= ShootPreview(theApp, mode, document, RECOVERY_STANDARD, folder + QStringLiteral("/preview-page-standard.png"));
        ok &= ShootPreview(theApp, mode, document, RECOVERY_ADVANCED, folder + QStringLiteral("/preview-page-advanced.png"));
    }
    // The Advanced preview of twenty pictures: its log is longer than the list.
    const std::string pictures = WritePackageWithPictures(scratch.path() + QStringLiteral("/pictures"), 20);
    if (pictures.empty()) std::printf("FAILED to write the package of twenty pictures\n");
    ok &= !pictures.empty() &&
          ShootPreview(theApp, mode, pictures, RECOVERY_ADVANCED,
                       folder + QStringLiteral("/preview-page-advanced-20-pictures.png"));
    return ok ? 0 : 1;
}
