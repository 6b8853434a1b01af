// The file-list page as it is painted (the window's backing store, not the
// list's model) while a worker's notice is open and after the worker ends:
// the redraw throttle must never leave rows, labels or the bar stale.
#include <unistd.h>

#include "FileListFixture.h"
#include "support/PaintCheck.h"

using namespace platform;
using testsupport::PaintedAsCurrent;

namespace {

constexpr const char* kNotValid = "Selected Docx file is not valid.";

// Checks the painted page whenever the worker shows a notice owned by it.
class PaintCheckingSeam : public testsupport::ScriptedSeam {
public:
    std::optional<ui::MessageBoxAnswer> OnMessageBox(const ui::MessageBoxRequest& request) override {
        if (page && request.owner == page->GetSafeHwnd()) {
            rowsWhenShown = page->List(CKestrinAddMultipleFilesDlg::IDC_LIST)->GetItemCount();
            currentWhenShown = PaintedAsCurrent(page);
        }
        return ScriptedSeam::OnMessageBox(request);
    }
    CKestrinAddMultipleFilesDlg* page = nullptr;
    int rowsWhenShown = -1;
    bool currentWhenShown = false;
};

class FileListRedrawTest : public testsupport::FileListSteps<testsupport::PageFixture> {};

}  // namespace

TEST_F(FileListRedrawTest, PageIsPaintedCurrentWhileANoticeIsOpenAndAfterTheWorkerEnds) {
    PaintCheckingSeam checking;  // replaces the fixture's seam from here on
    Page* page = OpenPage();
    checking.page = page;
    // A duplicate pair, twenty files and a link whose target has gone: the
    // duplicate notice comes first, the "not valid" notice after every row.
    MakeFile("tree/DUP.docx");
    MakeFile("tree/Dup.docx");
    for (int i = 10; i < 30; ++i) MakeFile("tree/f" + std::to_string(i) + ".docx");
    ASSERT_EQ(::symlink("nowhere", (Files() + "/tree/missing.docx").c_str()), 0);

    checking.fileAnswers.push_back({Files() + "/tree"});
    ASSERT_TRUE(RunWorker(page, Page::IDC_SEARCH_FILES));
    ASSERT_EQ(checking.BoxTexts().back(), Files() + "/tree/missing.docx" + kNotValid);
    EXPECT_EQ(checking.rowsWhenShown, 21);
    EXPECT_TRUE(checking.currentWhenShown) << "rows, path label and bar as painted while the notice is open";
    EXPECT_TRUE(PaintedAsCurrent(page)) << "the page as painted after the worker's end";
    EXPECT_EQ(CountShown(page), "21");
}
