// The frame that every page shares: keys, dragging, the Help menu, Close,
// the busy refusal, Stop, the page chain and waiting for a stopped worker.
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <atomic>

#include "PageFixture.h"
#include "app/texts/AppTexts.h"
#include "app/pages/CKestrinAboutDlg.h"
#include "app/pages/CKestrinAddMultipleFilesDlg.h"
#include "app/pages/CKestrinFilePreviewDlg.h"
#include "app/pages/CKestrinRecoveryModeDlg.h"
#include "app/pages/CVeskaroDlg.h"
#include "platform/ui/KitControls.h"
#include "platform/ui/MessageBox.h"

using namespace platform;
using testsupport::AnswerNextMenu;
using testsupport::RunModalWith;

namespace {

// Command ids shared by the wizard pages; they are per page, since on the start page 1010 is the
// close icon (see the Yes step of the Close test) while later pages use 1010 as Back.
constexpr int kNext = 1008, kBack = 1010, kHome = 1031, kStop = 1033;

// Every helper reaches a page by clicking the real buttons, so the page chain, the stored page
// pointers and the flags end up as a user would leave them.
class FrameTest : public testsupport::PageFixture {
protected:
    // Writes a two-byte file named report.docx in the fixture's folder; each call overwrites the
    // same file and returns the same path.
    std::string ValidDocx() {
        std::string path = dir / "report.docx";
        core::WriteWholeFile(path, "PK");
        return path;
    }
    // Start page shown; Next taken with one file or several files.
    CKestrinRecoveryModeDlg* OpenModePage(CVeskaroDlg& start, bool multiple) {
        start.Create();
        start.ShowWindow(ui::SW_SHOW);
        if (multiple) {
            start.Radio(1001)->click();
        } else {
            start.Edit(1004)->setText(QString::fromStdString(ValidDocx()));
        }
        start.Button(kNext)->click();
        // Callers dereference this pointer, so Next is expected to have opened the recovery-mode
        // page.
        return start.m_pRecoveryModeDlg;
    }
    // Single-file mode leads to the preview page and multiple mode to the file-list page; both are
    // returned as the common page type.
    CWizardPage* OpenThirdPage(CVeskaroDlg& start, bool multiple) {
        CKestrinRecoveryModeDlg* mode = OpenModePage(start, multiple);
        mode->Button(kNext)->click();
        if (multiple) return mode->m_pAddMultipleFilesDlg;
        // The preview page starts its worker at once; it finds no package in
        // the file and ends, and the frame is then tested alone.
        mode->WaitForWorkers();
        return mode->m_pFilePreviewDlg;
    }
};

// Counts the About dialogs still visible among all top-level widgets; 0 shows the OK click really
// closed them.
int VisibleAboutBoxes() {
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<CKestrinAboutDlg*>(widget) && widget->isVisible()) ++count;
    return count;
}

}  // namespace

TEST_F(FrameTest, EnterAndEscapeDoNothingOnEveryPage) {
    for (bool multiple : {false, true}) {
        CVeskaroDlg start;
        CWizardPage* third = OpenThirdPage(start, multiple);
        CKestrinRecoveryModeDlg* mode = start.m_pRecoveryModeDlg;
        ASSERT_NE(third, nullptr);
        // The start page holds a valid path, so an Enter that reached Next
        // would open a new page.
        start.Edit(1004)->setText(QString::fromStdString(ValidDocx()));
        start.Radio(1000)->click();
        // The hidden earlier pages are shown again one at a time so each can take the keys.
        for (CWizardPage* page : std::vector<CWizardPage*>{&start, mode, third}) {
            page->ShowWindow(ui::SW_SHOW);
            QList<QWidget*> targets = page->findChildren<QWidget*>();
            targets.push_back(page);
            for (QWidget* target : targets) {
                // Controls that cannot take focus are skipped, since setFocus would fail and the
                // key would land elsewhere; the page itself is always tried.
                if (target != page && target->focusPolicy() == Qt::NoFocus) continue;
                for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
                    target->setFocus();
                    QTest::keyClick(target, key);
                }
            }
            // TemplateId in the message tells which page was closed by a key.
            EXPECT_TRUE(page->isVisible()) << page->TemplateId();
        }
        EXPECT_TRUE(seam.boxes.empty());
        // Unchanged pointers show that no key replaced or added a page in the chain.
        EXPECT_EQ(start.m_pRecoveryModeDlg, mode);
        EXPECT_EQ(mode->m_pFilePreviewDlg ? static_cast<CWizardPage*>(mode->m_pFilePreviewDlg)
                                          : mode->m_pAddMultipleFilesDlg,
                  third);
    }
}

TEST_F(FrameTest, DragsByFreePointsButNotByControls) {
    CVeskaroDlg start;
    start.Create();
    start.ShowWindow(ui::SW_SHOW);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&start));
    struct Case {
        const char* what;
        QWidget* widget;
        bool drags;
    };
    const Case cases[] = {
        {"banner", start.FirstOfKind("bitmap"), true},
        {"group frame", start.FirstOfKind("group"), true},
        {"Next button", start.Button(kNext), false},
        {"path edit", start.Edit(1004), false},
    };
    for (const Case& c : cases) {
        // Each case starts from the same place so the expected positions are absolute: a drag of
        // (40, 25) from (100, 100) gives (140, 125) when the window follows, and (100, 100) when
        // it does not.
        start.move(100, 100);
        QTest::qWait(20);
        QWindow* window = start.windowHandle();
        // The press point is 5 pixels below the widget's top edge at its horizontal centre, in
        // window coordinates.
        QPoint from = c.widget->mapTo(&start, QPoint(c.widget->width() / 2, 5));
        QTest::mousePress(window, Qt::LeftButton, {}, from);
        QTest::mouseMove(window, from + QPoint(40, 25));
        // Released where the pointer is now: in the moved window that is `from`
        // again when the window followed.
        QPoint now = c.drags ? from : from + QPoint(40, 25);
        QTest::mouseRelease(window, Qt::LeftButton, {}, now);
        QPoint expected = c.drags ? QPoint(140, 125) : QPoint(100, 100);
        EXPECT_EQ(start.pos(), expected) << c.what;
    }
    // The minimize icon button.
    start.Button(1007)->click();
    EXPECT_TRUE(start.isMinimized());
}

TEST_F(FrameTest, HelpMenuDismissedHelpAndAbout) {
    CVeskaroDlg start;
    CWizardPage* preview = OpenThirdPage(start, false);
    for (CWizardPage* page : std::vector<CWizardPage*>{&start, preview}) {
        // The Help button has id 1005 on the start page and 1004 on the preview page.
        int helpId = page == &start ? 1005 : 1004;
        seam.openedAddresses.clear();

        // A menu answer of 0 stands for a dismissed menu, which must open no address.
        AnswerNextMenu(0);
        page->Button(helpId)->click();
        EXPECT_EQ(page->Button(helpId)->GetMenuResult(), 0);
        EXPECT_TRUE(seam.openedAddresses.empty());

        AnswerNextMenu(ID_HELP_HELP);
        page->Button(helpId)->click();
        EXPECT_EQ(seam.openedAddresses, std::vector<std::string>{app::kHelpAddress});

        // About opens also while a worker's flag reads 1, and closes with OK.
        app->m_bProcessRunning = 1;
        int aboutSeen = 0;
        // About is modal, so the click blocks; this 10 ms timer runs inside that modal loop, finds
        // the visible About box and presses its OK.
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* about = qobject_cast<CKestrinAboutDlg*>(widget); about && about->isVisible()) {
                    ++aboutSeen;
                    about->Button(1)->click();
                }
        });
        closer.start(10);
        AnswerNextMenu(ID_HELP_ABOUT);
        page->Button(helpId)->click();
        EXPECT_EQ(aboutSeen, 1);
        EXPECT_EQ(VisibleAboutBoxes(), 0);
        // About leaves the busy flag as it found it; the flag is then cleared so the next page's
        // turn starts idle.
        EXPECT_EQ(app->m_bProcessRunning.load(), 1);
        app->m_bProcessRunning = 0;
    }
    EXPECT_TRUE(seam.boxes.empty());
}

TEST_F(FrameTest, CloseAnsweredNoThenYesOnEachPage) {
    enum class Target { Start, Mode, Preview, FileList };
    for (Target target : {Target::Start, Target::Mode, Target::Preview, Target::FileList}) {
        SCOPED_TRACE(static_cast<int>(target));
        seam.boxes.clear();
        CVeskaroDlg start;
        std::string marker;
        bool yesRan = false;
        // The lambda runs inside the start page's modal loop; the result says whether that loop
        // ended, which here only the Yes answer should cause.
        bool ended = RunModalWith(start, [&] {
            CWizardPage* page = &start;
            if (target == Target::Mode) page = OpenModePage(start, false);
            if (target == Target::Preview) page = OpenThirdPage(start, false);
            if (target == Target::FileList) page = OpenThirdPage(start, true);
            // A marker in the work folder shows afterwards whether closing emptied it.
            marker = PlantInWorkFolder();
            seam.AnswerBox(ui::IDNO);
            page->Button(ui::IDCANCEL)->click();
            EXPECT_TRUE(page->isVisible());
            EXPECT_TRUE(Exists(marker));
            // A quit posted by No would end the run before this runs.
            QTimer::singleShot(50, [&, page] {
                yesRan = true;
                seam.AnswerBox(ui::IDYES);
                page->Button(target == Target::Start ? 1010 : 1007)->click();  // the close icon
            });
        });
        EXPECT_TRUE(ended);
        EXPECT_TRUE(yesRan);
        // One question for No and one for Yes; any extra box means a close asked twice or a busy
        // notice appeared.
        ASSERT_EQ(seam.boxes.size(), 2u);
        for (const auto& box : seam.boxes) {
            EXPECT_EQ(box.text, app::kCloseQuestion);
            EXPECT_EQ(box.caption, app::kAppCaption);
            EXPECT_EQ(box.type, ui::MB_YESNO | ui::MB_ICONQUESTION);
            EXPECT_NE(box.owner, 0u);
        }
        EXPECT_EQ(Exists(marker), target == Target::Start) << "only the start page leaves the work folder";
    }
}

TEST_F(FrameTest, BusyPagesRefuseCloseBackAndHome) {
    for (bool multiple : {false, true}) {
        CVeskaroDlg start;
        CWizardPage* page = OpenThirdPage(start, multiple);
        // The file-list page has its own busy flag, the preview page uses the application-wide
        // one; a reference is taken so the test sets the same atomic the page reads.
        std::atomic<int>& flag = multiple ? static_cast<CKestrinAddMultipleFilesDlg*>(page)->m_bListBusy
                                          : app->m_bProcessRunning;
        flag = 1;
        std::string marker = PlantInWorkFolder();
        // Cancel, the close icon, Back and Home must each be refused alike while busy.
        for (int command : {int(ui::IDCANCEL), 1007, kBack, kHome}) {
            seam.boxes.clear();
            page->Button(command)->click();
            ASSERT_EQ(seam.boxes.size(), 1u) << command;
            EXPECT_EQ(seam.boxes[0].text, app::kBusyText);
            EXPECT_EQ(seam.boxes[0].type, ui::MB_OK | ui::MB_ICONINFORMATION);
            EXPECT_EQ(seam.boxes[0].owner, page->GetSafeHwnd());
            EXPECT_TRUE(page->isVisible());
            // The start page staying hidden shows that neither Back nor Home navigated.
            EXPECT_FALSE(start.isVisible());
            EXPECT_TRUE(Exists(marker));
            EXPECT_EQ(flag.load(), 1);
        }
        // Cleared so the next iteration starts with an idle flag.
        flag = 0;
    }
}

TEST_F(FrameTest, StopAsksOnlyWhileTheFlagIsOne) {
    for (bool multiple : {false, true}) {
        CVeskaroDlg start;
        CWizardPage* page = OpenThirdPage(start, multiple);
        std::atomic<int>& flag = multiple ? static_cast<CKestrinAddMultipleFilesDlg*>(page)->m_bListBusy
                                          : app->m_bProcessRunning;
        seam.boxes.clear();
        flag = 0;
        // With the flag at 0 Stop asks nothing; the later No leaves the flag at 1, only Yes sets
        // it to 0.
        page->Button(kStop)->click();
        EXPECT_TRUE(seam.boxes.empty());

        flag = 1;
        seam.AnswerBox(ui::IDNO);
        page->Button(kStop)->click();
        EXPECT_EQ(flag.load(), 1);
        seam.AnswerBox(ui::IDYES);
        page->Button(kStop)->click();
        EXPECT_EQ(flag.load(), 0);
        ASSERT_EQ(seam.boxes.size(), 2u);
        // boxes[1] is the question answered Yes.
        EXPECT_EQ(seam.boxes[1].text, app::kStopQuestion);
        EXPECT_EQ(seam.boxes[1].type, ui::MB_YESNO | ui::MB_ICONQUESTION);
    }
}

TEST_F(FrameTest, BackThenNextGivesANewPageObject) {
    CVeskaroDlg start;
    // QPointer turns null when the object is deleted, which lets the test tell a destroyed window
    // from a deleted object.
    QPointer<CKestrinRecoveryModeDlg> first = OpenModePage(start, true);
    ASSERT_TRUE(first);
    EXPECT_FALSE(start.isVisible());
    std::string marker = PlantInWorkFolder();
    first->Button(kBack)->click();
    // Back empties the work folder, so the marker is gone.
    EXPECT_FALSE(Exists(marker));
    EXPECT_TRUE(start.isVisible());
    ASSERT_TRUE(first) << "Back keeps the object";
    EXPECT_TRUE(first->IsWindowDestroyed());
    // The start page keeps the old pointer until Next replaces it.
    EXPECT_EQ(start.m_pRecoveryModeDlg, first.data());

    start.Button(kNext)->click();
    EXPECT_TRUE(first.isNull()) << "Next deleted the old page";
    ASSERT_NE(start.m_pRecoveryModeDlg, nullptr);
    EXPECT_TRUE(start.m_pRecoveryModeDlg->isVisible());
    EXPECT_FALSE(start.isVisible());
}

TEST_F(FrameTest, HomeThenNextDeletesTheOldRecoveryModePage) {
    for (bool multiple : {false, true}) {
        CVeskaroDlg start;
        QPointer<CWizardPage> third = OpenThirdPage(start, multiple);
        QPointer<CKestrinRecoveryModeDlg> mode = start.m_pRecoveryModeDlg;
        std::string marker = PlantInWorkFolder();
        third->Button(kHome)->click();
        EXPECT_FALSE(Exists(marker));
        EXPECT_TRUE(start.isVisible());
        EXPECT_FALSE(third->isVisible());
        EXPECT_FALSE(mode->isVisible());

        // Next from the start page deletes the old recovery-mode page; the third page's object
        // stays, with its window destroyed.
        start.Button(kNext)->click();
        EXPECT_TRUE(mode.isNull());
        ASSERT_FALSE(third.isNull()) << "the later page's object is not deleted";
        EXPECT_TRUE(third->IsWindowDestroyed());
        EXPECT_TRUE(start.m_pRecoveryModeDlg->isVisible());
    }
}

TEST_F(FrameTest, BackWaitsForAStoppedWorkerWithoutBlockingIt) {
    CVeskaroDlg start;
    CWizardPage* preview = OpenThirdPage(start, false);
    std::string marker = PlantInWorkFolder();
    std::atomic<bool> release{false};
    std::atomic<int> served{0};
    // The handle is taken before the worker starts; each SendMessage from the worker waits for the
    // page's thread to answer.
    core::HWND page = preview->GetSafeHwnd();
    // A worker that a Stop has asked to end (the flag reads 0) but that still
    // talks to its page for a while.
    ASSERT_TRUE(preview->Worker().Start([&] {
        // The worker keeps sending until released, so it can end only if the GUI thread keeps
        // serving its messages.
        while (!release) {
            core::SendMessage(page, core::WM_USER, 0, 0);
            ++served;
        }
    }));
    // A second Start is refused while the first worker is alive.
    EXPECT_FALSE(preview->Worker().Start([] {})) << "one worker at a time";
    bool markerAtRelease = false;
    // This timer runs during Back's wait, so it can fire only if Back keeps the event loop
    // running; it records the marker and then lets the worker end.
    QTimer::singleShot(150, [&] {
        markerAtRelease = Exists(marker);
        release = true;
    });
    preview->Button(kBack)->click();
    // Back returns only after the worker has ended.
    EXPECT_FALSE(preview->Worker().IsAlive());
    EXPECT_TRUE(markerAtRelease) << "the work folder stayed while the worker ran";
    // The work folder is emptied only after the worker has ended, as markerAtRelease shows it
    // still existed while the worker ran.
    EXPECT_FALSE(Exists(marker));
    EXPECT_GT(served.load(), 0);
    EXPECT_TRUE(start.m_pRecoveryModeDlg->isVisible());
}
