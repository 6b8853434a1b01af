// Every kind of message box, file dialog and folder picker that the pages
// show opens with its centre over the centre of its page: notices and
// questions (from the UI thread and from workers), the extended box that
// belongs to no page, the open-file dialogs and the folder pickers. The
// real dialogs run (no seam); a timer answers each one once it is on
// screen. Run offscreen, and under a virtual X display by CTest (Qt's own
// placement guesses a window frame there and misses by 10 x 40 pixels).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>

#include "app/pages/CKestrinAddMultipleFilesDlg.h"
#include "app/pages/CKestrinRecoveryModeDlg.h"
#include "app/pages/CKestrinSaveFilesDlg.h"
#include "app/application/CVeskaroApp.h"
#include "app/pages/CVeskaroDlg.h"
#include "platform/ui/MessageBox.h"
#include "support/QtWait.h"
#include "support/TempDir.h"

namespace ui = platform::ui;

namespace {

constexpr int kFewPixels = 3;

// Where the dialog that a trigger opened stood, and over which page.
struct Seen {
    QRect dialog;
    QRect page;
    QString kind;
};

class DialogPlacement : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("TMPDIR", dir.path().c_str(), 1);
        ::setenv("XDG_CACHE_HOME", dir.path().c_str(), 1);
        app = std::make_unique<CVeskaroApp>();
        start = std::make_unique<CVeskaroDlg>();
        mode = std::make_unique<CKestrinRecoveryModeDlg>(start.get());
        fileList = std::make_unique<CKestrinAddMultipleFilesDlg>(mode.get());
        save = std::make_unique<CKestrinSaveFilesDlg>(fileList.get());
    }
    void TearDown() override {
        save.reset();
        fileList.reset();
        mode.reset();
        start.reset();
        app.reset();
        ::unsetenv("TMPDIR");
        ::unsetenv("XDG_CACHE_HOME");
    }

    // Shows page alone, away from the middle of the screen (so that a
    // dialog centred on the screen misses it), and waits until it is on
    // screen and active.
    void ShowPage(CWizardPage& page) {
        for (QWidget* window : QApplication::topLevelWidgets()) window->hide();
        page.Create();
        const QRect area = page.screen()->availableGeometry();
        page.move(area.left() + 20, area.top() + 30);
        page.show();
        page.activateWindow();
        ASSERT_TRUE(testsupport::WaitUntil([&] {
            return page.windowHandle() && page.windowHandle()->isExposed() && page.pos() == area.topLeft() + QPoint(20, 30);
        }));
    }

    // Runs trigger, then answers the first box or dialog that shows once
    // it is on screen (No, else OK; a file dialog is cancelled) and waits
    // until done() holds. Returns where that dialog stood once it settled:
    // under a window manager a move reaches the window some moments after
    // it is first exposed, so the place is taken when the dialog stands
    // centred, or after a generous while when it never does.
    Seen Observe(const std::function<void()>& trigger, const std::function<bool()>& done) {
        Seen seen;
        QTimer poll;
        QElapsedTimer exposed;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(window);
                auto* picker = qobject_cast<QFileDialog*>(window);
                if ((!box && !picker) || !window->isVisible() || !window->windowHandle() ||
                    !window->windowHandle()->isExposed())
                    continue;
                seen.dialog = window->frameGeometry();
                seen.kind = window->metaObject()->className();
                for (QWidget* page : QApplication::topLevelWidgets())
                    if (page->isVisible() && page != window && qobject_cast<CWizardPage*>(page))
                        seen.page = page->frameGeometry();
                if (!exposed.isValid()) exposed.start();
                if (!IsCentred(seen) && exposed.elapsed() < 3000) return;
                poll.stop();
                if (picker) {
                    picker->reject();
                } else {
                    QAbstractButton* answer = box->button(QMessageBox::No);
                    if (!answer) answer = box->button(QMessageBox::Ok);
                    answer->click();
                }
                return;
            }
        });
        poll.start(5);
        QTimer::singleShot(0, trigger);
        EXPECT_TRUE(testsupport::WaitUntil([&] { return !poll.isActive() && done(); }, 20000));
        return seen;
    }

    // A box from a worker thread, as the workers show theirs.
    Seen ObserveFromWorker(const std::function<void()>& call) {
        std::atomic<bool> returned{false};
        std::thread worker;
        Seen seen = Observe(
            [&] {
                worker = std::thread([&] {
                    call();
                    returned = true;
                });
            },
            [&] { return returned.load(); });
        worker.join();
        return seen;
    }

    static bool IsCentred(const Seen& seen) {
        const QPoint miss = seen.dialog.center() - seen.page.center();
        return seen.page.isValid() && std::abs(miss.x()) <= kFewPixels && std::abs(miss.y()) <= kFewPixels;
    }

    static void ExpectCentred(const Seen& seen, const char* what) {
        ASSERT_TRUE(seen.dialog.isValid()) << what << ": no dialog showed";
        ASSERT_TRUE(seen.page.isValid()) << what << ": no page under it";
        const QPoint miss = seen.dialog.center() - seen.page.center();
        EXPECT_LE(std::abs(miss.x()), kFewPixels) << what << " (" << qPrintable(seen.kind) << ") misses by " << miss.x()
                                                  << "," << miss.y();
        EXPECT_LE(std::abs(miss.y()), kFewPixels) << what << " (" << qPrintable(seen.kind) << ") misses by " << miss.x()
                                                  << "," << miss.y();
    }

    static bool WorkerEnded(CWizardPage& page) { return !page.Worker().IsAlive(); }

    testsupport::TempDir dir;
    std::unique_ptr<CVeskaroApp> app;
    std::unique_ptr<CVeskaroDlg> start;
    std::unique_ptr<CKestrinRecoveryModeDlg> mode;
    std::unique_ptr<CKestrinAddMultipleFilesDlg> fileList;
    std::unique_ptr<CKestrinSaveFilesDlg> save;
};

TEST_F(DialogPlacement, BoxesOfThePagesOpenOverTheirPage) {
    ShowPage(*start);
    // Next with no path: a notice on the UI thread.
    ExpectCentred(Observe([&] { start->SendCommand(1008); }, [] { return true; }), "notice");

    ShowPage(*fileList);
    // Close: a Yes/No question (answered No).
    ExpectCentred(Observe([&] { fileList->OnCloseApp(); }, [] { return true; }), "question");
    // A worker's notice, and the box with "Do not show again" that belongs
    // to no page (centred over the page the user is on).
    ExpectCentred(ObserveFromWorker([&] {
                      ui::KitMessageBox(fileList->GetSafeHwnd(), "A notice from a worker.", "Caption",
                                        ui::MB_OK | ui::MB_ICONINFORMATION);
                  }),
                  "worker's notice");
    ExpectCentred(ObserveFromWorker([&] {
                      int checked = 0;
                      ui::KitMessageBoxEx("/x/a.docx already exist in the list.", "Caption",
                                          ui::MB_OK | ui::MB_ICONINFORMATION, true, "Do not show again", &checked);
                  }),
                  "box without owner");
}

TEST_F(DialogPlacement, FileDialogsAndFolderPickersOpenOverTheirPage) {
    ShowPage(*start);
    ExpectCentred(Observe([&] { start->SendCommand(1009); }, [] { return true; }), "open-file dialog");

    ShowPage(*fileList);
    // Add files and Search files show theirs from the page's worker.
    ExpectCentred(Observe([&] { fileList->OnAddFiles(); }, [&] { return WorkerEnded(*fileList); }),
                  "multiple-selection open-file dialog");
    ExpectCentred(Observe([&] { fileList->OnSearchFiles(); }, [&] { return WorkerEnded(*fileList); }),
                  "folder picker of the search");

    ShowPage(*save);
    ExpectCentred(Observe([&] { save->SendCommand(CKestrinSaveFilesDlg::IDC_BROWSE); }, [] { return true; }),
                  "folder picker of the destination");
}

}  // namespace
