// The file-list page: its set-up, the count labels, Remove files, Remove
// All, Next on an empty list, the refusals while a worker runs, and Back.
#include <QAbstractItemView>
#include <QPointer>
#include <QTreeWidget>
#include <atomic>

#include "FileListFixture.h"

using namespace platform;

namespace {

class FileListPageTest : public testsupport::FileListFixture {};

}  // namespace

TEST_F(FileListPageTest, OpensIdleWithItsListPublished) {
    // A file planted in the work folder before the page opens; its absence afterwards shows that
    // opening the page deletes that folder.
    std::string marker = PlantInWorkFolder();
    Page* page = OpenPage();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isVisible());
    EXPECT_FALSE(Exists(marker)) << "the page deletes the work folder when it opens";
    // The page publishes its list control to the app through m_pFileListCtrl as it opens.
    EXPECT_EQ(app->m_pFileListCtrl, page->List(Page::IDC_LIST));
    EXPECT_EQ(page->windowTitle().toStdString(), app::kAppCaption);
    // An idle, empty page hides the count pair and every control that belongs to a running worker.
    for (int id : {Page::IDC_COUNT_CAPTION, Page::IDC_COUNT, Page::IDC_CURRENT_PATH, Page::IDC_WAIT,
                   Page::IDC_PROGRESS, Page::IDC_STOP})
        EXPECT_FALSE(Shown(page, id)) << id;
    for (int id : std::vector<int>{Page::IDC_NEXT, Page::IDC_HOME, Page::IDC_BACK, Page::IDC_ADD_FILES, Page::IDC_SEARCH_FILES,
                   Page::IDC_REMOVE_FILES, Page::IDC_REMOVE_ALL, int(ui::IDCANCEL)})
        EXPECT_TRUE(Shown(page, id)) << id;

    // The list's look is checked through its underlying Qt view.
    auto* view = qobject_cast<QTreeWidget*>(page->List(Page::IDC_LIST)->ItemView());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->columnCount(), 1);
    EXPECT_EQ(view->headerItem()->text(0).toStdString(), "File Name");
    EXPECT_EQ(view->columnWidth(0), 700);
    // Extended row selection lets several rows be picked at once, which Remove files relies on.
    EXPECT_EQ(view->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(view->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(page->Button(Page::IDC_ADD_FILES)->toolTip().toStdString(), "Add Docx file(s) in the list.");
    EXPECT_EQ(page->Button(Page::IDC_SEARCH_FILES)->toolTip().toStdString(),
              "Search Docx file(s) in selected folder");

    // An item carries the 16 x 16 file picture.
    ASSERT_TRUE(AddThroughDialog(page, {MakeFile("one.docx")}));
    ASSERT_EQ(view->topLevelItemCount(), 1);
    EXPECT_FALSE(view->topLevelItem(0)->icon(0).isNull());
    EXPECT_EQ(view->iconSize(), QSize(16, 16));
}

TEST_F(FileListPageTest, NextOnAnEmptyListOpensNothing) {
    Page* page = OpenPage();
    // Next with no items shows an informational notice owned by the page and leaves the page shown
    // instead of moving on.
    page->Button(Page::IDC_NEXT)->click();
    ASSERT_EQ(seam.boxes.size(), 1u);
    EXPECT_EQ(seam.boxes[0].text, "Please add file(s) to continue the recovery process.");
    EXPECT_EQ(seam.boxes[0].caption, app::kAppCaption);
    EXPECT_EQ(seam.boxes[0].type, ui::MB_OK | ui::MB_ICONINFORMATION);
    EXPECT_EQ(seam.boxes[0].owner, page->GetSafeHwnd());
    EXPECT_TRUE(page->isVisible());
}

TEST_F(FileListPageTest, RemoveFilesWithoutItemsWithoutSelectionAndWithSeveralSelected) {
    Page* page = OpenPage();
    ui::ListCtrl* list = page->List(Page::IDC_LIST);

    page->Button(Page::IDC_REMOVE_FILES)->click();
    EXPECT_EQ(seam.BoxTexts(), std::vector<std::string>{"No file(s) is present in the list to remove."});
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the wait cursor ends with the notice";

    std::vector<std::string> paths;
    for (const char* name : {"a.docx", "b.docx", "c.docx", "d.docx", "e.docx"}) paths.push_back(MakeFile(name));
    ASSERT_TRUE(AddThroughDialog(page, paths));
    EXPECT_EQ(CountShown(page), "5");

    seam.boxes.clear();
    page->Button(Page::IDC_REMOVE_FILES)->click();
    // With items but none selected, a different notice appears and nothing is removed.
    EXPECT_EQ(seam.BoxTexts(), std::vector<std::string>{"No file(s) selected to remove."});
    EXPECT_EQ(seam.boxes[0].owner, page->GetSafeHwnd());
    EXPECT_EQ(Items(page), paths);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    seam.boxes.clear();
    // Selecting rows 0, 2 and 4 of five removes a, c and e, leaving b and d with no notice; the
    // count then reads "2".
    for (int index : {0, 2, 4}) list->SetItemSelected(index, true);
    page->Button(Page::IDC_REMOVE_FILES)->click();
    EXPECT_TRUE(seam.boxes.empty());
    EXPECT_EQ(Items(page), (std::vector<std::string>{paths[1], paths[3]}));
    EXPECT_EQ(CountShown(page), "2");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Rows 0 and 1 are the two left, so selecting both empties the list.
    list->SetItemSelected(0, true);
    list->SetItemSelected(1, true);
    page->Button(Page::IDC_REMOVE_FILES)->click();
    EXPECT_TRUE(Items(page).empty());
    EXPECT_EQ(CountShown(page), "") << "an emptied list hides the count";
}

TEST_F(FileListPageTest, RemoveAllNoticeAndEmptying) {
    Page* page = OpenPage();
    // Remove All's empty-list notice differs from Remove files': no "(s)" and no full stop.
    page->Button(Page::IDC_REMOVE_ALL)->click();
    ASSERT_EQ(seam.boxes.size(), 1u);
    EXPECT_EQ(seam.boxes[0].text, "No file is present in the list to remove");
    EXPECT_EQ(seam.boxes[0].type, ui::MB_OK | ui::MB_ICONINFORMATION);

    MakeFile("tree/one.docx");
    MakeFile("tree/two.docx");
    // A search fills both the visible list and m_arrFoundFiles; Remove All must empty both.
    ASSERT_TRUE(SearchThroughPicker(page, Files() + "/tree"));
    EXPECT_EQ(Items(page).size(), 2u);
    EXPECT_EQ(CountShown(page), "2");
    EXPECT_EQ(page->m_arrFoundFiles.size(), 2u);

    seam.boxes.clear();
    page->Button(Page::IDC_REMOVE_ALL)->click();
    EXPECT_TRUE(seam.boxes.empty());
    EXPECT_TRUE(Items(page).empty());
    EXPECT_TRUE(page->m_arrFoundFiles.empty());
    EXPECT_EQ(CountShown(page), "");
}

TEST_F(FileListPageTest, BusyPageRefusesItsListOperations) {
    Page* page = OpenPage();
    ASSERT_TRUE(AddThroughDialog(page, {MakeFile("a.docx")}));
    // Setting m_bListBusy by hand marks the page busy without starting a worker. Each list command
    // must then answer with the busy notice and start no worker.
    page->m_bListBusy = 1;
    seam.boxes.clear();
    for (int command : {Page::IDC_ADD_FILES, Page::IDC_SEARCH_FILES, Page::IDC_REMOVE_FILES, Page::IDC_REMOVE_ALL}) {
        // The row is selected again before each command, so Remove files has a selection and is
        // refused only because the page is busy.
        page->List(Page::IDC_LIST)->SetItemSelected(0, true);
        page->Button(command)->click();
        EXPECT_FALSE(page->Worker().IsAlive()) << command;
    }
    EXPECT_EQ(seam.BoxTexts(), std::vector<std::string>(4, app::kBusyText));
    // Only the dialog from the AddThroughDialog call above was asked for.
    EXPECT_EQ(seam.fileDialogs.size(), 1u) << "no dialog beyond the first run's";
    EXPECT_EQ(Items(page).size(), 1u);
    // Reset so the page is idle again when the test ends.
    page->m_bListBusy = 0;
}

TEST_F(FileListPageTest, AddSearchAndNextWaitForAStoppedWorkerToEnd) {
    Page* page = OpenPage();
    ASSERT_TRUE(AddThroughDialog(page, {MakeFile("a.docx")}));
    // A worker that a Stop asked to end (the flag reads 0) but that has not
    // ended yet.
    std::atomic<bool> release{false};
    // The worker spins until release is set. It stays alive while m_bListBusy reads 0, as after a
    // Stop the worker has not yet obeyed.
    ASSERT_TRUE(page->Worker().Start([&] {
        while (!release) QThread::msleep(1);
    }));
    seam.boxes.clear();
    std::size_t dialogs = seam.fileDialogs.size();
    // Add, Search and Next must each be refused with the busy notice while the worker lives, even
    // though the flag reads 0. No dialog opens and the page stays shown.
    for (int command : {Page::IDC_ADD_FILES, Page::IDC_SEARCH_FILES, Page::IDC_NEXT}) page->Button(command)->click();
    EXPECT_EQ(seam.BoxTexts(), std::vector<std::string>(3, app::kBusyText));
    EXPECT_EQ(seam.fileDialogs.size(), dialogs);
    EXPECT_TRUE(page->isVisible());
    // Released and awaited so the thread has ended before the test finishes.
    release = true;
    ASSERT_TRUE(testsupport::WaitUntil([page] { return !page->Worker().IsAlive(); }));
}

TEST_F(FileListPageTest, BackThenNextGivesAnEmptyList) {
    // A QPointer turns null once the page object is deleted, which the check after the mode page's
    // Next relies on.
    QPointer<Page> page = OpenPage();
    ASSERT_TRUE(AddThroughDialog(page, {MakeFile("a.docx"), MakeFile("b.docx")}));
    std::string marker = PlantInWorkFolder();
    // Back deletes the work folder, shows the recovery-mode page and destroys this page's window.
    page->Button(Page::IDC_BACK)->click();
    EXPECT_FALSE(Exists(marker));
    EXPECT_TRUE(mode->isVisible());
    EXPECT_TRUE(page->IsWindowDestroyed());

    mode->Button(Page::IDC_NEXT)->click();
    EXPECT_TRUE(page.isNull()) << "the recovery-mode page's Next deleted the old page";
    Page* fresh = mode->m_pAddMultipleFilesDlg;
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(Items(fresh).empty());
    EXPECT_EQ(CountShown(fresh), "");
    // The fresh page's list replaces the deleted page's in m_pFileListCtrl.
    EXPECT_EQ(app->m_pFileListCtrl, fresh->List(Page::IDC_LIST));
}
