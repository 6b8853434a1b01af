// The preview page around its worker: the layout of each mode, the progress
// handlers, the busy refusal while a worker runs, waiting for a stopped
// worker, the worker's notice, and Next to the save page.
#include <QFrame>
#include <QPointer>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTreeWidget>

#include "PreviewFixture.h"
#include "app/texts/AppTexts.h"
#include "app/texts/WorkerTexts.h"
#include "app/pages/CKestrinSaveFilesDlg.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UiBridge.h"

using namespace platform;
using namespace testsupport;
using Page = CKestrinFilePreviewDlg;

namespace {

class PreviewPageTest : public PreviewFixture {};

TEST_F(PreviewPageTest, EachModeHasItsOwnLayout) {
    Run(Input("report.docx", PackageBytes({"Text"})), RECOVERY_STANDARD);
    QFrame* pane = preview->m_browser.Host();
    ASSERT_NE(pane, nullptr);
    const int thumbnailsLeft = preview->GetDlgItem(Page::IDC_THUMBNAILS)->geometry().left();
    EXPECT_EQ(pane->geometry(), QRect(8, 100, thumbnailsLeft - 8, 320));
    EXPECT_TRUE(pane->isVisible());
    EXPECT_FALSE(Shown(Page::IDC_LOG));
    EXPECT_TRUE(Shown(Page::IDC_THUMBNAILS));

    Run(Input("report.docx", PackageBytes({"Text"})), RECOVERY_ADVANCED);
    EXPECT_EQ(preview->m_browser.Host(), nullptr);
    EXPECT_TRUE(Shown(Page::IDC_LOG));
    auto* log = qobject_cast<QTreeWidget*>(preview->List(Page::IDC_LOG)->ItemView());
    ASSERT_NE(log, nullptr);
    ASSERT_EQ(log->columnCount(), 1);
    EXPECT_EQ(log->headerItem()->text(0), QStringLiteral(" "));
    EXPECT_EQ(log->columnWidth(0), log->viewport()->width()) << "as wide as the list: its lines are short";
    EXPECT_TRUE(Shown(Page::IDC_THUMBNAILS));
    EXPECT_EQ(preview->List(Page::IDC_THUMBNAILS)->GetView(), ui::ListCtrl::View::Icon);
}

// The log of a package with twenty pictures is longer than the list: it
// follows its lines, so the last one is in sight when the worker ends, and
// its column is the list's width (no horizontal scroll bar for short lines).
TEST_F(PreviewPageTest, LogFollowsItsLastLineWithoutANeedlessScrollBar) {
    std::vector<std::pair<std::string, std::string>> pictures;
    for (int i = 1; i <= 20; ++i)
        pictures.emplace_back("word/media/image" + std::to_string(i) + ".png", PictureBytes(Qt::red));
    Run(Input("pictures.docx", PackageBytes({"Text"}, pictures)), RECOVERY_ADVANCED);
    auto* log = qobject_cast<QTreeWidget*>(preview->List(Page::IDC_LOG)->ItemView());
    ASSERT_NE(log, nullptr);
    ASSERT_GT(log->topLevelItemCount(), 20);
    ASSERT_TRUE(log->verticalScrollBar()->isVisible()) << "the log is longer than the list";
    const QRect last = log->visualItemRect(log->topLevelItem(log->topLevelItemCount() - 1));
    EXPECT_TRUE(log->viewport()->rect().contains(last)) << "the last line is out of sight";
    EXPECT_EQ(log->topLevelItem(log->topLevelItemCount() - 1)->text(0).toStdString(), app::kCompletedStatus);
    EXPECT_EQ(log->columnWidth(0), log->viewport()->width());
    EXPECT_FALSE(log->horizontalScrollBar()->isVisible());
}

// A long rendering: the pane's viewport and scroll bars lie wholly inside the
// page, and no other control of the page covers any part of the pane.
TEST_F(PreviewPageTest, PaneAndItsScrollBarsAreWhollyInSight) {
    Run(Input("long.docx", PackageBytes(std::vector<std::string>(200, "A line of recovered text"))),
        RECOVERY_STANDARD);
    QTextBrowser* browser = preview->m_browser.Browser();
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(browser->verticalScrollBar()->isVisible()) << "the rendering is longer than the pane";
    QFrame* pane = preview->m_browser.Host();
    const QWidget* parts[] = {browser->viewport(), browser->verticalScrollBar()};
    for (const QWidget* part : parts) {
        const QRect onPage(part->mapTo(preview, QPoint(0, 0)), part->size());
        EXPECT_TRUE(preview->rect().contains(onPage)) << part->metaObject()->className();
        EXPECT_TRUE(pane->geometry().contains(onPage)) << part->metaObject()->className();
    }
    for (QWidget* control : preview->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (control == pane || !control->isVisible()) continue;
        EXPECT_FALSE(control->geometry().intersects(pane->geometry()))
            << control->metaObject()->className() << " " << control->property("controlId").toInt();
    }
}

TEST_F(PreviewPageTest, ProgressHandlersClampAndANewRangeStartsAtZero) {
    Run(dir / "missing.docx", RECOVERY_ADVANCED);  // the worker ends at once
    const core::HWND page = preview->GetSafeHwnd();
    struct Step {
        core::UINT msg;
        core::WPARAM wParam;
        core::LPARAM lParam;
        int pos, max;
    };
    const Step steps[] = {
        {core::WM_PROGRESS_RANGE, 0, 1000, 0, 1000}, {core::WM_PROGRESS_POS, 400, 0, 400, 1000},
        {core::WM_PROGRESS_POS, 0, 0, 400, 1000},  // position 0 is ignored
        {core::WM_PROGRESS_POS, 5000, 0, 1000, 1000},  // clamped
        {core::WM_PROGRESS_RANGE, 0, 100, 0, 100},  {core::WM_PROGRESS_POS, 60, 0, 60, 100},
        {core::WM_PROGRESS_RANGE, 0, 100, 0, 100},  // the same range again still resets
        {core::WM_PROGRESS_RANGE, 10, 20, 10, 20},  // 0 lies below the range: its low end
    };
    for (const Step& step : steps) {
        EXPECT_EQ(core::SendMessage(page, step.msg, step.wParam, step.lParam), 1);
        EXPECT_EQ(Bar()->GetPos(), step.pos);
        EXPECT_EQ(Bar()->maximum(), step.max);
    }
}

TEST_F(PreviewPageTest, CloseBackAndHomeAreRefusedWhileTheWorkerRuns) {
    Open(Input("report.docx", PackageBytes({"Text"}, {{"word/media/image1.png", PictureBytes(Qt::red)}})),
         RECOVERY_STANDARD);
    int pressed = 0;
    OnItemInserted(Page::IDC_THUMBNAILS, [&](int) {
        // The worker waits for this insertion: it runs, the flag is 1.
        for (int id : {int(ui::IDCANCEL), kPreviewCloseIcon, kPreviewBack, kPreviewHome}) {
            preview->Button(id)->click();
            ++pressed;
        }
        EXPECT_EQ(app->m_bProcessRunning.load(), 1);
        EXPECT_TRUE(preview->isVisible());
        EXPECT_FALSE(mode->isVisible());
        EXPECT_FALSE(start.isVisible());
        EXPECT_TRUE(Exists(WorkFolder() + "/temp.mht"));
    });
    WaitForEnd();
    EXPECT_EQ(pressed, 4);
    ASSERT_EQ(seam.boxes.size(), 4u);
    for (const auto& box : seam.boxes) {
        EXPECT_EQ(box.text, app::kBusyText);
        EXPECT_EQ(box.type, ui::MB_OK | ui::MB_ICONINFORMATION);
        EXPECT_EQ(box.owner, preview->GetSafeHwnd());
    }
    EXPECT_EQ(Status(), app::kCompletedStatus) << "the worker went on undisturbed";

    // Once it has ended they work: Home shows the start page.
    preview->Button(kPreviewHome)->click();
    EXPECT_TRUE(start.isVisible());
    EXPECT_FALSE(preview->isVisible());
}

TEST_F(PreviewPageTest, BackAfterAStopWaitsForTheWorkersEnd) {
    std::vector<std::pair<std::string, std::string>> pictures;
    for (int i = 1; i <= 20; ++i)
        pictures.emplace_back("word/media/image" + std::to_string(i) + ".png", PictureBytes(Qt::red));
    Open(Input("report.docx", PackageBytes({"Text"}, pictures)), RECOVERY_STANDARD);
    bool aliveAtBack = false, backReturned = false;
    std::string statusAfterBack;
    OnItemInserted(Page::IDC_THUMBNAILS, [&](int row) {
        if (row != 0) return;
        seam.AnswerBox(ui::IDYES);
        preview->Button(kPreviewStop)->click();
        // Back from the event loop, once this insertion has returned to the
        // worker (a wait inside it would hold the worker up).
        QTimer::singleShot(0, [&] {
            aliveAtBack = preview->Worker().IsAlive();
            preview->Button(kPreviewBack)->click();
            statusAfterBack = Status();
            backReturned = true;
        });
    });
    ASSERT_TRUE(WaitUntil([&] { return backReturned; }));
    EXPECT_TRUE(aliveAtBack);
    EXPECT_FALSE(preview->Worker().IsAlive()) << "Back returned only after the worker's end";
    // A Stop ends the thumbnail loop; the preview ends through its usual
    // end path before the page is left.
    EXPECT_EQ(statusAfterBack, app::kCompletedStatus);
    EXPECT_EQ(Thumbnails(), Labels(1));
    EXPECT_TRUE(preview->IsWindowDestroyed());
    EXPECT_TRUE(mode->isVisible());
    EXPECT_FALSE(Exists(WorkFolder()));
    EXPECT_EQ(app->m_bProcessRunning.load(), 0);
}

// Records on which thread each box is answered.
class ThreadSeam : public ScriptedSeam {
public:
    std::optional<ui::MessageBoxAnswer> OnMessageBox(const ui::MessageBoxRequest& request) override {
        onUiThread.push_back(ui::IsUiThread());
        return ScriptedSeam::OnMessageBox(request);
    }
    std::vector<bool> onUiThread;
};

TEST_F(PreviewPageTest, MissingFileNoticeIsShownOnTheUiThread) {
    ThreadSeam threadSeam;
    Open(dir / "gone.docx", RECOVERY_STANDARD);
    const std::string marker = PlantInWorkFolder();  // before the worker's first step
    WaitForEnd();
    ASSERT_EQ(threadSeam.boxes.size(), 1u);
    EXPECT_EQ(threadSeam.onUiThread, std::vector<bool>{true});
    const ui::MessageBoxRequest& box = threadSeam.boxes[0];
    EXPECT_EQ(box.text, "Selected file is not valid.Please select another file to recover.");
    EXPECT_EQ(box.caption, app::kAppCaption);
    EXPECT_EQ(box.type, ui::MB_OK | ui::MB_ICONINFORMATION);
    EXPECT_EQ(box.owner, preview->GetSafeHwnd());
    // Nothing else changed: the page stays idle.
    EXPECT_EQ(app->m_bProcessRunning.load(), 0);
    EXPECT_FALSE(Shown(Page::IDC_STATUS));
    EXPECT_FALSE(Shown(Page::IDC_STOP));
    EXPECT_FALSE(Shown(Page::IDC_PROGRESS));
    EXPECT_TRUE(Shown(Page::IDC_NEXT));
    EXPECT_TRUE(Exists(marker));
    EXPECT_EQ(PaneText(), "");
}

TEST_F(PreviewPageTest, NextOpensAFreshSavePageEachTime) {
    Run(Input("report.docx", PackageBytes({"Text"})), RECOVERY_STANDARD);
    preview->Button(kPreviewNext)->click();
    QPointer<CKestrinSaveFilesDlg> first = preview->m_pSaveFilesDlg;
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(preview->isVisible());
    EXPECT_EQ(first->GetParent(), preview);

    first->Button(1010)->click();  // Back to this page
    EXPECT_TRUE(preview->isVisible());
    preview->Button(kPreviewNext)->click();
    EXPECT_TRUE(first.isNull()) << "the old save page object was deleted";
    ASSERT_NE(preview->m_pSaveFilesDlg, nullptr);
    EXPECT_TRUE(preview->m_pSaveFilesDlg->isVisible());
}

}  // namespace
