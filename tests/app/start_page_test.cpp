// The start page: its path check, the choice of one or several files,
// Browse, and its set-up.
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <unistd.h>

#include "PageFixture.h"
#include "app/texts/AppTexts.h"
#include "app/pages/CKestrinRecoveryModeDlg.h"
#include "app/pages/CVeskaroDlg.h"
#include "platform/ui/KitControls.h"
#include "platform/ui/MessageBox.h"

using namespace platform;

namespace {

// These are the control ids of the single and multiple radios, the path edit, Browse and Next, as
// the tests drive them.
constexpr int kSingle = 1000, kMultiple = 1001, kPath = 1004, kBrowse = 1009, kNext = 1008;

// Each test gets a start page that is created and shown after the fixture's own set-up.
class StartPageTest : public testsupport::PageFixture {
protected:
    void SetUp() override {
        PageFixture::SetUp();
        page.Create();
        page.ShowWindow(ui::SW_SHOW);
    }
    CVeskaroDlg page;
};

}  // namespace

TEST_F(StartPageTest, NextChecksThePathAsTyped) {
    core::WriteWholeFile(dir / "report.DOCX", "x");
    core::WriteWholeFile(dir / "notes.docx.txt", "x");
    core::MakeDirectory(dir / "old.docx");
    core::WriteWholeFile(dir / "plain.txt", "x");
    struct Case {
        std::string path;
        bool passes;
    };
    // Passing paths exist and contain ".docx" somewhere, even in capitals, as a suffix of an inner
    // name, or on a folder. Empty paths, paths without ".docx" and missing paths are refused.
    const Case cases[] = {
        {dir / "report.DOCX", true},     // capitals
        {dir / "notes.docx.txt", true},  // merely contains .docx
        {dir / "old.docx", true},        // a folder
        {"", false},
        {dir / "plain.txt", false},      // no .docx
        {dir / "missing.docx", false},   // does not exist
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        seam.boxes.clear();
        // These values are reset each round so that a refused case can show that Next left them
        // untouched.
        app->m_nFileMode = 0;
        app->m_strSelectedFile = "before";
        // A passing case hides the page, so it is shown again before the next round.
        page.ShowWindow(ui::SW_SHOW);
        // The page object Next made last; it is deleted when Next makes a new
        // one (a new one may be given the freed object's address).
        QPointer<CKestrinRecoveryModeDlg> before = page.m_pRecoveryModeDlg;
        page.Edit(kPath)->setText(QString::fromStdString(c.path));
        page.Button(kNext)->click();
        if (c.passes) {
            EXPECT_TRUE(seam.boxes.empty());
            EXPECT_EQ(app->m_nFileMode, FILE_MODE_SINGLE);
            EXPECT_EQ(app->m_strSelectedFile, c.path);
            ASSERT_NE(page.m_pRecoveryModeDlg, nullptr);
            EXPECT_TRUE(before.isNull());
            EXPECT_TRUE(page.m_pRecoveryModeDlg->isVisible());
            EXPECT_FALSE(page.isVisible());
        } else {
            ASSERT_EQ(seam.boxes.size(), 1u);
            EXPECT_EQ(seam.boxes[0].text, app::kInvalidPathText);
            EXPECT_EQ(seam.boxes[0].caption, app::kAppCaption);
            // The refusal is an OK box with the information icon, owned by the start page.
            EXPECT_EQ(seam.boxes[0].type, ui::MB_OK | ui::MB_ICONINFORMATION);
            EXPECT_EQ(seam.boxes[0].owner, page.GetSafeHwnd());
            EXPECT_EQ(app->m_nFileMode, 0);
            EXPECT_EQ(app->m_strSelectedFile, "before");
            // An unchanged pointer on refusal shows that no new recovery-mode page was made.
            EXPECT_EQ(page.m_pRecoveryModeDlg, before);
            EXPECT_TRUE(page.isVisible());
        }
    }
}

TEST_F(StartPageTest, ARelativePathIsStoredAbsolute) {
    core::WriteWholeFile(dir / "report.docx", "x");
    char previous[4096];
    ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
    // Working from dir makes "report.docx" resolve there. The old directory is restored before the
    // check so that a failed expectation leaves the process where it was.
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    page.Edit(kPath)->setText(QStringLiteral("report.docx"));
    page.Button(kNext)->click();
    ASSERT_EQ(::chdir(previous), 0);
    EXPECT_EQ(app->m_strSelectedFile, dir / "report.docx");
}

TEST_F(StartPageTest, SeveralFilesSkipThePath) {
    EXPECT_TRUE(page.Radio(kSingle)->isChecked());
    EXPECT_FALSE(page.Radio(kMultiple)->isChecked());
    // An invalid path is typed first to show that the several-files choice skips the path check
    // altogether.
    page.Edit(kPath)->setText(QStringLiteral("not a path"));
    page.Radio(kMultiple)->click();
    EXPECT_FALSE(page.Radio(kSingle)->isChecked());
    EXPECT_TRUE(page.Radio(kMultiple)->isChecked());
    EXPECT_FALSE(page.Edit(kPath)->isEnabled());
    EXPECT_FALSE(page.Button(kBrowse)->isEnabled());
    // Clicking the chosen radio again keeps it chosen.
    page.Radio(kMultiple)->click();
    EXPECT_TRUE(page.Radio(kMultiple)->isChecked());

    app->m_strSelectedFile = "before";
    page.Button(kNext)->click();
    EXPECT_TRUE(seam.boxes.empty());
    EXPECT_EQ(app->m_nFileMode, FILE_MODE_MULTIPLE);
    // In multiple mode, Next clears the selected file to an empty string.
    EXPECT_EQ(app->m_strSelectedFile, "");
    ASSERT_NE(page.m_pRecoveryModeDlg, nullptr);
    EXPECT_TRUE(page.m_pRecoveryModeDlg->isVisible());

    // Back to one file: the typed path is still there.
    page.Radio(kSingle)->click();
    EXPECT_EQ(page.Edit(kPath)->text(), QStringLiteral("not a path"));
    EXPECT_TRUE(page.Edit(kPath)->isEnabled());
    EXPECT_TRUE(page.Button(kBrowse)->isEnabled());
    EXPECT_FALSE(page.Radio(kMultiple)->isChecked());
}

TEST_F(StartPageTest, BrowseReplacesThePathOnlyWhenAFileIsChosen) {
    page.Edit(kPath)->setText(QStringLiteral("typed"));
    // An empty answer list stands for a cancelled dialog.
    seam.fileAnswers.push_back({});  // cancel
    page.Button(kBrowse)->click();
    EXPECT_EQ(page.Edit(kPath)->text(), QStringLiteral("typed"));
    seam.fileAnswers.push_back({"/docs/chosen.docx"});
    page.Button(kBrowse)->click();
    EXPECT_EQ(page.Edit(kPath)->text(), QStringLiteral("/docs/chosen.docx"));

    ASSERT_EQ(seam.fileDialogs.size(), 2u);
    // Only the first request is inspected. Its filter string is checked exactly as the page sends
    // it.
    const ui::FileDialogRequest& request = seam.fileDialogs[0];
    EXPECT_EQ(request.owner, page.GetSafeHwnd());
    EXPECT_EQ(request.filter, ".Docx Files (*.docx)|*docx||");
    EXPECT_EQ(request.defaultExtension, "docx");
    EXPECT_EQ(request.initialName, "*.docx");
    EXPECT_TRUE(request.mustExist);
    EXPECT_FALSE(request.multiple);
    EXPECT_FALSE(request.folder);
    // A null override cursor after both clicks shows that Browse restored the cursor it set.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the wait cursor ended";
}

TEST_F(StartPageTest, SetUpGivesTitleTooltipsAndLeavesTheWorkFolder) {
    // Unlike the save page, creating the start page leaves the work folder in place.
    std::string marker = PlantInWorkFolder();
    CVeskaroDlg fresh;
    fresh.Create();
    EXPECT_TRUE(Exists(marker));
    EXPECT_TRUE(fresh.isVisible()) << "the start page is visible at creation";
    EXPECT_EQ(fresh.windowTitle().toStdString(), app::kAppCaption);
    EXPECT_FALSE(fresh.windowIcon().isNull());
    struct Tip {
        int id;
        const char* text;
    };
    // Ids 2 and 1010 both carry the close tooltip.
    const Tip tips[] = {{1005, "Help for Vantrel Docx Recovery"},
                        {2, "Close the application"},
                        {kNext, "Click next button to continue the application"},
                        {1007, "Minimize the application"},
                        {1010, "Close the application"},
                        {kBrowse, "Browse Docx file for recovery."}};
    for (const Tip& tip : tips) EXPECT_EQ(fresh.Button(tip.id)->toolTip().toStdString(), tip.text) << tip.id;
    EXPECT_FALSE(fresh.Button(kNext)->icon().isNull());
    // Next has an icon and Browse has none.
    EXPECT_TRUE(fresh.Button(kBrowse)->icon().isNull());
    // Construction clears the running flag.
    app->m_bProcessRunning = 1;
    // another is only constructed, never created, so construction alone clears the flag.
    CVeskaroDlg another;
    EXPECT_EQ(app->m_bProcessRunning.load(), 0);
}

// Browse shows the wait cursor while it prepares the dialog, but the dialog
// itself gets an ordinary pointer.
TEST_F(StartPageTest, BrowseDialogHasNoWaitCursor) {
    // The seam records whether the override cursor is the wait cursor at the moment the dialog is
    // asked for. It starts true, so only a dialog that actually runs with another cursor makes it
    // false.
    struct CursorSeam : testsupport::ScriptedSeam {
        std::optional<std::vector<std::string>> OnFileDialog(const ui::FileDialogRequest& request) override {
            const QCursor* cursor = QApplication::overrideCursor();
            waitCursorAtDialog = cursor && cursor->shape() == Qt::WaitCursor;
            return ScriptedSeam::OnFileDialog(request);
        }
        bool waitCursorAtDialog = true;
    } cursorSeam;  // replaces the fixture's seam
    page.Button(kBrowse)->click();
    ASSERT_EQ(cursorSeam.fileDialogs.size(), 1u);
    EXPECT_FALSE(cursorSeam.waitCursorAtDialog);
    // After the dialog returns, no override cursor is left on the application.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
