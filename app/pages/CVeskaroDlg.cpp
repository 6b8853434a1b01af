/*
 * Runs the start page of the wizard. The two radio handlers keep the path box and Browse enabled
 * only in single-file mode, and Browse fills the path box from a file dialog. Next reads the
 * checked radio and stores the file mode on the application object, plus the absolute path for a
 * single file. OpenNextPage then replaces m_pRecoveryModeDlg with a fresh recovery-mode page. Init
 * checks single-file mode first, so the page opens in that mode.
 */
#include "app/pages/CVeskaroDlg.h"

#include <QLineEdit>
#include <QRadioButton>

#include "app/texts/AppTexts.h"
#include "app/pages/CKestrinRecoveryModeDlg.h"
#include "app/application/CVeskaroApp.h"
#include "platform/core/AsciiCase.h"
#include "platform/core/Paths.h"
#include "platform/ui/KitControls.h"
#include "platform/ui/MessageBox.h"

using namespace platform;

namespace {
// Ids of the template's controls; IDC_HELP, IDC_MINIMIZE and IDC_CLOSE_ICON go to InitFrame so the
// shared routing recognises them.
enum : int {
    IDC_SINGLE_FILE = 1000,
    IDC_MULTIPLE_FILES = 1001,
    IDC_PATH = 1004,
    IDC_HELP = 1005,
    IDC_MINIMIZE = 1007,
    IDC_NEXT = 1008,
    IDC_BROWSE = 1009,
    IDC_CLOSE_ICON = 1010,
};
constexpr int IDI_APP = 128;
}  // namespace

// The base constructor has already cleared the application's running flag; the rules give no busy
// flag, no Home levels and no progress bar, so this page's window messages pass on unhandled.
CVeskaroDlg::CVeskaroDlg(CWizardPage* parent) : CWizardPage(IDD, parent) {
    setWindowIcon(QIcon(ui::LoadIconResource(IDI_APP)));
    // Close leaves the work folder in place.
    SetHandlerRules({Busy::Never, nullptr, 0, false, 0});
}

// The recovery-mode page object is not deleted here (its window goes with
// this page's window).
CVeskaroDlg::~CVeskaroDlg() = default;

// WaitForWorkers descends through this list, so before Close or a second Next it waits for the
// recovery-mode page and the pages that one opened; before the first Next the list is empty.
std::vector<CWizardPage*> CVeskaroDlg::NextPages() const {
    if (!m_pRecoveryModeDlg) return {};
    return {m_pRecoveryModeDlg};
}

bool CVeskaroDlg::OnInitDialog() {
    InitFrame(IDC_HELP, {{IDC_HELP, kHelpLook}, {ui::IDCANCEL, kCloseLook}, {IDC_NEXT, kNextLook}}, IDC_MINIMIZE,
              IDC_CLOSE_ICON);
    if (ui::KitButton* browse = Button(IDC_BROWSE)) browse->SetTooltip("Browse Docx file for recovery.");
    // Sets both radios and the path controls before the page is shown, so Next always finds
    // single-file mode checked at first.
    OnSingleFile();
    setWindowTitle(QString::fromUtf8(app::kAppCaption));
    return true;
}

// Own commands first; Help, minimize, Cancel, the close icon and id 0 fall through to the shared
// routing.
void CVeskaroDlg::OnCommand(int id) {
    switch (id) {
        case IDC_SINGLE_FILE: OnSingleFile(); break;
        case IDC_MULTIPLE_FILES: OnMultipleFiles(); break;
        case IDC_BROWSE: OnBrowse(); break;
        case IDC_NEXT: OnNext(); break;
        default: CWizardPage::OnCommand(id); break;
    }
}

// Both radios are set explicitly in each handler, so exactly one reads checked when OnNext tests
// them.
void CVeskaroDlg::OnSingleFile() {
    Radio(IDC_SINGLE_FILE)->setChecked(true);
    Edit(IDC_PATH)->setEnabled(true);
    Button(IDC_BROWSE)->setEnabled(true);
    Radio(IDC_MULTIPLE_FILES)->setChecked(false);
}

void CVeskaroDlg::OnMultipleFiles() {
    Radio(IDC_SINGLE_FILE)->setChecked(false);
    Edit(IDC_PATH)->setEnabled(false);
    Button(IDC_BROWSE)->setEnabled(false);
    Radio(IDC_MULTIPLE_FILES)->setChecked(true);
}

// The wait cursor lasts until the dialog returns; only the first chosen path is used, and a
// cancelled dialog leaves the path box unchanged.
void CVeskaroDlg::OnBrowse() {
    ui::WaitCursor wait;
    ui::FileDialogRequest request;
    request.owner = GetSafeHwnd();
    request.defaultExtension = "docx";
    request.initialName = "*.docx";
    request.mustExist = true;
    request.filter = ".Docx Files (*.docx)|*docx||";
    std::vector<std::string> chosen = ui::KitFileDialog(request);
    if (!chosen.empty()) Edit(IDC_PATH)->setText(QString::fromStdString(chosen.front()));
}

void CVeskaroDlg::OnNext() {
    try {
        CVeskaroApp* theApp = GetVeskaroApp();
        if (!theApp) return;
        if (Radio(IDC_SINGLE_FILE)->isChecked()) {
            std::string path = Edit(IDC_PATH)->text().toStdString();
            // The extension test upper-cases the text and looks for the substring anywhere, so
            // "a.Docx" matches; the && skips the file-system check when it does not.
            bool valid = core::ToUpperAscii(path).find(".DOCX") != std::string::npos &&
                         core::PathExistsFollowing(path);
            if (!valid) {
                ui::KitMessageBox(GetSafeHwnd(), app::kInvalidPathText, app::kAppCaption,
                                  ui::MB_OK | ui::MB_ICONINFORMATION);
                return;
            }
            theApp->m_nFileMode = FILE_MODE_SINGLE;
            // Stored absolute: the work folder's package folder is named
            // after the path's last component.
            theApp->m_strSelectedFile = core::MakeAbsolute(path);
        }
        // A separate test, not an else: with neither radio checked the stored mode stays as it was
        // and the next page still opens.
        if (Radio(IDC_MULTIPLE_FILES)->isChecked()) {
            theApp->m_nFileMode = FILE_MODE_MULTIPLE;
            theApp->m_strSelectedFile.clear();
        }
        // Any exception from here on is swallowed by the catch below, leaving this page shown.
        OpenNextPage(m_pRecoveryModeDlg);
    } catch (...) {
    }
}
