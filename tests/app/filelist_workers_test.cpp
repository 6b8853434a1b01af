// The workers that fill the file-list page: the dialogs they ask for, the
// add step's notices, the duplicate notice with "Do not show again", the
// folder walk (files only), Stop, cancelling, and the ownerless notice that
// blocks no page.
#include <unistd.h>
#include <sys/stat.h>

#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "FileListFixture.h"
#include "platform/ui/UiBridge.h"

using namespace platform;

namespace {

constexpr const char* kNotValid = "Selected Docx file is not valid.";
constexpr const char* kAlreadyInList = "already exist in the list.";

class FileListWorkersTest : public testsupport::FileListFixture {
protected:
    // The duplicate notices shown so far (boxes with a check box).
    std::vector<ui::MessageBoxRequest> DuplicateBoxes() {
        std::vector<ui::MessageBoxRequest> found;
        for (const auto& box : seam.boxes)
            if (box.hasCheckBox) found.push_back(box);
        return found;
    }
    void ExpectIdleAfterRun(Page* page) {
        EXPECT_EQ(page->m_bListBusy.load(), 0);
        for (int id : {Page::IDC_STOP, Page::IDC_PROGRESS, Page::IDC_WAIT, Page::IDC_CURRENT_PATH})
            EXPECT_FALSE(Shown(page, id)) << id;
        EXPECT_TRUE(Shown(page, Page::IDC_NEXT));
        EXPECT_TRUE(page->updatesEnabled()) << "no redraw left pending";
    }
};

// A page whose walk calls back when it enters a folder (to press Stop
// part-way through a search).
class WatchedPage : public CKestrinAddMultipleFilesDlg {
public:
    explicit WatchedPage(std::function<void(const std::string&)> onFolder)
        : CKestrinAddMultipleFilesDlg(nullptr), m_onFolder(std::move(onFolder)) {}
    int SearchFolder(std::string folder, std::string extension) override {
        m_onFolder(folder);
        return CKestrinAddMultipleFilesDlg::SearchFolder(folder, extension);
    }

private:
    std::function<void(const std::string&)> m_onFolder;
};

}  // namespace

TEST_F(FileListWorkersTest, AddFilesAsksForDocxFilesAndReportsAMissingOne) {
    Page* page = OpenPage();
    std::string a = MakeFile("a.docx"), b = MakeFile("b.Docx"), missing = Files() + "/typed.Docx";
    ASSERT_TRUE(AddThroughDialog(page, {a, missing, b}));

    ASSERT_EQ(seam.fileDialogs.size(), 1u);
    const ui::FileDialogRequest& dialog = seam.fileDialogs[0];
    EXPECT_EQ(dialog.owner, page->GetSafeHwnd());
    EXPECT_EQ(dialog.filter, "Docx File(s) (*.Docx)|*.Docx||");
    EXPECT_EQ(dialog.defaultExtension, "Docx");
    EXPECT_TRUE(dialog.multiple);
    EXPECT_FALSE(dialog.folder);
    EXPECT_FALSE(dialog.mustExist);

    ASSERT_EQ(seam.boxes.size(), 1u);
    EXPECT_EQ(seam.boxes[0].text, kNotValid);
    EXPECT_EQ(seam.boxes[0].owner, page->GetSafeHwnd());
    EXPECT_EQ(seam.boxes[0].caption, app::kAppCaption);
    EXPECT_EQ(seam.boxes[0].type, ui::MB_OK | ui::MB_ICONINFORMATION);

    EXPECT_EQ(Items(page), (std::vector<std::string>{a, b}));
    EXPECT_EQ(CountShown(page), "2");
    EXPECT_EQ(page->Static(Page::IDC_CURRENT_PATH)->text().toStdString(), b) << "the path added last";
    EXPECT_EQ(page->Progress(Page::IDC_PROGRESS)->GetPos(), 3);
    ExpectIdleAfterRun(page);
}

TEST_F(FileListWorkersTest, DuplicateInAnotherCaseAndDoNotShowAgainForOneRunOnly) {
    Page* page = OpenPage();
    std::string upper = MakeFile("Report.docx"), other = MakeFile("other.docx");
    std::string lower = Files() + "/report.DOCX";  // the same name in another letter case
    ASSERT_TRUE(AddThroughDialog(page, {upper}));

    // Ticked on the first duplicate notice: no second one in this run.
    seam.AnswerBox(ui::IDOK, true);
    ASSERT_TRUE(AddThroughDialog(page, {lower, other, upper}));
    std::vector<ui::MessageBoxRequest> boxes = DuplicateBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, lower + kAlreadyInList);
    EXPECT_EQ(boxes[0].owner, 0u) << "the duplicate notice has no owner";
    EXPECT_EQ(boxes[0].checkLabel, "Do not show again");
    EXPECT_EQ(boxes[0].caption, app::kAppCaption);
    EXPECT_EQ(boxes[0].type, ui::MB_OK | ui::MB_ICONINFORMATION);
    EXPECT_EQ(seam.boxes.size(), 1u);
    EXPECT_EQ(Items(page), (std::vector<std::string>{upper, other}));

    // The next run shows them again (left unticked).
    seam.boxes.clear();
    ASSERT_TRUE(AddThroughDialog(page, {lower, upper}));
    boxes = DuplicateBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, lower + kAlreadyInList);
    EXPECT_EQ(boxes[1].text, upper + kAlreadyInList);
    EXPECT_EQ(Items(page), (std::vector<std::string>{upper, other}));
    ExpectIdleAfterRun(page);
}

TEST_F(FileListWorkersTest, SearchWalksTheTreeSortedSkipsLinkedFoldersAndReportsGonePaths) {
    Page* page = OpenPage();
    std::string root = Files() + "/tree";
    std::string a = MakeFile("tree/a.DOCX");
    MakeFile("tree/b.docx.bak");
    std::string c = MakeFile("tree/c.docx");
    MakeFile("tree/docx");
    std::string inner = MakeFile("tree/x.docx/inner.docx");
    // A link back up (the walk would never end through it), a linked folder
    // whose name matches, and a link whose target has gone.
    ASSERT_EQ(::symlink("..", (root + "/x.docx/back").c_str()), 0);
    ASSERT_EQ(::symlink(root.c_str(), (root + "/linked.docx").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere", (root + "/gone.docx").c_str()), 0);

    // The picked folder is trimmed of white space at both ends.
    ASSERT_TRUE(SearchThroughPicker(page, "  " + root + "\t\n"));
    ASSERT_EQ(seam.fileDialogs.size(), 1u);
    EXPECT_TRUE(seam.fileDialogs[0].folder);
    EXPECT_EQ(seam.fileDialogs[0].title, "Select folder to search file(s)");
    EXPECT_EQ(seam.fileDialogs[0].owner, page->GetSafeHwnd());

    std::string gone = root + "/gone.docx";
    EXPECT_EQ(page->m_arrFoundFiles, (std::vector<std::string>{a, c, gone, inner}));
    EXPECT_EQ(page->m_nFoundCount.load(), 4);
    EXPECT_EQ(seam.BoxTexts(), std::vector<std::string>{gone + kNotValid});
    EXPECT_EQ(seam.boxes[0].owner, page->GetSafeHwnd());
    EXPECT_EQ(Items(page), (std::vector<std::string>{a, c, inner}));
    EXPECT_EQ(CountShown(page), "3");
    ExpectIdleAfterRun(page);

    // A second search of the same folder adds nothing and reports each path
    // already listed.
    seam.boxes.clear();
    ASSERT_TRUE(SearchThroughPicker(page, root));
    EXPECT_EQ(seam.BoxTexts(), (std::vector<std::string>{a + kAlreadyInList, c + kAlreadyInList, gone + kNotValid,
                                                         inner + kAlreadyInList}));
    EXPECT_EQ(page->m_arrFoundFiles.size(), 4u) << "emptied at the start of the search";
    EXPECT_EQ(Items(page), (std::vector<std::string>{a, c, inner}));
    EXPECT_EQ(page->Progress(Page::IDC_PROGRESS)->GetPos(), 4) << "the bar ends at its end";
}

TEST_F(FileListWorkersTest, CancelledOrUnusableChoicesChangeNothing) {
    Page* page = OpenPage();
    std::string a = MakeFile("a.docx"), b = MakeFile("b.docx");
    ASSERT_TRUE(AddThroughDialog(page, {a, b}));
    seam.boxes.clear();
    std::string current = page->Static(Page::IDC_CURRENT_PATH)->text().toStdString();

    struct Case {
        int command;
        std::vector<std::string> answer;
    };
    const Case cases[] = {
        {Page::IDC_ADD_FILES, {}},                          // dialog cancelled
        {Page::IDC_SEARCH_FILES, {}},                       // picker cancelled
        {Page::IDC_SEARCH_FILES, {a}},                      // a file, not a folder
        {Page::IDC_SEARCH_FILES, {Files() + "/missing"}},   // no such folder
        {Page::IDC_SEARCH_FILES, {"   "}},                  // nothing left after trimming
    };
    for (const Case& c : cases) {
        seam.fileAnswers.push_back(c.answer);
        ASSERT_TRUE(RunWorker(page, c.command));
        EXPECT_TRUE(seam.boxes.empty()) << c.command;
        EXPECT_EQ(Items(page), (std::vector<std::string>{a, b}));
        EXPECT_EQ(CountShown(page), "2");
        EXPECT_EQ(page->Static(Page::IDC_CURRENT_PATH)->text().toStdString(), current);
        ExpectIdleAfterRun(page);
    }
    EXPECT_EQ(page->m_nFoundCount.load(), 0);
}

TEST_F(FileListWorkersTest, StopDuringTheSearchEndsTheWalkButStillReportsEarlierDuplicates) {
    std::string root = Files() + "/tree";
    std::string a = MakeFile("tree/a.docx"), a2 = MakeFile("tree/a2.docx");
    MakeFile("tree/b/deep.docx");
    MakeFile("tree/c.docx");
    bool stopped = false;
    // Stop is pressed (and answered Yes) when the walk enters "b".
    WatchedPage page([&](const std::string& folder) {
        if (core::FileNameOf(folder) != "b") return;
        ui::UiBridge::Instance().RunOnUiThread([&] {
            seam.AnswerBox(ui::IDYES);
            page.Button(Page::IDC_STOP)->click();
            stopped = page.m_bListBusy.load() == 0;
        });
    });
    page.Create();
    page.ShowWindow(ui::SW_SHOW);
    ASSERT_TRUE(AddThroughDialog(&page, {a}));
    seam.boxes.clear();

    ASSERT_TRUE(SearchThroughPicker(&page, root));
    EXPECT_TRUE(stopped);
    EXPECT_EQ(page.m_arrFoundFiles, (std::vector<std::string>{a, a2})) << "the walk ended at the Stop";
    // The duplicate before the first new path is still reported; the new
    // path ends the loop.
    EXPECT_EQ(seam.BoxTexts(), (std::vector<std::string>{app::kStopQuestion, a + kAlreadyInList}));
    EXPECT_EQ(Items(&page), std::vector<std::string>{a});
    EXPECT_EQ(page.Progress(Page::IDC_PROGRESS)->GetPos(), 2);
    ExpectIdleAfterRun(&page);
    EXPECT_EQ(CountShown(&page), "1");
}

namespace {

// Lets the duplicate notice run as a real box; answers the rest.
class RealDuplicateBoxSeam : public testsupport::ScriptedSeam {
public:
    std::optional<ui::MessageBoxAnswer> OnMessageBox(const ui::MessageBoxRequest& request) override {
        if (request.hasCheckBox) return std::nullopt;
        return ScriptedSeam::OnMessageBox(request);
    }
};

QMessageBox* VisibleBox() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) return box;
    return nullptr;
}

}  // namespace

TEST_F(FileListWorkersTest, DuplicateNoticeBlocksNoPageAndBackAfterStopWaitsForTheWorker) {
    Page* page = OpenPage();
    std::string a = MakeFile("a.docx"), b = MakeFile("b.docx");
    ASSERT_TRUE(AddThroughDialog(page, {a}));
    RealDuplicateBoxSeam real;  // replaces the fixture's seam from here on
    real.fileAnswers.push_back({a, b, a});
    page->Button(Page::IDC_ADD_FILES)->click();
    ASSERT_TRUE(testsupport::WaitUntil([] { return VisibleBox() != nullptr; }));
    QMessageBox* box = VisibleBox();
    EXPECT_EQ(box->text().toStdString(), a + kAlreadyInList);
    EXPECT_EQ(box->parentWidget(), nullptr);
    EXPECT_EQ(box->windowModality(), Qt::NonModal);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the page stays usable";

    // Busy while the worker waits for the box.
    EXPECT_EQ(page->m_bListBusy.load(), 1);
    for (int id : {Page::IDC_STOP, Page::IDC_PROGRESS, Page::IDC_WAIT, Page::IDC_CURRENT_PATH})
        EXPECT_TRUE(Shown(page, id)) << id;
    for (int id : {Page::IDC_NEXT, Page::IDC_COUNT_CAPTION, Page::IDC_COUNT}) EXPECT_FALSE(Shown(page, id)) << id;
    EXPECT_EQ(page->Static(Page::IDC_WAIT)->text().toStdString(), "Please wait while process is running.....");

    // Stop from the page while the box is open.
    real.AnswerBox(ui::IDYES);
    page->Button(Page::IDC_STOP)->click();
    EXPECT_EQ(page->m_bListBusy.load(), 0);

    // Back now waits for the worker, which waits for the box: the box is
    // ticked and closed meanwhile, and the worker ends without adding b.
    bool closedWhileWaiting = false;
    QTimer::singleShot(100, [&] {
        closedWhileWaiting = page->Worker().IsAlive();
        box->checkBox()->setChecked(true);
        box->button(QMessageBox::Ok)->click();
    });
    page->Button(Page::IDC_BACK)->click();
    EXPECT_TRUE(closedWhileWaiting);
    EXPECT_FALSE(page->Worker().IsAlive());
    EXPECT_TRUE(page->IsWindowDestroyed());
    EXPECT_TRUE(mode->isVisible());
    EXPECT_EQ(Items(page), std::vector<std::string>{a}) << "the Stop ended the loop at b";
    EXPECT_EQ(real.BoxTexts(), std::vector<std::string>{app::kStopQuestion});
}

// Only files are listed: a FIFO named like a .docx file (which a reader
// would wait on for ever), a link to it and a folder named so are passed
// over silently by both workers, and neither worker opens them.
TEST_F(FileListWorkersTest, OnlyFilesAreListedNotAFifoOrAFolderNamedDocx) {
    Page* page = OpenPage();
    std::string root = Files() + "/tree";
    std::string file = MakeFile("tree/a.docx");
    std::string fifo = root + "/x.docx", linked = root + "/y.docx", folder = root + "/z.docx";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(::symlink("x.docx", linked.c_str()), 0);
    ASSERT_TRUE(core::MakeDirectory(folder));

    ASSERT_TRUE(SearchThroughPicker(page, root));
    EXPECT_EQ(page->m_arrFoundFiles, std::vector<std::string>{file});
    EXPECT_EQ(Items(page), std::vector<std::string>{file});
    EXPECT_TRUE(seam.boxes.empty());

    page->List(Page::IDC_LIST)->DeleteAllItems();
    ASSERT_TRUE(AddThroughDialog(page, {fifo, linked, folder, file}));
    EXPECT_EQ(Items(page), std::vector<std::string>{file});
    EXPECT_TRUE(seam.boxes.empty());
    EXPECT_EQ(CountShown(page), "1");
    ExpectIdleAfterRun(page);
}
