// The Advanced preview worker: its log, the trial rebuild it packs, its end
// state on each path, and a Stop during its picture loop.
#include "PreviewFixture.h"
#include "platform/ui/MessageBox.h"
#include "support/TextlessPackages.h"
#include "support/ZipListing.h"

using namespace platform;
using namespace testsupport;
using Page = CKestrinFilePreviewDlg;

namespace {

class PreviewAdvancedTest : public PreviewFixture {
protected:
    // Every path these tests drive, completed or aborted, must leave the page in this same idle
    // state: only the status text differs, and the engine and the work folder must both be gone.
    void ExpectEnded(const std::string& status) {
        EXPECT_EQ(Status(), status);
        EXPECT_FALSE(Shown(Page::IDC_STOP));
        EXPECT_TRUE(Shown(Page::IDC_NEXT));
        EXPECT_EQ(app->m_bProcessRunning.load(), 0);
        EXPECT_EQ(preview->m_pEngine, nullptr);
        EXPECT_FALSE(Exists(WorkFolder()));
    }
    // Every Advanced log opens with the start line and the image-recovery line; middle holds one
    // line per picture, and a null last means the log ends with no closing line, as on an abort.
    // For example, LogWith({"Image1 recovered..."}, nullptr) gives three lines.
    static std::vector<std::string> LogWith(std::vector<std::string> middle, const char* last) {
        std::vector<std::string> lines{app::kLogStarts, app::kLogRecoveringImages};
        lines.insert(lines.end(), middle.begin(), middle.end());
        if (last) lines.emplace_back(last);
        return lines;
    }
};

TEST_F(PreviewAdvancedTest, LogAndEndStateWithPictures) {
    Open(Input("report.docx", PackageBytes({"Alpha paragraph.", "Beta paragraph."},
                                           {{"word/media/image1.png", PictureBytes(Qt::red)},
                                            {"word/media/image2.bmp", PictureBytes(Qt::blue, "BMP")}})),
         RECOVERY_ADVANCED);
    // When the last line is written the trial package is packed and the
    // work folder not yet deleted.
    std::string trialDocument;
    // The trial package is read when the completed line is inserted, because by the time
    // WaitForEnd returns the work folder has been deleted. Its document part must then hold both
    // paragraphs' text.
    OnItemInserted(Page::IDC_LOG, [&](int row) {
        if (preview->List(Page::IDC_LOG)->GetItemText(row) != app::kCompletedStatus) return;
        ZipListing listing;
        std::string error;
        ASSERT_TRUE(ReadZipListingFile(WorkFolder() + "/Rec_Docx/RepFile.docx", listing, error)) << error;
        for (const ZipEntryInfo& entry : listing.entries)
            if (entry.central.name == "word/document.xml") ZipEntryData(listing, entry, trialDocument);
    });
    WaitForEnd();

    // One PNG and one BMP each give their own line, so both picture formats are recovered.
    EXPECT_EQ(Log(), LogWith({"Image1 recovered...", "Image2 recovered..."}, app::kCompletedStatus));
    ExpectEnded(app::kCompletedStatus);
    EXPECT_TRUE(Shown(Page::IDC_STATUS));
    EXPECT_FALSE(Shown(Page::IDC_PROGRESS)) << "hidden after the picture loop";
    EXPECT_EQ(Thumbnails(), Labels(2));
    EXPECT_TRUE(Contains(trialDocument, "<w:t>Alpha paragraph.</w:t>")) << trialDocument;
    EXPECT_TRUE(Contains(trialDocument, "<w:t>Beta paragraph.</w:t>"));
    EXPECT_EQ(preview->m_browser.Browser(), nullptr) << "no pane in this mode";
}

// This is the opposite of the test above: with no pictures the picture loop never hides the bar,
// so it stays shown.
TEST_F(PreviewAdvancedTest, WithoutPicturesTheBarStaysAsTheExtractionLeftIt) {
    Run(Input("report.docx", PackageBytes({"Only text."})), RECOVERY_ADVANCED);
    EXPECT_EQ(Log(), LogWith({}, app::kCompletedStatus));
    ExpectEnded(app::kCompletedStatus);
    EXPECT_TRUE(Shown(Page::IDC_PROGRESS));
    EXPECT_TRUE(Thumbnails().empty());
}

// Two inputs are tried. A package with only a picture and no document part still yields one
// thumbnail and its log line before the abort. Bytes that are not a package yield neither.
TEST_F(PreviewAdvancedTest, MissingDocumentPartOrInputThatIsNoPackageAborts) {
    ZipBuilder noDocument;
    noDocument.Add("word/media/image1.png", PictureBytes(Qt::red), ZipMethod::Stored);
    const std::pair<std::string, int> inputs[] = {{noDocument.Build(), 1}, {"plain text, not a package", 0}};
    for (const auto& [bytes, pictures] : inputs) {
        SCOPED_TRACE(pictures);
        Run(Input("report.docx", bytes), RECOVERY_ADVANCED);
        std::vector<std::string> imageLines;
        // The log lines are built from the same labels the thumbnails must show, so the log and
        // the list have to agree.
        for (const std::string& label : Labels(pictures)) imageLines.push_back(label + " recovered...");
        EXPECT_EQ(Log(), LogWith(imageLines, nullptr)) << "no line for the failure";
        ExpectEnded(app::kAbortedStatus);
        EXPECT_FALSE(Shown(Page::IDC_PROGRESS));
        EXPECT_EQ(Thumbnails(), Labels(pictures));
    }
}

// A document part that gives no text ends as a failure, unless the package
// gives pictures.
TEST_F(PreviewAdvancedTest, NothingRecoveredAborts) {
    // Without pictures, each textless package aborts and removes its work folder. The loop below
    // adds one picture to each, and the same packages then complete.
    for (const auto& [label, bytes] : TextlessPackages()) {
        SCOPED_TRACE(label);
        Run(Input("report.docx", bytes), RECOVERY_ADVANCED);
        EXPECT_EQ(Log(), LogWith({}, nullptr));
        ExpectEnded(app::kAbortedStatus);
        EXPECT_FALSE(Exists(WorkFolder()));
    }
    for (const auto& [label, bytes] : TextlessPackages(PictureBytes(Qt::red))) {
        SCOPED_TRACE(label + " with a picture");
        Run(Input("report.docx", bytes), RECOVERY_ADVANCED);
        EXPECT_EQ(Log(), LogWith({"Image1 recovered..."}, app::kCompletedStatus));
        ExpectEnded(app::kCompletedStatus);
    }
}

// An input named like one of the work folder's own files or folders is
// previewed as any other.
TEST_F(PreviewAdvancedTest, InputsNamedLikeTheWorkFoldersOwnFilesAreRecovered) {
    // Each name is one the worker itself uses inside its work folder (Rec_Docx is seen in the
    // first test). The log must still end with the completed line.
    for (const char* name : {"Sample.docx", "temp.mht", "tmpWord.htm", "Sample docx", "Rec_Docx", "Input"}) {
        SCOPED_TRACE(name);
        Run(Input(name, PackageBytes({"Text"})), RECOVERY_ADVANCED);
        EXPECT_EQ(Log(), LogWith({}, app::kCompletedStatus));
    }
}

TEST_F(PreviewAdvancedTest, StopDuringThePictureLoopStillRebuilds) {
    std::vector<std::pair<std::string, std::string>> pictures;
    for (int i = 1; i <= 5; ++i)
        pictures.emplace_back("word/media/image" + std::to_string(i) + ".png", PictureBytes(Qt::red));
    Open(Input("report.docx", PackageBytes({"Kept text."}, pictures)), RECOVERY_ADVANCED);
    bool stopShownAfterStop = false;
    std::vector<std::pair<int, int>> barSteps;  // position and range end, as set
    // Each value is recorded with the maximum at that moment, so the loop's range and the jump to
    // its end can be matched in order.
    QObject::connect(Bar(), &QProgressBar::valueChanged, Bar(),
                     [&](int value) { barSteps.emplace_back(value, Bar()->maximum()); });
    // At the second thumbnail's insertion, Stop is clicked with Yes scripted for its question. The
    // running flag drops at once, while Stop stays shown until the end path hides it.
    OnItemInserted(Page::IDC_THUMBNAILS, [&](int row) {
        if (row != 1) return;
        seam.AnswerBox(ui::IDYES);
        preview->Button(kPreviewStop)->click();
        EXPECT_EQ(app->m_bProcessRunning.load(), 0);
        stopShownAfterStop = Shown(Page::IDC_STOP);
    });
    WaitForEnd();

    EXPECT_TRUE(stopShownAfterStop) << "Stop stays until the worker's end path hides it";
    EXPECT_EQ(Thumbnails(), Labels(2)) << "the picture being made when Stop came is finished";
    EXPECT_EQ(Log(), LogWith({"Image1 recovered...", "Image2 recovered..."}, app::kCompletedStatus));
    ExpectEnded(app::kCompletedStatus);
    // These two steps are adjacent: position 1 of 5, then 5 of 5. No step for 2, 3 or 4 is set, so
    // the stop ends the loop and fills the bar instead of advancing it one picture at a time.
    const std::vector<std::pair<int, int>> loop{{1, 5}, {5, 5}};
    EXPECT_NE(std::search(barSteps.begin(), barSteps.end(), loop.begin(), loop.end()), barSteps.end())
        << "after the second picture the bar jumps to the full count";
    EXPECT_FALSE(Shown(Page::IDC_PROGRESS));
    // Only the stop question is shown; ending the loop early asks nothing more.
    ASSERT_EQ(seam.boxes.size(), 1u);
    EXPECT_EQ(seam.boxes[0].text, "Do you want to stop the running process?");
}

}  // namespace
