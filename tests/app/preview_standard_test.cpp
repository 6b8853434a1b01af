// The Standard preview worker, run on the preview page with packages built
// in code: its end state on each path, the thumbnails and the progress bar.
#include <unistd.h>

#include "PreviewFixture.h"
#include "support/TextlessPackages.h"

using namespace platform;
using namespace testsupport;
using Page = CKestrinFilePreviewDlg;

namespace {

class PreviewStandardTest : public PreviewFixture {
protected:
    // What every Standard end path leaves: Stop hidden, Next shown, the bar
    // hidden, the status line shown with text, the flag cleared, no engine.
    void ExpectEnded(const std::string& status) {
        EXPECT_EQ(Status(), status);
        EXPECT_TRUE(Shown(Page::IDC_STATUS));
        EXPECT_FALSE(Shown(Page::IDC_STOP));
        EXPECT_TRUE(Shown(Page::IDC_NEXT));
        EXPECT_FALSE(Shown(Page::IDC_PROGRESS));
        EXPECT_EQ(app->m_bProcessRunning.load(), 0);
        EXPECT_EQ(preview->m_pEngine, nullptr);
        EXPECT_FALSE(preview->Worker().IsAlive());
    }
};

TEST_F(PreviewStandardTest, CompletedPreviewShowsTheTextAndTheThumbnails) {
    // Damaged: no central directory.
    ZipBuilder zip;
    zip.Add("word/document.xml", DocumentXml({"Quarterly figures rose sharply.", "Costs held steady."}));
    zip.Add("word/media/image1.png", PictureBytes(Qt::red), ZipMethod::Stored);
    zip.Add("word/media/image2.jpeg", PictureBytes(Qt::blue, "JPG"));
    zip.SetCentralDirectory(false);
    Open(Input("report.docx", zip.Build()), RECOVERY_STANDARD);

    bool busyPageShown = false;
    std::string statusAtFirstImage;
    OnItemInserted(Page::IDC_THUMBNAILS, [&](int row) {
        if (row != 0) return;
        statusAtFirstImage = Status();
        busyPageShown = preview->m_browser.Browser()->toHtml().contains(QLatin1String("<img"));
        EXPECT_FALSE(Shown(Page::IDC_NEXT));
        EXPECT_TRUE(Shown(Page::IDC_STOP));
        EXPECT_TRUE(Shown(Page::IDC_PROGRESS));
        EXPECT_EQ(app->m_bProcessRunning.load(), 1);
        EXPECT_TRUE(Exists(WorkFolder() + "/Input/report.docx/word/media/image1.png"));
    });
    WaitForEnd();

    ExpectEnded(app::kCompletedStatus);
    EXPECT_TRUE(busyPageShown) << "the busy page's picture was in the pane while the worker ran";
    EXPECT_EQ(statusAtFirstImage, app::kExtractingImagesStatus);
    EXPECT_TRUE(Contains(PaneText(), "Quarterly figures rose sharply.")) << PaneText();
    EXPECT_TRUE(Contains(PaneText(), "Costs held steady.")) << PaneText();
    EXPECT_EQ(Thumbnails(), Labels(2));
    EXPECT_EQ(preview->m_imageList.GetImageCount(), 2);
    EXPECT_EQ(Bar()->GetPos(), 0);
    EXPECT_FALSE(Exists(WorkFolder())) << "the work folder is deleted at the end";
    EXPECT_FALSE(Shown(Page::IDC_LOG));
    EXPECT_EQ(seam.boxes.size(), 0u);
}

TEST_F(PreviewStandardTest, MoreThanAHundredPicturesKeepTheBarFull) {
    const int n = 103;
    std::vector<std::pair<std::string, std::string>> pictures;
    const std::string png = PictureBytes(Qt::green, "PNG", 4, 4);
    for (int i = 0; i < n; ++i) {
        char name[48];
        std::snprintf(name, sizeof name, "word/media/image%03d.png", i);
        pictures.emplace_back(name, png);
    }
    Open(Input("many.docx", PackageBytes({"Text"}, pictures)), RECOVERY_STANDARD);
    // When picture i is inserted, the bar shows the position of picture
    // i - 1: the 0-based index, clamped to the range 0 to 100.
    std::vector<std::pair<int, int>> seen(n, {-1, -1});
    OnItemInserted(Page::IDC_THUMBNAILS, [&](int row) { seen[row] = {Bar()->GetPos(), Bar()->maximum()}; });
    WaitForEnd();

    ExpectEnded(app::kCompletedStatus);
    EXPECT_EQ(Thumbnails(), Labels(n));
    for (int i = 1; i < n; ++i) {
        EXPECT_EQ(seen[i].first, std::min(i - 1, 100)) << i;
        EXPECT_EQ(seen[i].second, 100) << i;
    }
}

// A document part that gives no text with a picture in the package: still a
// recovery, the picture shown, the page complete.
TEST_F(PreviewStandardTest, PicturesWithoutTextAreRecovered) {
    Run(Input("report.docx", TextlessPackages(PictureBytes(Qt::red))[3].second), RECOVERY_STANDARD);
    ExpectEnded(app::kCompletedStatus);
    EXPECT_EQ(Thumbnails(), Labels(1));
}

TEST_F(PreviewStandardTest, UndecodablePicturesGetAFramedWhitePlaceholder) {
    Run(Input("mixed.docx", PackageBytes({"Text"}, {{"word/media/image1.emf", "\x01\x00\x00\x00 not a picture"},
                                                     {"word/media/image2.png", PictureBytes(Qt::red)},
                                                     {"word/media/image3.gif", "GIF89a cut"}})),
        RECOVERY_STANDARD);
    ExpectEnded(app::kCompletedStatus);
    ASSERT_EQ(Thumbnails(), Labels(3)) << "every picture keeps its item and its number";
    ASSERT_EQ(preview->m_imageList.GetImageCount(), 3);
    for (int i : {0, 1, 2}) {
        const QImage image = preview->m_imageList.Image(i).toImage();
        ASSERT_EQ(image.size(), QSize(200, 200));
        for (QPoint frame : {QPoint(0, 0), QPoint(199, 100), QPoint(100, 199), QPoint(0, 150)})
            EXPECT_EQ(image.pixel(frame), qRgb(0, 0, 0)) << i;
        // White shows the list's background (masked); the red picture stays.
        const QRgb inside = image.pixel(100, 100);
        if (i == 1)
            EXPECT_EQ(inside, qRgb(255, 0, 0));
        else
            EXPECT_EQ(qAlpha(inside), 0) << i;
    }
}

// Every abort path ends with "Repairing process aborted." and the message
// page in the pane.
enum class Abort { CannotOpen, NotAPackage, NoDocumentPart, NothingRecovered, PageNotWritten };

class PreviewStandardAbortTest : public PreviewStandardTest, public ::testing::WithParamInterface<Abort> {};

TEST_P(PreviewStandardAbortTest, EndsWithTheMessagePage) {
    std::string name = "report.docx", bytes;
    int thumbnails = 0;
    std::string input;
    switch (GetParam()) {
        case Abort::CannotOpen:
            // The extraction cannot open a folder as its archive.
            input = dir / "folder.docx";
            ASSERT_TRUE(core::MakeDirectory(input));
            break;
        case Abort::NotAPackage:
            // Opens, but nothing is salvaged: the document part is missing.
            bytes = "This is a plain text file, not a package.";
            break;
        case Abort::NoDocumentPart: {
            ZipBuilder zip;
            zip.Add("word/media/image1.png", PictureBytes(Qt::red), ZipMethod::Stored);
            zip.Add("word/styles.xml", "<w:styles/>");
            bytes = zip.Build();
            thumbnails = 1;  // the salvaged picture is still shown
            break;
        }
        case Abort::NothingRecovered:
            // The document part gives no text (it is UTF-16) and the package
            // has no picture.
            bytes = TextlessPackages()[3].second;
            break;
        case Abort::PageNotWritten:
            // A folder stands where the rendering would be written.
            bytes = PackageBytes({"Text"}, {{"output.html/keep.txt", "x"}});
            break;
    }
    Run(input.empty() ? Input(name, bytes) : input, RECOVERY_STANDARD);
    ExpectEnded(app::kAbortedStatus);
    EXPECT_EQ(PaneText(), app::kAbortedPageText);
    // The pane holds the message page in memory: the work folder goes on
    // every path, as at the normal end.
    EXPECT_FALSE(Exists(WorkFolder()));
    EXPECT_EQ(Thumbnails(), Labels(thumbnails));
}

std::string AbortName(const ::testing::TestParamInfo<Abort>& param) {
    static const char* const names[] = {"CannotOpen", "NotAPackage", "NoDocumentPart", "NothingRecovered",
                                        "PageNotWritten"};
    return names[static_cast<int>(param.param)];
}

INSTANTIATE_TEST_SUITE_P(Paths, PreviewStandardAbortTest,
                         ::testing::Values(Abort::CannotOpen, Abort::NotAPackage, Abort::NoDocumentPart,
                                           Abort::NothingRecovered, Abort::PageNotWritten),
                         AbortName);

TEST_F(PreviewStandardTest, RefusedWorkFolderEndsOnTheAbortPath) {
    // The runtime folder is writable by others and the fallback is a link:
    // no private folder can be had.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    ASSERT_TRUE(core::MakeDirectory(dir / "elsewhere"));
    ASSERT_EQ(::symlink((dir / "elsewhere").c_str(), (dir / ("docx-recovery-" + std::to_string(::geteuid()))).c_str()), 0);
    ASSERT_EQ(app->GetTempWorkFolder(), "");
    Run(Input("report.docx", PackageBytes({"Text"})), RECOVERY_STANDARD);
    ExpectEnded(app::kAbortedStatus);
    EXPECT_EQ(PaneText(), "");
    std::vector<core::DirEntry> entries;
    ASSERT_TRUE(core::ListDirectory(dir / "elsewhere", entries));
    EXPECT_TRUE(entries.empty()) << "nothing was written through the link";
}

}  // namespace
