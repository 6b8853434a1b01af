// What a save leaves: a file that gives neither text nor picture is not
// recovered and leaves no output folder; any input's name works, however
// long or however like the work folder's own files.
#include <sys/stat.h>

#include "SaveFixture.h"
#include "platform/core/AsciiCase.h"
#include "support/TextlessPackages.h"

using namespace savetest;
namespace texts = app::save;

namespace {

class SaveOutcomeTest : public SaveFixture {
protected:
    // Saves path in mode into a new destination; returns that destination.
    std::string Save(const std::string& path, int mode, const std::string& destinationName) {
        const std::string destination = dir / destinationName;
        EXPECT_TRUE(core::MakeDirectory(destination));
        app->m_strSelectedFile = path;
        auto page = OpenPage(FILE_MODE_SINGLE, mode);
        page->CheckBox(Page::IDC_SAVE_IMAGES)->setChecked(true);
        seam.boxes.clear();
        EXPECT_TRUE(RunSave(*page, destination));
        return destination;
    }
};

constexpr int kModes[] = {RECOVERY_STANDARD, RECOVERY_ADVANCED};

}  // namespace

// Neither text nor picture: "Repairing process aborted." in both modes, and
// the output folder the save made is gone with everything in it.
TEST_F(SaveOutcomeTest, NothingRecoveredIsAbortedAndLeavesNoFolder) {
    std::vector<std::pair<std::string, std::string>> inputs;  // (label, path)
    for (const auto& [label, bytes] : testsupport::TextlessPackages())
        inputs.emplace_back(label, WriteInput(label + ".docx", bytes));
    inputs.emplace_back("random file", WriteInput("noise.docx", testsupport::NoiseBytes(5000, 7)));
    // Its picture is copied before the document part is found missing.
    testsupport::ZipBuilder noDocument;
    noDocument.Add("word/styles.xml", "<w:styles/>");
    noDocument.Add("word/media/image1.png", "\x89PNG\r\n\x1a\n" + std::string(64, '\x05'));
    inputs.emplace_back("no document part", WriteInput("nodoc.docx", noDocument.Build()));
    const std::string fifo = dir / "in/pipe.docx";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    inputs.emplace_back("fifo", fifo);
    ASSERT_TRUE(core::MakeDirectory(dir / "in/x.docx"));
    inputs.emplace_back("folder", dir / "in/x.docx");

    int n = 0;
    for (const auto& [label, path] : inputs) {
        for (int mode : kModes) {
            SCOPED_TRACE(label + " in mode " + std::to_string(mode));
            const std::string destination = Save(path, mode, "dest" + std::to_string(++n));
            EXPECT_EQ(seam.BoxTexts(), std::vector<std::string>{texts::kSaveAbortedText});
            EXPECT_TRUE(Names(destination).empty());
        }
    }
}

// Pictures without text are still a recovery: the pictures are saved (and,
// in Advanced mode, the rebuilt package that holds them).
TEST_F(SaveOutcomeTest, PicturesWithoutTextAreRecovered) {
    const auto packages = testsupport::TextlessPackages("\x89PNG\r\n\x1a\n" + std::string(64, '\x05'));
    int n = 0;
    for (const auto& [label, bytes] : packages) {
        const std::string path = WriteInput("report.docx", bytes);
        for (int mode : kModes) {
            SCOPED_TRACE(label + " in mode " + std::to_string(mode));
            const std::string destination = Save(path, mode, "dest" + std::to_string(++n));
            EXPECT_EQ(seam.BoxTexts(), std::vector<std::string>{texts::kSingleSaveDoneText});
            const std::string folder = destination + "/REPORT.DOCX" + kSingleStamp;
            EXPECT_EQ(Names(folder + "/Images"), std::vector<std::string>{"image1.png"});
            EXPECT_TRUE(Exists(folder + (mode == RECOVERY_STANDARD ? "/output.html" : "/report.docx")));
        }
    }
}

// An input named like one of the work folder's own files or folders is
// recovered as any other.
TEST_F(SaveOutcomeTest, InputsNamedLikeTheWorkFoldersOwnFilesAreRecovered) {
    const char* const names[] = {"Sample.docx", "temp.mht", "tmpWord.htm", "Sample docx", "Rec_Docx", "Input"};
    int n = 0;
    for (const char* name : names) {
        const std::string path = WriteInput(name, SimpleDocx("Recovered words", false));
        for (int mode : kModes) {
            SCOPED_TRACE(std::string(name) + " in mode " + std::to_string(mode));
            const std::string destination = Save(path, mode, "dest" + std::to_string(++n));
            EXPECT_EQ(seam.BoxTexts(), std::vector<std::string>{texts::kSingleSaveDoneText});
            const std::string folder = destination + "/" + core::ToUpperAscii(name) + kSingleStamp;
            if (mode == RECOVERY_STANDARD)
                EXPECT_NE(Read(folder + "/output.html").find("Recovered words"), std::string::npos);
            else
                EXPECT_NE(Read(folder + "/" + name).size(), 0u);
        }
    }
}

// A file name of 82 CJK characters (246 bytes) and more: the output folder's
// name is shortened before the stamp, whole characters kept, and a second
// save of the same file gets a folder of its own.
TEST_F(SaveOutcomeTest, LongFileNamesGiveShortenedUniqueFolders) {
    std::string name;
    for (int i = 0; i < 82; ++i) name += "\xE6\x96\x87";  // U+6587
    name += ".docx";
    const std::string path = WriteInput(name, SimpleDocx("Recovered words", false));
    const std::string destination = dir / "long";
    ASSERT_TRUE(core::MakeDirectory(destination));
    for (int mode : kModes) {
        app->m_strSelectedFile = path;
        auto page = OpenPage(FILE_MODE_SINGLE, mode);
        seam.boxes.clear();
        ASSERT_TRUE(RunSave(*page, destination));
        EXPECT_EQ(seam.BoxTexts(), std::vector<std::string>{texts::kSingleSaveDoneText}) << mode;
    }
    const std::vector<std::string> folders = Names(destination);
    ASSERT_EQ(folders.size(), 2u);
    const std::string& first = folders[0];
    EXPECT_LE(first.size() + 8, 255u) << "room for a suffix that keeps it unique";
    const std::size_t stampAt = first.size() - std::string(kSingleStamp).size();
    EXPECT_EQ(first.substr(stampAt), kSingleStamp);
    EXPECT_EQ(name.compare(0, stampAt, first, 0, stampAt), 0) << "a prefix of the name";
    EXPECT_EQ(stampAt % 3, 0u) << "cut between characters";
    EXPECT_EQ(folders[1], first + " (2)");
    EXPECT_TRUE(Exists(destination + "/" + first + "/output.html"));
    EXPECT_TRUE(Exists(destination + "/" + folders[1] + "/" + name));
}
