// The save page itself: its state when it opens, Browse, the progress
// handlers and Home.
#include "SaveFixture.h"
#include "app/pages/CKestrinFilePreviewDlg.h"
#include "app/pages/CKestrinRecoveryModeDlg.h"
#include "app/pages/CVeskaroDlg.h"

using namespace savetest;
namespace texts = app::save;
namespace ui = platform::ui;

namespace {

// SavePageTest adds nothing to SaveFixture; it only gives these tests their own suite name.
class SavePageTest : public SaveFixture {};

}  // namespace

TEST_F(SavePageTest, OpensIdleWithTheBoxTickedAndTheWorkFolderDeleted) {
    // The marker goes into the work folder before the page opens, so its absence afterwards shows
    // that opening the page deletes that folder.
    const std::string marker = PlantInWorkFolder();
    auto page = OpenPage(FILE_MODE_SINGLE, RECOVERY_STANDARD);
    EXPECT_FALSE(Exists(marker));
    EXPECT_TRUE(page->CheckBox(Page::IDC_SAVE_IMAGES)->isChecked());
    EXPECT_TRUE(page->Edit(Page::IDC_DESTINATION)->text().isEmpty());
    EXPECT_FALSE(page->Button(Page::IDC_SAVE)->isHidden());
    // Stop, both progress bars, the file text, the spare control and the status stay hidden until
    // a save starts. The id is streamed so that a failure names the control still showing.
    for (int id : {Page::IDC_STOP, Page::IDC_PROGRESS, Page::IDC_PROGRESS2, Page::IDC_FILE_TEXT, Page::IDC_SPARE,
                   Page::IDC_STATUS})
        EXPECT_TRUE(page->GetDlgItem(id)->isHidden()) << id;
    EXPECT_EQ(page->Button(Page::IDC_SAVE)->toolTip().toStdString(), texts::kSaveTooltip);
}

// Browse: a chosen folder is trimmed and written; a cancel, or a choice that
// is no folder, leaves the edit as it was.
TEST_F(SavePageTest, BrowseWritesOnlyATrimmedFolder) {
    ASSERT_TRUE(core::WriteWholeFile(dir / "file", "x"));
    struct Case {
        std::vector<std::string> chosen;
        std::string expected;
    };
    // A tab, spaces and a newline around out are trimmed away, leaving out. An empty answer is a
    // cancel. An existing file and a missing path are not folders, so "typed" stays.
    const Case cases[] = {
        {{" \t" + out + "  \n"}, out},
        {{}, "typed"},
        {{dir / "file"}, "typed"},
        {{dir / "missing"}, "typed"},
    };
    auto page = OpenPage(FILE_MODE_SINGLE, RECOVERY_STANDARD);
    for (const Case& c : cases) {
        page->Edit(Page::IDC_DESTINATION)->setText("typed");
        // The recorded dialogs are cleared each round so that the size check counts only this
        // click. Each round queues exactly one answer.
        seam.fileDialogs.clear();
        seam.fileAnswers.push_back(c.chosen);
        page->Button(Page::IDC_BROWSE)->click();
        ASSERT_EQ(seam.fileDialogs.size(), 1u);
        EXPECT_TRUE(seam.fileDialogs[0].folder);
        EXPECT_EQ(seam.fileDialogs[0].title, texts::kBrowseTitle);
        EXPECT_EQ(seam.fileDialogs[0].owner, page->GetSafeHwnd());
        EXPECT_EQ(page->Edit(Page::IDC_DESTINATION)->text().toStdString(), c.expected);
    }
    // None of the refused choices shows a message box.
    EXPECT_TRUE(seam.boxes.empty());
}

TEST_F(SavePageTest, ProgressRangeResetsThePositionAndPositionZeroIsIgnored) {
    auto page = OpenPage(FILE_MODE_SINGLE, RECOVERY_STANDARD);
    ui::ProgressCtrl* bar = page->Progress(Page::IDC_PROGRESS);
    const core::HWND hwnd = page->GetSafeHwnd();
    EXPECT_EQ(core::SendMessage(hwnd, core::WM_PROGRESS_RANGE, 0, 1000), 1);
    EXPECT_EQ(core::SendMessage(hwnd, core::WM_PROGRESS_POS, 400, 0), 1);
    EXPECT_EQ(bar->GetPos(), 400);
    // Position 0 is ignored: the bar stays at 400 instead of dropping to 0.
    EXPECT_EQ(core::SendMessage(hwnd, core::WM_PROGRESS_POS, 0, 0), 1);
    EXPECT_EQ(bar->GetPos(), 400);
    // A new range of 0..100 sets the position to 0, rather than clamping 400 to 100.
    EXPECT_EQ(core::SendMessage(hwnd, core::WM_PROGRESS_RANGE, 0, 100), 1);
    EXPECT_EQ(bar->GetPos(), 0);
    EXPECT_EQ(bar->maximum(), 100);
}

// Home shows the start page three owners up; the pages between stay hidden.
TEST_F(SavePageTest, HomeShowsTheStartPage) {
    // This builds the owner chain start, mode, preview, page, so Home on the page has to reach
    // three owners up to find the start page.
    CVeskaroDlg start;
    start.Create();
    auto* mode = new CKestrinRecoveryModeDlg(&start);
    mode->Create();
    auto* preview = new CKestrinFilePreviewDlg(mode);
    preview->Create();
    Page page(preview);
    page.Create();
    page.ShowWindow(ui::SW_SHOW);
    // The start page is hidden first so that its visibility afterwards can only come from the Home
    // click.
    start.ShowWindow(ui::SW_HIDE);
    // The marker is planted after every page is created, so only the Home click can have removed
    // it.
    const std::string marker = PlantInWorkFolder();
    page.Button(Page::IDC_HOME)->click();
    EXPECT_TRUE(start.isVisible());
    EXPECT_FALSE(mode->isVisible());
    EXPECT_FALSE(preview->isVisible());
    EXPECT_FALSE(page.isVisible());
    EXPECT_FALSE(Exists(marker));
    // mode and preview were made with new and are deleted here, after the page's window is
    // destroyed; start and page are stack objects.
    page.DestroyWindow();
    delete preview;
    delete mode;
}
