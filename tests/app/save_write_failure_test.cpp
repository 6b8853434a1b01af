// Saves on a disk that fails writes (as a full one does): the file is
// reported as not recovered and no output cut short is left behind.
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "SaveFixture.h"
#include "platform/core/ByteFile.h"
#include "support/DamagedDocx.h"

using namespace savetest;
namespace texts = app::save;

namespace {

// Writes to files whose path ends in this fail with ENOSPC.
std::string g_failingSuffix;

int FailWritesToSuffix(int fd, std::size_t) {
    char path[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), path, sizeof path - 1);
    if (n <= 0) return 0;
    const std::string name(path, static_cast<std::size_t>(n));
    const bool match = name.size() >= g_failingSuffix.size() &&
                       name.compare(name.size() - g_failingSuffix.size(), g_failingSuffix.size(), g_failingSuffix) == 0;
    return match ? ENOSPC : 0;
}

class SaveWriteFailureTest : public SaveFixture {
protected:
    void TearDown() override {
        core::SetWriteFaultHook(nullptr);
        SaveFixture::TearDown();
    }
    // Saves the input in mode with writes to files ending in suffix failing;
    // returns the output folder.
    std::string SaveFailing(int recoveryMode, const std::string& suffix,
                            const char* notice = texts::kSaveAbortedText) {
        g_failingSuffix = suffix;
        core::SetWriteFaultHook(FailWritesToSuffix);
        auto page = OpenPage(FILE_MODE_SINGLE, recoveryMode);
        page->CheckBox(Page::IDC_SAVE_IMAGES)->setChecked(false);
        EXPECT_TRUE(RunSave(*page, out));
        core::SetWriteFaultHook(nullptr);
        EXPECT_EQ(seam.BoxTexts(), std::vector<std::string>{notice});
        return out + "/REPORT.DOCX" + kSingleStamp;
    }
};

}  // namespace

TEST_F(SaveWriteFailureTest, PageThatCannotBeWrittenIsRemoved) {
    app->m_strSelectedFile = WriteInput("Report.docx", SimpleDocx("Recovered words", false));
    const std::string folder = SaveFailing(RECOVERY_STANDARD, "/output.html");
    EXPECT_FALSE(Exists(folder));
    EXPECT_FALSE(Exists(WorkFolder()));
}

TEST_F(SaveWriteFailureTest, PackageThatCannotBeWrittenIsRemoved) {
    app->m_strSelectedFile = WriteInput("Report.docx", testsupport::ModernDamagedDocx(false));
    const std::string folder = SaveFailing(RECOVERY_ADVANCED, "/Report.docx");
    EXPECT_FALSE(Exists(folder));
    EXPECT_FALSE(Exists(WorkFolder()));
}

TEST_F(SaveWriteFailureTest, ExtractionThatCannotWriteIsNoRecovery) {
    app->m_strSelectedFile = WriteInput("Report.docx", SimpleDocx("Recovered words", false));
    // A disk that fills while the package is extracted: too large for it.
    const std::string folder = SaveFailing(RECOVERY_STANDARD, "/word/document.xml", texts::kTooLargeForDiskText);
    EXPECT_FALSE(Exists(folder));
}

TEST_F(SaveWriteFailureTest, DocumentThatCannotBeRebuiltGivesNoPackage) {
    app->m_strSelectedFile = WriteInput("Report.docx", testsupport::ModernDamagedDocx(false));
    const std::string folder = SaveFailing(RECOVERY_ADVANCED, "/.document.xml.new");
    EXPECT_FALSE(Exists(folder));
}

// A picture that cannot be copied (the destination filled up) fails the
// save in both modes, and the pictures copied before it go with the folder.
TEST_F(SaveWriteFailureTest, PictureThatCannotBeCopiedFailsTheSave) {
    testsupport::ZipBuilder zip;
    zip.Add("word/document.xml",
            "<?xml version=\"1.0\"?><w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/"
            "2006/main\"><w:body><w:p><w:r><w:t>Recovered words</w:t></w:r></w:p></w:body></w:document>");
    zip.Add("word/media/image1.png", "\x89PNG\r\n\x1a\n" + std::string(64, '\x05'));
    zip.Add("word/media/image2.png", "\x89PNG\r\n\x1a\n" + std::string(64, '\x06'));
    app->m_strSelectedFile = WriteInput("Report.docx", zip.Build());
    for (int mode : {RECOVERY_STANDARD, RECOVERY_ADVANCED}) {
        SCOPED_TRACE(mode);
        g_failingSuffix = "/Images/image2.png";
        core::SetWriteFaultHook(FailWritesToSuffix);
        auto page = OpenPage(FILE_MODE_SINGLE, mode);
        page->CheckBox(Page::IDC_SAVE_IMAGES)->setChecked(true);
        seam.boxes.clear();
        EXPECT_TRUE(RunSave(*page, out));
        core::SetWriteFaultHook(nullptr);
        EXPECT_EQ(seam.BoxTexts(), std::vector<std::string>{texts::kSaveAbortedText});
        EXPECT_TRUE(Names(out).empty());
    }
}
