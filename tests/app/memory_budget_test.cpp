// A document whose token or run list would outgrow the engine's memory
// budget is reported as not recovered, with the reason, and nothing is
// written for it; the program goes on (no allocation failure, no crash).
#include "PreviewFixture.h"
#include "SaveFixture.h"
#include "engine/document/CDocxParser.h"
#include "platform/ui/KitControls.h"

using namespace savetest;
namespace texts = app::save;
namespace ui = platform::ui;

namespace {

// The two ways a document outgrows the small budget the tests set.
struct BudgetCase {
    const char* name;
    const char* input;      // the input file's name in the previews
    const char* paragraph;  // repeated count times in the document's body
    int count;
};
const BudgetCase kBudgetCases[] = {
    // Many tiny paragraphs: their tokens alone take far more than the budget.
    {"tokens do not fit", "big.docx", "<w:p><w:r><w:t>p</w:t></w:r></w:p>", 20000},
    // Empty paragraphs: their tokens fit, but the run records (Standard) and
    // the rebuild's pieces (Advanced) do not.
    {"tokens fit", "fit.docx", "<w:p></w:p>", 2000},
};

std::string BudgetDocx(const BudgetCase& c) {
    std::string body;
    for (int i = 0; i < c.count; ++i) body += c.paragraph;
    testsupport::ZipBuilder zip;
    zip.Add("word/document.xml",
            "<?xml version=\"1.0\"?><w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/"
            "2006/main\"><w:body>" + body + "</w:body></w:document>");
    return zip.Build();
}

// Sets a small budget for every engine while it lives.
class SmallBudget {
public:
    static constexpr std::size_t kBytes = 64 * 1024;
    SmallBudget() { CDocxParser::SetMemoryBudgetOverride(kBytes); }
    ~SmallBudget() { CDocxParser::SetMemoryBudgetOverride(0); }
};

class SaveMemoryBudgetTest : public SaveFixture {
protected:
    void TearDown() override {
        app->m_pFileListCtrl = nullptr;
        list.reset();
        SaveFixture::TearDown();
    }
    SmallBudget budget;
    std::unique_ptr<ui::ListCtrl> list;
};

}  // namespace

TEST_F(SaveMemoryBudgetTest, SingleFileIsReportedNotRecoveredInBothModes) {
    int run = 0;
    for (const BudgetCase& c : kBudgetCases) {
        app->m_strSelectedFile = WriteInput("big.docx", BudgetDocx(c));
        for (int mode : {RECOVERY_STANDARD, RECOVERY_ADVANCED}) {
            SCOPED_TRACE(std::to_string(mode) + " " + c.name);
            const std::string destination = dir / ("out" + std::to_string(++run));
            ASSERT_TRUE(core::MakeDirectory(destination));
            auto page = OpenPage(FILE_MODE_SINGLE, mode);
            page->CheckBox(Page::IDC_SAVE_IMAGES)->setChecked(false);
            seam.boxes.clear();
            ASSERT_TRUE(RunSave(*page, destination));
            EXPECT_EQ(seam.BoxTexts(), std::vector<std::string>{texts::kTooLargeText});
            ExpectEndedState(*page, texts::kTooLargeText);
            EXPECT_EQ(page->m_pEngine, nullptr);
            // Neither a page nor a package of what fitted: the output folder
            // is gone again.
            EXPECT_FALSE(Exists(destination + "/BIG.DOCX" + kSingleStamp));
            EXPECT_EQ(Names(destination), std::vector<std::string>{});
        }
    }
}

// In a list, the file that is too large is named with its reason; the
// others are saved as usual.
TEST_F(SaveMemoryBudgetTest, ListNamesTheFileWithItsReasonAndSavesTheOthers) {
    list = std::make_unique<ui::ListCtrl>(ui::ListCtrl::View::Report, false);
    list->InsertColumn(0, "File path", 300);
    app->m_pFileListCtrl = list.get();
    const std::string big = WriteInput("big.docx", BudgetDocx(kBudgetCases[0]));
    const std::string small = WriteInput("small.docx", SimpleDocx("small text", false));
    list->InsertItem(0, big);
    list->InsertItem(1, small);
    auto page = OpenPage(FILE_MODE_MULTIPLE, RECOVERY_STANDARD);
    ASSERT_TRUE(RunSave(*page, out));
    EXPECT_NE(Read(out + "/SMALL.DOCX" + kMultipleStamp + "/output.html").find("small text"), std::string::npos);
    EXPECT_FALSE(Exists(out + "/BIG.DOCX" + kMultipleStamp + "/output.html"));
    const std::string notice = std::string(texts::kMultipleSaveDoneText) + "\n\n" + texts::kNotRecoveredHeading +
                               "\n" + big + ": " + texts::kTooLargeReason;
    EXPECT_EQ(seam.BoxTexts(), std::vector<std::string>{notice});
}

class PreviewMemoryBudgetTest : public testsupport::PreviewFixture {
protected:
    SmallBudget budget;
};

// The Standard preview shows the reason in the pane; the Advanced preview
// logs it and rebuilds nothing.
TEST_F(PreviewMemoryBudgetTest, PreviewsShowTheReason) {
    for (const BudgetCase& c : kBudgetCases) {
        SCOPED_TRACE(c.name);
        const std::string input = Input(c.input, BudgetDocx(c));
        Run(input, RECOVERY_STANDARD);
        EXPECT_EQ(Status(), app::kAbortedStatus);
        EXPECT_EQ(PaneText(), app::kTooLargeText);
        EXPECT_EQ(preview->m_pEngine, nullptr);
        EXPECT_EQ(app->m_bProcessRunning.load(), 0);

        Run(input, RECOVERY_ADVANCED);
        EXPECT_EQ(Status(), app::kAbortedStatus);
        const std::vector<std::string> log = Log();
        EXPECT_NE(std::find(log.begin(), log.end(), app::kTooLargeText), log.end());
        EXPECT_EQ(preview->m_pEngine, nullptr);
        EXPECT_EQ(app->m_bProcessRunning.load(), 0);
    }
}
