/*
 * Lets the user pick the Standard or Advanced recovery mode with two radio buttons, each with an
 * info button whose tooltip explains it. Next stores the choice in the application's
 * m_nRecoveryMode and then opens the preview page when the application's file mode is single, or
 * the file-list page when it is multiple. The two next-page objects are kept in members that
 * NextPages reports.
 */
#include "app/pages/CKestrinRecoveryModeDlg.h"

#include <QRadioButton>

#include "app/texts/AppTexts.h"
#include "app/pages/CKestrinAddMultipleFilesDlg.h"
#include "app/pages/CKestrinFilePreviewDlg.h"
#include "app/application/CVeskaroApp.h"
#include "platform/ui/KitControls.h"

using namespace platform;

namespace {
enum : int {
    IDC_HELP = 1004,
    IDC_MINIMIZE = 1005,
    IDC_CLOSE_ICON = 1007,
    IDC_NEXT = 1008,
    IDC_BACK = 1010,
    IDC_STANDARD = 1011,
    IDC_ADVANCED = 1012,
    IDC_STANDARD_INFO = 1026,
    IDC_ADVANCED_INFO = 1027,
};
constexpr int IDI_INFO = 149;
constexpr const char* kStandardInfo =
    "Select this option to extract data and images from corrupt Docx file(Preview is available).";
constexpr const char* kAdvancedInfo =
    "Select this option to scan corrupt Docx file and create new repaired Docx file(Preview is not "
    "available).";
}  // namespace

CKestrinRecoveryModeDlg::CKestrinRecoveryModeDlg(CWizardPage* parent) : CWizardPage(IDD, parent) {}

// Neither next-page object is deleted here.
CKestrinRecoveryModeDlg::~CKestrinRecoveryModeDlg() = default;

// Only the next pages made so far are listed, the preview page first; before any Next the list is
// empty.
std::vector<CWizardPage*> CKestrinRecoveryModeDlg::NextPages() const {
    std::vector<CWizardPage*> pages;
    if (m_pFilePreviewDlg) pages.push_back(m_pFilePreviewDlg);
    if (m_pAddMultipleFilesDlg) pages.push_back(m_pAddMultipleFilesDlg);
    return pages;
}

bool CKestrinRecoveryModeDlg::OnInitDialog() {
    InitFrame(IDC_HELP,
              {{IDC_HELP, kHelpLook}, {ui::IDCANCEL, kCloseLook}, {IDC_NEXT, kNextLook}, {IDC_BACK, kBackLook}},
              IDC_MINIMIZE, IDC_CLOSE_ICON);
    SetIconButtonLook(IDC_STANDARD_INFO, {IDI_INFO, IDI_INFO, kStandardInfo});
    SetIconButtonLook(IDC_ADVANCED_INFO, {IDI_INFO, IDI_INFO, kAdvancedInfo});
    // Standard is checked on every init, so the page opens on Standard whatever mode was chosen
    // before.
    Radio(IDC_STANDARD)->setChecked(true);
    Radio(IDC_ADVANCED)->setChecked(false);
    DeleteWorkFolder();
    setWindowTitle(QString::fromUtf8(app::kAppCaption));
    return true;
}

void CKestrinRecoveryModeDlg::OnCommand(int id) {
    switch (id) {
        case IDC_BACK: OnBack(); break;
        case IDC_NEXT: OnNext(); break;
        case IDC_STANDARD: OnStandardMode(); break;
        case IDC_ADVANCED: OnAdvancedMode(); break;
        case IDC_STANDARD_INFO: OnStandardInfo(); break;
        case IDC_ADVANCED_INFO: OnAdvancedInfo(); break;
        default: CWizardPage::OnCommand(id); break;
    }
}

// Both radios are set by hand, so exactly one of them stays checked after either is pressed.
void CKestrinRecoveryModeDlg::OnStandardMode() {
    Radio(IDC_STANDARD)->setChecked(true);
    Radio(IDC_ADVANCED)->setChecked(false);
}

void CKestrinRecoveryModeDlg::OnAdvancedMode() {
    Radio(IDC_STANDARD)->setChecked(false);
    Radio(IDC_ADVANCED)->setChecked(true);
}

// Sets again the same text the button's look already gave it as a tooltip.
void CKestrinRecoveryModeDlg::OnStandardInfo() { Button(IDC_STANDARD_INFO)->SetTooltip(kStandardInfo); }
void CKestrinRecoveryModeDlg::OnAdvancedInfo() { Button(IDC_ADVANCED_INFO)->SetTooltip(kAdvancedInfo); }

void CKestrinRecoveryModeDlg::OnNext() {
    try {
        CVeskaroApp* theApp = GetVeskaroApp();
        if (!theApp) return;
        // The mode is written before the page opens, because the preview page reads
        // m_nRecoveryMode in its own OnInitDialog to choose its worker. If neither radio is
        // checked, the earlier mode stays.
        if (Radio(IDC_STANDARD)->isChecked()) theApp->m_nRecoveryMode = RECOVERY_STANDARD;
        if (Radio(IDC_ADVANCED)->isChecked()) theApp->m_nRecoveryMode = RECOVERY_ADVANCED;
        // A file mode that is neither single nor multiple opens no page, and any exception ends
        // Next silently.
        if (theApp->m_nFileMode == FILE_MODE_SINGLE) OpenNextPage(m_pFilePreviewDlg);
        if (theApp->m_nFileMode == FILE_MODE_MULTIPLE) OpenNextPage(m_pAddMultipleFilesDlg);
    } catch (...) {
    }
}
