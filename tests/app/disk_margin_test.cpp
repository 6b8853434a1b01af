// A package whose extraction would leave too little free disk space is
// reported as not recovered, with that reason, in previews and saves.
#include "PreviewFixture.h"
#include "SaveFixture.h"
#include "platform/core/ByteFile.h"
#include "platform/ui/KitControls.h"

using namespace savetest;
namespace texts = app::save;

namespace {

// A disk that is already below the extractor's free-space margin.
std::int64_t NoFreeSpace(int) { return 0; }
// Construction installs NoFreeSpace as the free-space hook, so every free-space query reads zero.
// Destruction sets the hook back to nullptr, so later tests see the real disk again.
struct FullDisk {
    FullDisk() { platform::core::SetFreeSpaceHook(NoFreeSpace); }
    ~FullDisk() { platform::core::SetFreeSpaceHook(nullptr); }
};

class SaveDiskMarginTest : public SaveFixture {
protected:
    void TearDown() override {
        // The list that ListNamesTheFileWithTheReason publishes is a local of that test and is
        // gone by now. Clearing the pointer keeps the app from holding it while the base fixture
        // tears down.
        app->m_pFileListCtrl = nullptr;
        SaveFixture::TearDown();
    }
    // Declared in the derived fixture, so it is built after SaveFixture's constructor and
    // destroyed before its destructor. The zero free space therefore holds through SetUp, the test
    // body and TearDown.
    FullDisk disk;
};

class PreviewDiskMarginTest : public testsupport::PreviewFixture {
protected:
    FullDisk disk;
};

}  // namespace

TEST_F(SaveDiskMarginTest, SingleFileIsReportedTooLargeForTheDiskInBothModes) {
    app->m_strSelectedFile = WriteInput("doc.docx", SimpleDocx("some text", false));
    for (int mode : {RECOVERY_STANDARD, RECOVERY_ADVANCED}) {
        SCOPED_TRACE(mode);
        // Each mode gets its own folder, "out" followed by the mode's number, so the emptiness
        // check for the second mode cannot see what the first left.
        const std::string destination = dir / ("out" + std::to_string(mode));
        ASSERT_TRUE(core::MakeDirectory(destination));
        auto page = OpenPage(FILE_MODE_SINGLE, mode);
        // Cleared for each mode so that the box check sees only this save's notices.
        seam.boxes.clear();
        ASSERT_TRUE(RunSave(*page, destination));
        EXPECT_EQ(seam.BoxTexts(), std::vector<std::string>{texts::kTooLargeForDiskText});
        ExpectEndedState(*page, texts::kTooLargeForDiskText);
        // Nothing is left of the file: its output folder is gone again.
        EXPECT_FALSE(Exists(destination + "/DOC.DOCX" + kSingleStamp));
        // An empty listing means the save left nothing in the destination, not even the stamped
        // output folder it had made.
        EXPECT_EQ(Names(destination), std::vector<std::string>{});
    }
}

TEST_F(PreviewDiskMarginTest, PreviewsShowTheReason) {
    const std::string input = Input("doc.docx", SimpleDocx("some text", false));
    Run(input, RECOVERY_STANDARD);
    // In Standard mode the preview aborts and shows the reason in its pane.
    EXPECT_EQ(Status(), app::kAbortedStatus);
    EXPECT_EQ(PaneText(), app::kTooLargeForDiskText);
    EXPECT_EQ(app->m_bProcessRunning.load(), 0);

    // In Advanced mode the reason goes to the log instead, and the preview is left with no engine.
    Run(input, RECOVERY_ADVANCED);
    EXPECT_EQ(Status(), app::kAbortedStatus);
    const std::vector<std::string> log = Log();
    EXPECT_NE(std::find(log.begin(), log.end(), app::kTooLargeForDiskText), log.end());
    EXPECT_EQ(preview->m_pEngine, nullptr);
    EXPECT_EQ(app->m_bProcessRunning.load(), 0);
}

// In a list, the file is named with that reason.
TEST_F(SaveDiskMarginTest, ListNamesTheFileWithTheReason) {
    // A one-column report list published through m_pFileListCtrl, so the multiple-file save takes
    // its inputs from it.
    platform::ui::ListCtrl list(platform::ui::ListCtrl::View::Report, false);
    list.InsertColumn(0, "File path", 300);
    app->m_pFileListCtrl = &list;
    const std::string input = WriteInput("doc.docx", SimpleDocx("some text", false));
    list.InsertItem(0, input);
    auto page = OpenPage(FILE_MODE_MULTIPLE, RECOVERY_STANDARD);
    ASSERT_TRUE(RunSave(*page, out));
    // Failure text, a blank line, the not-recovered heading, then "path: reason" for the file.
    // With one input this reads "<failed text>\n\n<heading>\n<input>: <reason>".
    const std::string notice = std::string(texts::kMultipleSaveFailedText) + "\n\n" + texts::kNotRecoveredHeading +
                               "\n" + input + ": " + texts::kTooLargeForDiskReason;
    EXPECT_EQ(seam.BoxTexts(), std::vector<std::string>{notice});
}
