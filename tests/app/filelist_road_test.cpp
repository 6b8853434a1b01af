// The whole several-files road: the start page, the recovery mode, a list of
// three damaged packages filled through Add files, Next to the save page and
// the save of every file into its own output folder, in Standard and then,
// after Back to the recovery-mode page, in Advanced mode.
#include "FileListFixture.h"
#include "SaveFixture.h"
#include "app/pages/CKestrinSaveFilesDlg.h"
#include "app/texts/SaveTexts.h"
#include "support/DamagedDocx.h"
#include "support/PackageCheck.h"

using namespace platform;
namespace texts = app::save;
using SavePage = CKestrinSaveFilesDlg;

namespace {

constexpr int kAdvancedMode = 1012;

class FileListRoadTest : public testsupport::FileListSteps<savetest::SaveFixture> {
protected:
    // Three damaged packages: one cut inside its document part, one without
    // its central directory, one whose picture, its last part, is cut off.
    std::vector<std::string> DamagedInputs() {
        std::string modern = WriteInput("Modern.docx", testsupport::ModernDamagedDocx(false));

        testsupport::ZipBuilder letter;
        letter.Add("word/document.xml", Document("Dear reader"));
        letter.SetCentralDirectory(false);
        std::string letterPath = WriteInput("letter.docx", letter.Build());

        testsupport::ZipBuilder notes;
        notes.Add("word/document.xml", Document("Meeting notes"));
        notes.Add("word/media/image1.png", "\x89PNG\r\n\x1a\n" + std::string(4000, '\x05'),
                  testsupport::ZipMethod::Stored);
        std::string bytes = notes.Build();
        std::string notesPath = WriteInput("Notes.DOCX", bytes.substr(0, bytes.size() - 2500));
        return {modern, letterPath, notesPath};
    }
    static std::string Document(const std::string& text) {
        return "<?xml version=\"1.0\"?><w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/"
               "2006/main\"><w:body><w:p><w:r><w:t>" +
               text + "</w:t></w:r></w:p>" + std::string(1200, ' ') + "</w:body></w:document>";
    }

    // Next on the list page, then Save into destination; waits for the end.
    SavePage* SaveAll(Page* page, const std::string& destination) {
        page->Button(Page::IDC_NEXT)->click();
        SavePage* save = page->m_pSaveFilesDlg;
        if (!save) return nullptr;
        EXPECT_TRUE(save->isVisible());
        EXPECT_FALSE(page->isVisible());
        EXPECT_TRUE(core::MakeDirectory(destination));
        save->Edit(SavePage::IDC_DESTINATION)->setText(QString::fromStdString(destination));
        seam.boxes.clear();
        save->Button(SavePage::IDC_SAVE)->click();
        EXPECT_TRUE(testsupport::WaitUntil([save] { return !save->Worker().IsAlive(); }, 60000));
        EXPECT_EQ(seam.BoxTexts(), std::vector<std::string>{texts::kMultipleSaveDoneText});
        return save;
    }
    static std::string Folder(const std::string& upperName) { return upperName + savetest::kMultipleStamp; }
};

}  // namespace

TEST_F(FileListRoadTest, ThreeDamagedPackagesSavedInStandardAndInAdvancedMode) {
    const std::vector<std::string> inputs = DamagedInputs();
    const std::vector<std::string> folders{Folder("LETTER.DOCX"), Folder("MODERN.DOCX"), Folder("NOTES.DOCX")};

    // Standard (the recovery-mode page's default).
    Page* page = OpenPage();
    ASSERT_TRUE(AddThroughDialog(page, inputs));
    ASSERT_EQ(Items(page), inputs);
    const std::string standard = dir / "standard";
    SavePage* save = SaveAll(page, standard);
    ASSERT_NE(save, nullptr);
    ASSERT_EQ(Names(standard), folders);
    const char* standardTexts[] = {"Dear reader", "Last whole", "Meeting notes"};
    for (std::size_t i = 0; i < folders.size(); ++i) {
        const std::string folder = standard + "/" + folders[i];
        EXPECT_NE(Read(folder + "/output.html").find(standardTexts[i]), std::string::npos) << folders[i];
    }

    // Back to the list, which is as it was; Back again and Advanced.
    save->Button(SavePage::IDC_BACK)->click();
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(Items(page), inputs);
    page->Button(Page::IDC_BACK)->click();
    ASSERT_TRUE(mode->isVisible());
    mode->Radio(kAdvancedMode)->click();
    mode->Button(Page::IDC_NEXT)->click();
    page = mode->m_pAddMultipleFilesDlg;
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(Items(page).empty());
    ASSERT_TRUE(AddThroughDialog(page, inputs));

    const std::string advanced = dir / "advanced";
    ASSERT_NE(SaveAll(page, advanced), nullptr);
    ASSERT_EQ(Names(advanced), folders);
    const char* packageNames[] = {"letter.docx", "Modern.docx", "Notes.DOCX"};
    const char* advancedTexts[] = {"<w:t>Dear reader</w:t>", "<w:t>Last whole</w:t>", "<w:t>Meeting notes</w:t>"};
    for (std::size_t i = 0; i < folders.size(); ++i) {
        SCOPED_TRACE(folders[i]);
        const std::string package = advanced + "/" + folders[i] + "/" + packageNames[i];
        ASSERT_TRUE(core::IsRegularFile(package));
        const auto parts = testsupport::ReadPackageParts(package);
        testsupport::ExpectConsistentPackage(parts, {"word/document.xml"});
        ASSERT_EQ(parts.count("word/document.xml"), 1u);
        EXPECT_NE(parts.at("word/document.xml").find(advancedTexts[i]), std::string::npos);
    }
    EXPECT_FALSE(Exists(WorkFolder())) << "each save ends by deleting the work folder";
}
