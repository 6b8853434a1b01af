// The multiple-files save over the file-list page's list, and what a save
// in progress allows: Stop, the busy refusals, Back after a Stop.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "SaveFixture.h"
#include "app/texts/AppTexts.h"
#include "app/workers/SaveNotice.h"
#include "support/TextlessPackages.h"

using namespace savetest;
namespace texts = app::save;
namespace ui = platform::ui;

namespace {

// A save page that acts while the worker waits on a progress message (the
// worker is then between two steps of a file, as a user's press would find
// it). onRange runs for each WM_PROGRESS_RANGE with the per-file text.
class HookedPage : public Page {
public:
    using Page::Page;
    std::function<void(HookedPage&, const std::string& fileText, core::LPARAM high)> onRange;

protected:
    core::LRESULT OnWindowMessage(core::UINT msg, core::WPARAM wParam, core::LPARAM lParam) override {
        if (msg == core::WM_PROGRESS_RANGE && onRange)
            onRange(*this, Static(IDC_FILE_TEXT)->text().toStdString(), lParam);
        return Page::OnWindowMessage(msg, wParam, lParam);
    }
};

class SaveMultipleFilesTest : public SaveFixture {
protected:
    void SetUp() override {
        SaveFixture::SetUp();
        list = std::make_unique<ui::ListCtrl>(ui::ListCtrl::View::Report, false);
        list->InsertColumn(0, "File path", 300);
        app->m_pFileListCtrl = list.get();
    }
    void TearDown() override {
        list.reset();
        SaveFixture::TearDown();
    }
    void AddToList(const std::string& path) { list->InsertItem(list->GetItemCount(), path); }
    static std::string Folder(const std::string& upperName) { return upperName + kMultipleStamp; }

    std::unique_ptr<ui::ListCtrl> list;
};

}  // namespace

// One file of three cannot be recovered: the others are saved, the notice
// names it. Two list files of one name get two folders.
TEST_F(SaveMultipleFilesTest, AFailingFileIsReportedAndTheOthersAreSaved) {
    const std::string first = WriteInput("a/Report.docx", SimpleDocx("first text", true));
    const std::string broken = WriteInput("broken.docx", "not a package at all");
    const std::string third = WriteInput("b/Report.docx", SimpleDocx("third text", false));
    for (const std::string& path : {first, broken, third}) AddToList(path);
    auto page = OpenPage(FILE_MODE_MULTIPLE, RECOVERY_STANDARD);
    ASSERT_TRUE(RunSave(*page, out));

    const std::string report = Folder("REPORT.DOCX");
    // The file not recovered leaves no folder behind.
    EXPECT_EQ(Names(out), (std::vector<std::string>{report, report + " (2)"}));
    EXPECT_NE(Read(out + "/" + report + "/output.html").find("first text"), std::string::npos);
    EXPECT_NE(Read(out + "/" + report + " (2)/output.html").find("third text"), std::string::npos);
    EXPECT_EQ(Names(out + "/" + report + "/Images"), std::vector<std::string>{"image1.png"});
    const std::string notice = std::string(texts::kMultipleSaveDoneText) + "\n\n" + texts::kNotRecoveredHeading +
                               "\n" + broken;
    EXPECT_EQ(seam.BoxTexts(), std::vector<std::string>{notice});
    ExpectEndedState(*page, texts::kSaveCompletedStatus);
    EXPECT_FALSE(Exists(WorkFolder()));
}

// Files that give neither text nor picture are listed among those not
// recovered, in both modes, and leave no folder.
TEST_F(SaveMultipleFilesTest, FilesThatGiveNothingAreListedAsNotRecovered) {
    for (int mode : {RECOVERY_STANDARD, RECOVERY_ADVANCED}) {
        SCOPED_TRACE(mode);
        const std::string destination = dir / ("out" + std::to_string(mode));
        ASSERT_TRUE(core::MakeDirectory(destination));
        list->DeleteAllItems();
        const std::string good = WriteInput("good.docx", SimpleDocx("Recovered words", false));
        AddToList(good);
        std::string notice = std::string(texts::kMultipleSaveDoneText) + "\n\n" + texts::kNotRecoveredHeading;
        for (const auto& [label, bytes] : testsupport::TextlessPackages()) {
            AddToList(WriteInput(label + ".docx", bytes));
            notice += "\n" + dir / ("in/" + label + ".docx");
        }
        auto page = OpenPage(FILE_MODE_MULTIPLE, mode);
        seam.boxes.clear();
        ASSERT_TRUE(RunSave(*page, destination));
        EXPECT_EQ(seam.BoxTexts(), std::vector<std::string>{notice});
        EXPECT_EQ(Names(destination), std::vector<std::string>{Folder("GOOD.DOCX")});
    }
}

// Stop during the third of five files: the third is finished from what was
// gathered, the fourth and fifth are not started, the usual notice follows.
TEST_F(SaveMultipleFilesTest, StopDuringTheThirdFileEndsBeforeTheFourth) {
    for (int i = 1; i <= 5; ++i)
        AddToList(WriteInput("file" + std::to_string(i) + ".docx", SimpleDocx("text " + std::to_string(i), false)));
    auto page = OpenPage<HookedPage>(FILE_MODE_MULTIPLE, RECOVERY_ADVANCED);
    bool stopped = false;
    page->onRange = [&](HookedPage& p, const std::string& fileText, core::LPARAM high) {
        // The pruning's range, once the tag scan has found the text (the
        // extraction's is 0 to 1000, the scan's the part's length).
        if (stopped || high != 100 || fileText.find("file3.docx") == std::string::npos) return;
        stopped = true;
        seam.AnswerBox(ui::IDYES);
        p.OnStop();
    };
    ASSERT_TRUE(RunSave(*page, out));
    ASSERT_TRUE(stopped);
    EXPECT_EQ(Names(out), (std::vector<std::string>{Folder("FILE1.DOCX"), Folder("FILE2.DOCX"), Folder("FILE3.DOCX")}));
    EXPECT_TRUE(Exists(out + "/" + Folder("FILE3.DOCX") + "/file3.docx"));
    EXPECT_EQ(seam.BoxTexts(),
              (std::vector<std::string>{app::kStopQuestion, texts::kMultipleSaveDoneText}));
    ExpectEndedState(*page, texts::kSaveCompletedStatus);
}

// While a save runs: a second Save, Browse, Back, Home and Close get the
// busy notice and change nothing; the save goes on to its end.
TEST_F(SaveMultipleFilesTest, PressesWhileSavingAreRefused) {
    AddToList(WriteInput("one.docx", SimpleDocx("x", false)));
    auto page = OpenPage<HookedPage>(FILE_MODE_MULTIPLE, RECOVERY_STANDARD);
    bool pressed = false;
    page->onRange = [&](HookedPage& p, const std::string&, core::LPARAM) {
        if (pressed) return;
        pressed = true;
        EXPECT_TRUE(p.Button(Page::IDC_SAVE)->isHidden());
        EXPECT_FALSE(p.GetDlgItem(Page::IDC_STOP)->isHidden());
        EXPECT_FALSE(p.Edit(Page::IDC_DESTINATION)->isEnabled());
        EXPECT_FALSE(p.CheckBox(Page::IDC_SAVE_IMAGES)->isEnabled());
        p.OnSave();
        p.OnBrowseDestination();
        p.OnBack();
        p.OnHome();
        p.OnCloseApp();
    };
    ASSERT_TRUE(RunSave(*page, out));
    EXPECT_TRUE(page->isVisible());
    std::vector<std::string> expected(5, app::kBusyText);
    expected.push_back(texts::kMultipleSaveDoneText);
    EXPECT_EQ(seam.BoxTexts(), expected);
    EXPECT_TRUE(seam.fileDialogs.empty());
    EXPECT_EQ(Names(out), std::vector<std::string>{Folder("ONE.DOCX")});
}

// Back after a Stop waits for the worker's end before it deletes the work
// folder and leaves the page.
TEST_F(SaveMultipleFilesTest, BackAfterStopWaitsForTheWorker) {
    std::vector<std::string> inputs;
    for (int i = 1; i <= 3; ++i) inputs.push_back(WriteInput("f" + std::to_string(i) + ".docx", SimpleDocx("x", false)));
    for (const std::string& path : inputs) AddToList(path);
    auto page = OpenPage<HookedPage>(FILE_MODE_MULTIPLE, RECOVERY_STANDARD);
    bool stopped = false, backDone = false, aliveAtBack = false, endedAfterBack = false;
    page->onRange = [&](HookedPage& p, const std::string&, core::LPARAM) {
        if (stopped) return;
        stopped = true;
        seam.AnswerBox(ui::IDYES);
        p.OnStop();
        // Back runs once this message has been answered; the worker cannot
        // end before, since each of its steps needs the UI thread.
        QTimer::singleShot(0, &p, [&] {
            aliveAtBack = p.Worker().IsAlive();
            p.OnBack();
            endedAfterBack = !p.Worker().IsAlive();
            backDone = true;
        });
    };
    page->Edit(Page::IDC_DESTINATION)->setText(QString::fromStdString(out));
    page->Button(Page::IDC_SAVE)->click();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return backDone; }));
    EXPECT_TRUE(aliveAtBack);
    EXPECT_TRUE(endedAfterBack);
    EXPECT_TRUE(page->IsWindowDestroyed());
    EXPECT_FALSE(Exists(WorkFolder()));
    // Stopped before anything of the first file was extracted: nothing is
    // recovered, and the notice says so.
    const std::string notice = std::string(texts::kMultipleSaveFailedText) + "\n\n" + texts::kNotRecoveredHeading +
                               "\n" + inputs[0];
    EXPECT_EQ(seam.BoxTexts(), (std::vector<std::string>{app::kStopQuestion, notice}));
}

// The list is reached through a guard: once the list is gone the save finds
// no files, and recovers none.
TEST_F(SaveMultipleFilesTest, AListThatIsGoneGivesNoFiles) {
    AddToList(WriteInput("one.docx", SimpleDocx("x", false)));
    list.reset();
    EXPECT_EQ(app->m_pFileListCtrl, nullptr);
    auto page = OpenPage(FILE_MODE_MULTIPLE, RECOVERY_STANDARD);
    ASSERT_TRUE(RunSave(*page, out));
    EXPECT_TRUE(Names(out).empty());
    EXPECT_EQ(seam.BoxTexts(), std::vector<std::string>{texts::kMultipleSaveFailedText});
    ExpectEndedState(*page, texts::kSaveAbortedText);
}

namespace {

// Lets the save's closing notice run as a real box, measures it and
// presses its OK.
class MeasuringSeam : public testsupport::ScriptedSeam {
public:
    std::optional<ui::MessageBoxAnswer> OnMessageBox(const ui::MessageBoxRequest& request) override {
        ScriptedSeam::OnMessageBox(request);  // recorded
        QTimer::singleShot(0, [this] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
                    boxSize = box->frameGeometry().size();
                    box->button(QMessageBox::Ok)->click();
                }
        });
        return std::nullopt;  // the real box
    }
    QSize boxSize;
};

}  // namespace

// Not one file of 1,000 recovered (each of their output folders has a path
// too long to be made): the headline is the failure text, the notice lists
// twenty paths and counts the rest, and the real box fits a 1280 x 1024
// screen although every path is long.
TEST_F(SaveMultipleFilesTest, NothingRecoveredGivesAFailureNoticeThatFitsTheScreen) {
    MeasuringSeam measuring;  // replaces the fixture's seam
    std::vector<std::string> inputs;
    for (int i = 0; i < 1000; ++i) {
        inputs.push_back(dir / ("in/" + std::to_string(1000 + i) + std::string(250, 'x') + ".docx"));
        AddToList(inputs.back());
    }
    // A destination so deep that no output folder fits below it.
    std::string deep = out;
    while (deep.size() < 3900) deep += "/" + std::string(200, 'd');
    ASSERT_TRUE(core::MakeDirectories(deep));
    auto page = OpenPage(FILE_MODE_MULTIPLE, RECOVERY_STANDARD);
    ASSERT_TRUE(RunSave(*page, deep));

    std::string notice = std::string(texts::kMultipleSaveFailedText) + "\n\n" + texts::kNotRecoveredHeading;
    for (int i = 0; i < 20; ++i) {
        const std::string& path = inputs[static_cast<std::size_t>(i)];
        notice += "\n" + path.substr(0, 30) + "..." + path.substr(path.size() - 67);  // its start and end
    }
    notice += "\n... and 980 more file(s).";
    EXPECT_EQ(measuring.BoxTexts(), std::vector<std::string>{notice});
    ExpectEndedState(*page, texts::kSaveAbortedText);
    ASSERT_TRUE(measuring.boxSize.isValid()) << "the real box was shown";
    EXPECT_LE(measuring.boxSize.width(), 1280);
    EXPECT_LE(measuring.boxSize.height(), 1024);
}

// The notice's parts by what was recovered: the success headline as soon as
// one file was, the list of the others bounded at twenty paths.
TEST(MultipleFilesNotice, HeadlineAndBoundedList) {
    auto paths = [](int n) {
        std::vector<std::string> list;
        for (int i = 1; i <= n; ++i) list.push_back("/in/" + std::to_string(i) + ".docx");
        return list;
    };
    auto listed = [](int from, int to) {
        std::string lines;
        for (int i = from; i <= to; ++i) lines += "\n/in/" + std::to_string(i) + ".docx";
        return lines;
    };
    const std::string heading = std::string("\n\n") + texts::kNotRecoveredHeading;
    struct Case {
        int recovered;
        int failed;
        std::string notice;
    };
    const Case cases[] = {
        {3, 0, texts::kMultipleSaveDoneText},
        {0, 0, texts::kMultipleSaveFailedText},
        {1, 2, texts::kMultipleSaveDoneText + heading + listed(1, 2)},
        {0, 20, texts::kMultipleSaveFailedText + heading + listed(1, 20)},
        {5, 21, texts::kMultipleSaveDoneText + heading + listed(1, 20) + "\n... and 1 more file(s)."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(texts::MultipleFilesNotice(c.recovered, paths(c.failed)), c.notice) << c.recovered << c.failed;
        EXPECT_STREQ(texts::MultipleFilesStatus(c.recovered),
                     c.recovered > 0 ? texts::kSaveCompletedStatus : texts::kSaveAbortedText);
    }
}

// A path longer than 100 bytes is listed by its start and end, cut between
// UTF-8 characters; one of 100 bytes stands whole.
TEST(MultipleFilesNotice, LongPathsAreShortenedInTheirMiddle) {
    auto e = [](int n) {
        std::string text;
        for (int i = 0; i < n; ++i) text += "\xc3\xa9";  // two bytes each
        return text;
    };
    const std::string heading = std::string(texts::kMultipleSaveDoneText) + "\n\n" + texts::kNotRecoveredHeading;
    const std::string exact(100, 'p');
    EXPECT_EQ(texts::MultipleFilesNotice(1, {exact}), heading + "\n" + exact);
    EXPECT_EQ(texts::MultipleFilesNotice(1, {e(60)}), heading + "\n" + e(15) + "..." + e(33));
}
