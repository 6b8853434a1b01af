// The single-file save: output folder naming, Standard and Advanced outputs,
// the images folder, and the failures that end in "Repairing process
// aborted.".
#include <unistd.h>

#include <thread>

#include "SaveFixture.h"
#include "app/pages/SaveDlgCalls.h"
#include "app/workers/SaveWorkers.h"
#include "platform/ui/PageShare.h"
#include "support/DamagedDocx.h"
#include "support/PackageCheck.h"

using namespace savetest;
namespace texts = app::save;

namespace {

class SaveSingleFileTest : public SaveFixture {};

}  // namespace

// Standard: "output.html" with the recovered text; "Images" with the
// package's pictures when the box is ticked (empty when it has none), none
// when it is not; the work folder is gone afterwards.
TEST_F(SaveSingleFileTest, StandardWritesThePageAndTheImagesFolderAsTheBoxSays) {
    struct Case {
        bool ticked;
        bool withImage;
        bool expectImagesFolder;
        std::vector<std::string> images;
    };
    const Case cases[] = {
        {true, true, true, {"image1.png"}},
        {false, true, false, {}},
        {true, false, true, {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        const std::string destination = dir / ("out" + std::to_string(++n));
        ASSERT_TRUE(core::MakeDirectory(destination));
        app->m_strSelectedFile = WriteInput("report.docx", SimpleDocx("Recovered words", c.withImage));
        auto page = OpenPage(FILE_MODE_SINGLE, RECOVERY_STANDARD);
        page->CheckBox(Page::IDC_SAVE_IMAGES)->setChecked(c.ticked);
        seam.boxes.clear();
        ASSERT_TRUE(RunSave(*page, destination));

        const std::string folder = destination + "/REPORT.DOCX" + kSingleStamp;
        std::vector<std::string> expected{"output.html"};
        if (c.expectImagesFolder) expected.insert(expected.begin(), "Images");
        EXPECT_EQ(Names(folder), expected);
        EXPECT_NE(Read(folder + "/output.html").find("Recovered words"), std::string::npos);
        if (c.expectImagesFolder) {
            EXPECT_EQ(Names(folder + "/Images"), c.images);
        }
        EXPECT_FALSE(Exists(WorkFolder()));
        EXPECT_EQ(seam.BoxTexts(), std::vector<std::string>{texts::kSingleSaveDoneText});
        ExpectEndedState(*page, texts::kSaveCompletedStatus);
    }
}

// Advanced: the rebuilt package under the input's own name and letter case
// inside the upper-cased folder name; the destination keeps its case; the
// package's XML parts parse and its relationships resolve.
TEST_F(SaveSingleFileTest, AdvancedWritesAConsistentPackageUnderTheInputsOwnName) {
    const std::string destination = dir / "out/lower Case";
    ASSERT_TRUE(core::MakeDirectory(destination));
    app->m_strSelectedFile = WriteInput("Report.docx", testsupport::ModernDamagedDocx(false));
    auto page = OpenPage(FILE_MODE_SINGLE, RECOVERY_ADVANCED);
    ASSERT_TRUE(RunSave(*page, destination));

    const std::string folder = destination + "/REPORT.DOCX" + kSingleStamp;
    EXPECT_EQ(Names(folder), (std::vector<std::string>{"Images", "Report.docx"}));
    EXPECT_EQ(Names(folder + "/Images"), std::vector<std::string>{"image1.png"});
    const auto parts = testsupport::ReadPackageParts(folder + "/Report.docx");
    testsupport::ExpectConsistentPackage(parts, testsupport::ModernDocxPartNames());
    ASSERT_EQ(parts.count("word/document.xml"), 1u);
    EXPECT_NE(parts.at("word/document.xml").find("<w:t>Last whole</w:t>"), std::string::npos);
    EXPECT_FALSE(Exists(WorkFolder()));
    EXPECT_EQ(seam.BoxTexts(), std::vector<std::string>{texts::kSingleSaveDoneText});
    ExpectEndedState(*page, texts::kSaveCompletedStatus);
}

// A destination with or without a trailing "/" names the same folder.
TEST_F(SaveSingleFileTest, TrailingSeparatorGivesTheSameFolder) {
    app->m_strSelectedFile = WriteInput("a.docx", SimpleDocx("x", false));
    for (const std::string& typed : {out, out + "/"}) {
        const std::string second = dir / (typed == out ? "plain" : "slash");
        ASSERT_TRUE(core::MakeDirectory(second));
        auto page = OpenPage(FILE_MODE_SINGLE, RECOVERY_STANDARD);
        ASSERT_TRUE(RunSave(*page, second + (typed == out ? "" : "/")));
        EXPECT_EQ(Names(second), std::vector<std::string>{std::string("A.DOCX") + kSingleStamp}) << typed;
    }
}

// Two saves in the same second: a second folder, the first one kept.
TEST_F(SaveSingleFileTest, TwoSavesInOneSecondGiveTwoFolders) {
    app->m_strSelectedFile = WriteInput("a.docx", SimpleDocx("x", false));
    auto page = OpenPage(FILE_MODE_SINGLE, RECOVERY_STANDARD);
    ASSERT_TRUE(RunSave(*page, out));
    ASSERT_TRUE(RunSave(*page, out));
    const std::string name = std::string("A.DOCX") + kSingleStamp;
    EXPECT_EQ(Names(out), (std::vector<std::string>{name, name + " (2)"}));
    for (const std::string& folder : Names(out)) EXPECT_TRUE(Exists(out + "/" + folder + "/output.html"));
    EXPECT_EQ(seam.BoxTexts(),
              (std::vector<std::string>{texts::kSingleSaveDoneText, texts::kSingleSaveDoneText}));
}

// An empty, a missing and a file destination are refused before any worker
// starts.
TEST_F(SaveSingleFileTest, InvalidDestinationsAreRefused) {
    app->m_strSelectedFile = WriteInput("a.docx", SimpleDocx("x", false));
    ASSERT_TRUE(core::WriteWholeFile(dir / "file", "x"));
    auto page = OpenPage(FILE_MODE_SINGLE, RECOVERY_STANDARD);
    for (const std::string& destination : {std::string(), dir / "missing", dir / "file"}) {
        seam.boxes.clear();
        page->Edit(Page::IDC_DESTINATION)->setText(QString::fromStdString(destination));
        page->Button(Page::IDC_SAVE)->click();
        EXPECT_FALSE(page->Worker().IsAlive()) << destination;
        EXPECT_EQ(seam.BoxTexts(), std::vector<std::string>{texts::kInvalidDestinationText}) << destination;
        EXPECT_EQ(app->m_bProcessRunning.load(), 0);
        EXPECT_FALSE(page->Button(Page::IDC_SAVE)->isHidden());
    }
    EXPECT_TRUE(Names(out).empty());
    EXPECT_FALSE(Exists(dir / "missing"));
}

// Failures are reported: a package without its document part, an output
// folder that cannot be made, a refused work folder.
TEST_F(SaveSingleFileTest, FailuresEndWithRepairingProcessAborted) {
    // No document part: the output folder made for it goes again (with the
    // images copied into it); the work folder stays for the next deletion
    // point.
    {
        testsupport::ZipBuilder zip;
        zip.Add("word/media/image1.png", "\x89PNG");
        app->m_strSelectedFile = WriteInput("nodoc.docx", zip.Build());
        auto page = OpenPage(FILE_MODE_SINGLE, RECOVERY_STANDARD);
        seam.boxes.clear();
        ASSERT_TRUE(RunSave(*page, out));
        EXPECT_EQ(seam.BoxTexts(), std::vector<std::string>{texts::kSaveAbortedText});
        ExpectEndedState(*page, texts::kSaveAbortedText);
        EXPECT_EQ(page->Progress(Page::IDC_PROGRESS)->GetPos(), 0);
        const std::string folder = out + "/NODOC.DOCX" + kSingleStamp;
        EXPECT_FALSE(Exists(folder));
        EXPECT_TRUE(Names(out).empty());
        EXPECT_TRUE(Exists(WorkFolder()));
    }
    // The destination stopped being a folder after Save was accepted: the
    // worker finds no place for its output folder.
    {
        app->m_strSelectedFile = WriteInput("a.docx", SimpleDocx("x", false));
        ASSERT_TRUE(core::WriteWholeFile(dir / "file", "x"));
        auto page = OpenPage(FILE_MODE_SINGLE, RECOVERY_ADVANCED);
        page->Edit(Page::IDC_DESTINATION)->setText(QString::fromStdString(dir / "file"));
        seam.boxes.clear();
        app->m_bProcessRunning = 1;
        std::atomic<int> result{-1};
        std::thread worker([&] { result = Page::SaveSingleFileThread(page.get()); });
        EXPECT_TRUE(testsupport::WaitUntil([&] { return result.load() != -1; }));
        worker.join();
        EXPECT_EQ(result.load(), 0);
        EXPECT_EQ(seam.BoxTexts(), std::vector<std::string>{texts::kSaveAbortedText});
        ExpectEndedState(*page, texts::kSaveAbortedText);
    }
    // No private place for the work folder (a link planted at its name).
    for (int mode : {RECOVERY_STANDARD, RECOVERY_ADVANCED}) {
        core::RemoveTree(WorkFolder());
        ASSERT_EQ(::symlink(out.c_str(), WorkFolder().c_str()), 0);
        app->m_strSelectedFile = WriteInput("b.docx", SimpleDocx("x", true));
        const std::string destination = dir / ("refused" + std::to_string(mode));
        ASSERT_TRUE(core::MakeDirectory(destination));
        auto page = OpenPage(FILE_MODE_SINGLE, mode);
        seam.boxes.clear();
        ASSERT_TRUE(RunSave(*page, destination));
        EXPECT_EQ(seam.BoxTexts(), std::vector<std::string>{texts::kSaveAbortedText}) << mode;
        EXPECT_TRUE(Names(destination).empty()) << mode;
        EXPECT_EQ(core::TypeOf(WorkFolder()), core::EntryType::Symlink);
        core::RemoveFile(WorkFolder());
    }
}

// An output that cannot be written is no success: the page or the package
// goes to a folder that does not exist.
TEST_F(SaveSingleFileTest, UnwritableOutputIsAFailure) {
    const std::string input = WriteInput("a.docx", SimpleDocx("x", false));
    auto page = OpenPage(FILE_MODE_SINGLE, RECOVERY_STANDARD);
    page->CheckBox(Page::IDC_SAVE_IMAGES)->setChecked(false);
    app->m_bProcessRunning = 1;
    EXPECT_EQ(SaveStandard(SaveDlgCalls(page.get()), input, dir / "nowhere/"), 0);
    EXPECT_EQ(SaveAdvanced(SaveDlgCalls(page.get()), input, dir / "nowhere/"), 0);
    EXPECT_EQ(page->m_pEngine, nullptr);
    // With the box ticked the images folder cannot be made either.
    page->CheckBox(Page::IDC_SAVE_IMAGES)->setChecked(true);
    EXPECT_EQ(SaveStandard(SaveDlgCalls(page.get()), input, dir / "nowhere/"), 0);
    EXPECT_EQ(Status(*page), texts::kSaveAbortedText);
    EXPECT_EQ(page->m_pEngine, nullptr);
    EXPECT_FALSE(Exists(dir / "nowhere"));
    app->m_bProcessRunning = 0;
}

// The saved page is never shortened: a document whose rendering is longer
// than the browser pane's share is saved whole.
TEST_F(SaveSingleFileTest, StandardSavesAPageLongerThanThePanesShareWhole) {
    std::string body;
    const int count = 30000;
    for (int i = 0; i < count; ++i)
        body += "<w:p><w:r><w:t>Paragraph " + std::to_string(i) + " of a long report.</w:t></w:r></w:p>";
    testsupport::ZipBuilder zip;
    zip.Add("word/document.xml",
            "<?xml version=\"1.0\"?><w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/"
            "2006/main\"><w:body>" +
                body + "</w:body></w:document>");
    app->m_strSelectedFile = WriteInput("long.docx", zip.Build());
    auto page = OpenPage(FILE_MODE_SINGLE, RECOVERY_STANDARD);
    ASSERT_TRUE(RunSave(*page, out));

    const std::string saved = Read(out + "/LONG.DOCX" + kSingleStamp + "/output.html");
    EXPECT_GT(saved.size(), static_cast<std::size_t>(platform::ui::page::kPaneShareBytes));
    EXPECT_NE(saved.find("Paragraph 0 of a long report."), std::string::npos);
    EXPECT_NE(saved.find("Paragraph " + std::to_string(count - 1) + " of a long report."), std::string::npos);
    EXPECT_EQ(saved.find(platform::ui::page::kShortenedNotice), std::string::npos);
    EXPECT_EQ(saved.substr(saved.size() - 7), "</html>");
    ExpectEndedState(*page, texts::kSaveCompletedStatus);
}
