// Filling the file-list page: 5,000 paths added through the add-files worker
// (the real add step: duplicate test, existence test and insertion, each a
// synchronous call to the UI thread) against a baseline measured in the same
// run, the same 5,000 items inserted straight into the page's list control on
// the UI thread. Also times a folder search that finds the same files.
//
//   filelist_bench [count]        (default 5000; runs offscreen)
#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/pages/CKestrinAddMultipleFilesDlg.h"
#include "platform/core/ByteFile.h"
#include "platform/core/Paths.h"
#include "platform/ui/DialogSeam.h"
#include "platform/ui/KitControls.h"
#include "platform/ui/WinApp.h"

using namespace platform;

namespace {

// Answers the file dialog and the folder picker; lets no box run for real.
class BenchSeam : public ui::DialogSeam {
public:
    std::optional<ui::MessageBoxAnswer> OnMessageBox(const ui::MessageBoxRequest&) override {
        ++boxes;
        return ui::MessageBoxAnswer{1, false};
    }
    std::optional<std::vector<std::string>> OnFileDialog(const ui::FileDialogRequest& request) override {
        if (request.folder) return std::vector<std::string>{folder};
        return paths;
    }
    std::vector<std::string> paths;
    std::string folder;
    int boxes = 0;
};

// Presses the page's button and returns the seconds until its worker ended.
double TimeWorker(CKestrinAddMultipleFilesDlg& page, int command) {
    QElapsedTimer timer;
    timer.start();
    page.SendCommand(command);
    while (page.Worker().IsAlive()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    QCoreApplication::processEvents();
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

struct Page {
    Page() : dialog(nullptr) {
        dialog.Create();
        dialog.ShowWindow(ui::SW_SHOW);
    }
    ~Page() { dialog.DestroyWindow(); }
    CKestrinAddMultipleFilesDlg dialog;
};

}  // namespace

int main(int argc, char** argv) {
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    Q_INIT_RESOURCE(app_resources);
    ui::ApplyStyleSheet(QStringLiteral(":/style/dark.qss"));  // the program's own look
    int count = argc > 1 ? std::atoi(argv[1]) : 5000;
    if (count < 1) count = 5000;

    // The files must exist: the add step tests every path.
    char folderTemplate[] = "/tmp/filelist-bench-XXXXXX";
    if (!::mkdtemp(folderTemplate)) {
        std::perror("mkdtemp");
        return 1;
    }
    std::string folder = folderTemplate;
    BenchSeam seam;
    ui::InstallDialogSeam(&seam);
    seam.folder = folder;
    for (int i = 0; i < count; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "damaged report %05d.docx", i);
        std::string path = core::JoinPath(folder, name);
        if (!core::WriteWholeFile(path, "PK")) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        seam.paths.push_back(path);
    }

    // Baseline: the same items inserted straight into the list control.
    double baseline = 0;
    {
        Page page;
        ui::ListCtrl* list = page.dialog.List(CKestrinAddMultipleFilesDlg::IDC_LIST);
        QElapsedTimer timer;
        timer.start();
        for (const std::string& path : seam.paths) {
            int index = list->InsertItem(list->GetItemCount(), path, 0);
            list->EnsureVisible(index);
        }
        QCoreApplication::processEvents();
        baseline = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    }

    double added = 0, searched = 0;
    int addedItems = 0, searchedItems = 0;
    {
        Page page;
        added = TimeWorker(page.dialog, CKestrinAddMultipleFilesDlg::IDC_ADD_FILES);
        addedItems = page.dialog.List(CKestrinAddMultipleFilesDlg::IDC_LIST)->GetItemCount();
    }
    {
        Page page;
        searched = TimeWorker(page.dialog, CKestrinAddMultipleFilesDlg::IDC_SEARCH_FILES);
        searchedItems = page.dialog.List(CKestrinAddMultipleFilesDlg::IDC_LIST)->GetItemCount();
    }
    ui::InstallDialogSeam(nullptr);
    core::RemoveTree(folder);

    std::printf("paths: %d (notices shown: %d)\n", count, seam.boxes);
    std::printf("baseline, direct insertion into the list: %8.3f s\n", baseline);
    std::printf("Add files worker (%d items):           %8.3f s  ratio %.1f  %s\n", addedItems, added,
                baseline > 0 ? added / baseline : 0.0, added < 10.0 ? "(under 10 s)" : "(10 s or more)");
    std::printf("Search files worker (%d items):        %8.3f s  ratio %.1f\n", searchedItems, searched,
                baseline > 0 ? searched / baseline : 0.0);
    return addedItems == count && searchedItems == count ? 0 : 1;
}
