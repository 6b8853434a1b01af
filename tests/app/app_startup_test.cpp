// Start-up of the application object: the flag, the second-instance notice
// and the start page's loop ended by a quit.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include "app/texts/AppTexts.h"
#include "app/application/CSingleInstanceGuard.h"
#include "app/application/CVeskaroApp.h"
#include "app/pages/CVeskaroDlg.h"
#include "platform/core/RunningFlag.h"
#include "platform/ui/MessageBox.h"
#include "support/ScriptedSeam.h"
#include "support/TempDir.h"

using namespace platform;

namespace {

// A guard on a private lock file, so tests never meet a running program.
struct PrivateGuard {
    testsupport::TempDir dir;
    std::unique_ptr<CSingleInstanceGuard> guard;
    // The lock path is set before the guard is built so it uses the test's temporary folder; the
    // destructor drops the guard before clearing the variable.
    PrivateGuard() {
        ::setenv("VESKARO_INSTANCE_LOCK", (dir / "lock").c_str(), 1);
        guard = std::make_unique<CSingleInstanceGuard>();
    }
    ~PrivateGuard() {
        guard.reset();
        ::unsetenv("VESKARO_INSTANCE_LOCK");
    }
};

// Counts visible top-level widgets; zero shows that no page opened.
int VisibleTopLevels() {
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible()) ++count;
    return count;
}

}  // namespace

TEST(VeskaroApp, FlagIsZeroAtStartAndBoundForTheEngine) {
    CVeskaroApp app;
    // Writes to m_bProcessRunning are read back through core::ReadRunningFlag, so both reach the
    // same flag.
    EXPECT_EQ(app.m_bProcessRunning.load(), 0);
    EXPECT_EQ(GetVeskaroApp(), &app);
    app.m_bProcessRunning = 1;
    EXPECT_EQ(core::ReadRunningFlag(), 1);
    app.m_bProcessRunning = 0;
    EXPECT_EQ(core::ReadRunningFlag(), 0);
    EXPECT_EQ(app.m_nFileMode, 0);
    EXPECT_EQ(app.m_nRecoveryMode, 0);
    EXPECT_EQ(app.m_pFileListCtrl, nullptr);
}

TEST(VeskaroApp, SecondInstanceShowsOnlyTheNoticeWithoutOwner) {
    PrivateGuard guard;
    // Forcing the create error to ERROR_ALREADY_EXISTS makes InitInstance take the second-instance
    // path: one notice with owner 0, return value 0, no window.
    guard.guard->m_dwCreateError = core::ERROR_ALREADY_EXISTS;
    testsupport::ScriptedSeam seam;
    CVeskaroApp app;
    EXPECT_EQ(app.InitInstance(), 0);
    ASSERT_EQ(seam.boxes.size(), 1u);
    EXPECT_EQ(seam.boxes[0].owner, 0u);
    EXPECT_EQ(seam.boxes[0].text, "Another instance of application is already running");
    EXPECT_EQ(seam.boxes[0].caption, "Vantrel Zuri Ririda v20.0");
    EXPECT_EQ(seam.boxes[0].type, ui::MB_OK | ui::MB_ICONINFORMATION);
    EXPECT_EQ(VisibleTopLevels(), 0);
}

TEST(VeskaroApp, FirstInstanceRunsTheStartPageUntilCloseIsAnsweredYes) {
    PrivateGuard guard;
    ASSERT_EQ(guard.guard->m_dwCreateError, 0u);
    testsupport::ScriptedSeam seam;
    // The first close question is answered No, the second Yes.
    seam.AnswerBox(ui::IDNO);
    seam.AnswerBox(ui::IDYES);
    CVeskaroApp app;
    int closes = 0;
    QTimer clicker;
    // Every 10 ms, the visible start page gets OnCloseApp, at most twice in all; after No the page
    // stays, and after Yes InitInstance returns.
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* page = dynamic_cast<CVeskaroDlg*>(widget); page && page->isVisible() && closes < 2) {
                ++closes;
                page->OnCloseApp();
            }
    });
    clicker.start(10);
    EXPECT_EQ(app.InitInstance(), 0);
    EXPECT_EQ(closes, 2) << "No keeps the page, Yes ends its loop";
    // The first box is the question answered No; the second, answered Yes, must have a page as its
    // owner.
    ASSERT_EQ(seam.boxes.size(), 2u);
    EXPECT_EQ(seam.boxes[1].text, "Do you want to close the application?");
    EXPECT_EQ(seam.boxes[1].type, ui::MB_YESNO | ui::MB_ICONQUESTION);
    EXPECT_NE(seam.boxes[1].owner, 0u);
}
