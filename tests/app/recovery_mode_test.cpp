// The recovery-mode page: the mode that Next stores, the page it opens,
// the information buttons and the work folder.
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>

#include "PageFixture.h"
#include "app/texts/AppTexts.h"
#include "app/pages/CKestrinAddMultipleFilesDlg.h"
#include "app/pages/CKestrinFilePreviewDlg.h"
#include "app/pages/CKestrinRecoveryModeDlg.h"
#include "app/pages/CVeskaroDlg.h"
#include "platform/ui/KitControls.h"

using namespace platform;

namespace {

// Control ids shared by the recovery-mode page and its neighbours: kStandard and kAdvanced are the
// two mode radio buttons, while kNext and kBack are the navigation buttons on each page.
constexpr int kStandard = 1011, kAdvanced = 1012, kNext = 1008, kBack = 1010;

class RecoveryModeTest : public testsupport::PageFixture {
protected:
    // Opens the recovery page through the start page, the same way a user reaches it. Choosing
    // radio 1001 lets Next pass with no path, and the page that Next creates is returned.
    CKestrinRecoveryModeDlg* Open(int fileMode) {
        start.Create();
        start.Radio(1001)->click();  // several files: no path needed
        start.Button(kNext)->click();
        // This is written after the start page's Next, so it replaces whatever that page stored.
        // The recovery page's own Next then follows it: FILE_MODE_SINGLE opens the preview page
        // and FILE_MODE_MULTIPLE opens the file-list page.
        app->m_nFileMode = fileMode;  // as the start page stores it for one file
        return start.m_pRecoveryModeDlg;
    }
    CVeskaroDlg start;
};

}  // namespace

TEST_F(RecoveryModeTest, NextStoresStandardByDefaultAndOpensTheNextPage) {
    CKestrinRecoveryModeDlg* page = Open(FILE_MODE_SINGLE);
    EXPECT_TRUE(page->Radio(kStandard)->isChecked());
    EXPECT_FALSE(page->Radio(kAdvanced)->isChecked());
    page->Button(kNext)->click();
    page->WaitForWorkers();  // the preview's worker (no file selected) ends at once
    EXPECT_EQ(app->m_nRecoveryMode, RECOVERY_STANDARD);
    ASSERT_NE(page->m_pFilePreviewDlg, nullptr);
    EXPECT_EQ(page->m_pAddMultipleFilesDlg, nullptr);
    EXPECT_TRUE(page->m_pFilePreviewDlg->isVisible());
    EXPECT_FALSE(page->isVisible());
    // The preview is parented to the recovery page, which is what lets the preview's Back show
    // this page again.
    EXPECT_EQ(page->m_pFilePreviewDlg->GetParent(), page);

    // Open runs the start page again, so this is a new recovery page, checked with the other file
    // mode.
    CKestrinRecoveryModeDlg* several = Open(FILE_MODE_MULTIPLE);
    several->Button(kNext)->click();
    ASSERT_NE(several->m_pAddMultipleFilesDlg, nullptr);
    EXPECT_EQ(several->m_pFilePreviewDlg, nullptr);
    EXPECT_TRUE(several->m_pAddMultipleFilesDlg->isVisible());
}

TEST_F(RecoveryModeTest, AdvancedIsStoredWhenChosenAndKeptAfterBack) {
    CKestrinRecoveryModeDlg* page = Open(FILE_MODE_SINGLE);
    page->Radio(kAdvanced)->click();
    EXPECT_FALSE(page->Radio(kStandard)->isChecked());
    EXPECT_TRUE(page->Radio(kAdvanced)->isChecked());
    page->Button(kNext)->click();
    page->WaitForWorkers();
    EXPECT_EQ(app->m_nRecoveryMode, RECOVERY_ADVANCED);

    // A QPointer turns null when its QObject is deleted. That is how the final check shows that
    // the next Next replaced this preview and did not reuse it.
    QPointer<CKestrinFilePreviewDlg> preview = page->m_pFilePreviewDlg;
    preview->Button(kBack)->click();
    EXPECT_TRUE(page->isVisible());
    EXPECT_TRUE(page->Radio(kAdvanced)->isChecked());
    page->Radio(kStandard)->click();
    EXPECT_TRUE(page->Radio(kStandard)->isChecked());
    EXPECT_FALSE(page->Radio(kAdvanced)->isChecked());
    page->Button(kNext)->click();
    page->WaitForWorkers();  // the preview's worker (no file selected) ends at once
    EXPECT_EQ(app->m_nRecoveryMode, RECOVERY_STANDARD);
    EXPECT_TRUE(preview.isNull());

    // A fresh page from the start page shows Standard again.
    page->Radio(kAdvanced)->click();
    // Advanced was picked on the old page just before this, yet the new page must come up on
    // Standard. So the choice does not carry over to a freshly opened page.
    CKestrinRecoveryModeDlg* fresh = Open(FILE_MODE_SINGLE);
    EXPECT_TRUE(fresh->Radio(kStandard)->isChecked());
    EXPECT_FALSE(fresh->Radio(kAdvanced)->isChecked());
}

TEST_F(RecoveryModeTest, InformationButtonsOnlyExplain) {
    CKestrinRecoveryModeDlg* page = Open(FILE_MODE_SINGLE);
    const std::pair<int, const char*> buttons[] = {
        {1026, "Select this option to extract data and images from corrupt Docx file(Preview is available)."},
        {1027,
         "Select this option to scan corrupt Docx file and create new repaired Docx file(Preview is not "
         "available)."}};
    // Each information button only shows its tooltip. Clicking it must leave the tooltip, the mode
    // choice and the visible page unchanged, open no preview and show no message box.
    for (const auto& [id, tip] : buttons) {
        EXPECT_EQ(page->Button(id)->toolTip().toStdString(), tip);
        page->Button(id)->click();
        EXPECT_EQ(page->Button(id)->toolTip().toStdString(), tip);
        EXPECT_TRUE(page->isVisible());
        EXPECT_TRUE(page->Radio(kStandard)->isChecked());
        EXPECT_FALSE(page->Radio(kAdvanced)->isChecked());
        EXPECT_FALSE(page->Button(id)->icon().isNull());
    }
    EXPECT_EQ(page->m_pFilePreviewDlg, nullptr);
    EXPECT_TRUE(seam.boxes.empty());
}

TEST_F(RecoveryModeTest, OpeningAndBackDeleteTheWorkFolder) {
    // The marker proves the work folder's contents were deleted. It is planted once before opening
    // the page and again before Back, because each of the two steps must delete it.
    std::string marker = PlantInWorkFolder();
    CKestrinRecoveryModeDlg* page = Open(FILE_MODE_SINGLE);
    EXPECT_FALSE(Exists(marker));
    EXPECT_EQ(page->windowTitle().toStdString(), app::kAppCaption);
    EXPECT_EQ(page->Button(kBack)->toolTip().toStdString(), "Click back button to get on the previous page");

    marker = PlantInWorkFolder();
    // The path is typed just before Back, to show that Back returns to the start page without
    // clearing its path or its file-count choice.
    start.Edit(1004)->setText(QStringLiteral("kept path"));
    page->Button(kBack)->click();
    EXPECT_FALSE(Exists(marker));
    EXPECT_TRUE(start.isVisible());
    EXPECT_FALSE(page->isVisible());
    EXPECT_EQ(start.Edit(1004)->text(), QStringLiteral("kept path"));
    EXPECT_TRUE(start.Radio(1001)->isChecked());
}
