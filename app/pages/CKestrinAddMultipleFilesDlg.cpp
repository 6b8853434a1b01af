#include "app/pages/CKestrinAddMultipleFilesDlg.h"

#include <QAbstractItemView>
#include <QLabel>
#include <optional>

#include "app/texts/AppTexts.h"
#include "app/pages/CKestrinSaveFilesDlg.h"
#include "app/application/CVeskaroApp.h"
#include "app/pages/FileListDlgCalls.h"
#include "app/workers/FileListWorkers.h"
#include "platform/core/AsciiCase.h"
#include "platform/core/FolderWalk.h"
#include "platform/core/Paths.h"
#include "platform/ui/KitDialog.h"
#include "platform/ui/MessageBox.h"

using namespace platform;

namespace {

constexpr int IDB_FILE_IMAGE = 156;
constexpr int kFileNameColumnWidth = 700;

const ButtonLook kAddFilesLook{137, 138, "Add Docx file(s) in the list."};
const ButtonLook kRemoveFilesLook{164, 165, "Remove selected Docx file(s) from the list"};
const ButtonLook kRemoveAllLook{162, 163, "Remove all Docx file(s) from the list"};
const ButtonLook kSearchFilesLook{168, 169, "Search Docx file(s) in selected folder"};

constexpr const char* kNothingToRemoveText = "No file(s) is present in the list to remove.";
constexpr const char* kNoneSelectedText = "No file(s) selected to remove.";
constexpr const char* kNothingToRemoveAllText = "No file is present in the list to remove";
constexpr const char* kListEmptyText = "Please add file(s) to continue the recovery process.";

// Whether a walked entry is listed by the folder search: a regular file, or
// a link to one. A linked folder is neither entered (a link to a folder
// above would make the walk endless) nor listed, and a FIFO, socket or
// device is passed over like a folder; a link whose target has gone is
// kept, for the add step to report.
bool CountsAsFile(core::EntryType type, const std::string& path) {
    if (type == core::EntryType::File) return true;
    if (type != core::EntryType::Symlink) return false;
    const core::EntryType target = core::TypeOfFollowing(path);
    return target == core::EntryType::File || target == core::EntryType::Missing;
}

}  // namespace

CKestrinAddMultipleFilesDlg::CKestrinAddMultipleFilesDlg(CWizardPage* parent) : CWizardPage(IDD, parent) {
    m_redrawTimer.setSingleShot(true);
    connect(&m_redrawTimer, &QTimer::timeout, this, &CKestrinAddMultipleFilesDlg::RedrawNow);
    // Busy while a list-filling worker runs; the start page is two owners up
    // (through the recovery-mode page).
    SetHandlerRules({Busy::WhileOwnFlag, &m_bListBusy, 2, true, 0});
}

CKestrinAddMultipleFilesDlg::~CKestrinAddMultipleFilesDlg() {
    // The worker uses the page's members until it ends.
    ++m_nCommandBlock;
    Worker().WaitForEnd();
}

std::vector<CWizardPage*> CKestrinAddMultipleFilesDlg::NextPages() const {
    if (m_pSaveFilesDlg) return {m_pSaveFilesDlg};
    return {};
}

bool CKestrinAddMultipleFilesDlg::OnInitDialog() {
    ui::ListCtrl* list = List(IDC_LIST);
    list->InsertColumn(0, "File Name", kFileNameColumnWidth);
    list->SetGridLines(true);
    list->ItemView()->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->SetInfoTips(true);
    m_imageList.Add(ui::LoadImageResource(IDB_FILE_IMAGE), Qt::black);
    list->SetImageList(&m_imageList);

    InitFrame(IDC_HELP,
              {{IDC_HELP, kHelpLook}, {ui::IDCANCEL, kCloseLook}, {IDC_NEXT, kNextLook}, {IDC_BACK, kBackLook},
               {IDC_HOME, kHomeLook}, {IDC_STOP, kStopLook}},
              IDC_MINIMIZE, IDC_CLOSE_ICON);
    SetButtonLook(IDC_ADD_FILES, kAddFilesLook);
    SetButtonLook(IDC_REMOVE_FILES, kRemoveFilesLook);
    SetButtonLook(IDC_REMOVE_ALL, kRemoveAllLook);
    SetButtonLook(IDC_SEARCH_FILES, kSearchFilesLook);

    for (int id : {IDC_COUNT_CAPTION, IDC_COUNT, IDC_CURRENT_PATH, IDC_WAIT, IDC_PROGRESS, IDC_STOP})
        GetDlgItem(id)->hide();
    GetDlgItem(IDC_HOME)->show();
    DeleteWorkFolder();
    if (CVeskaroApp* theApp = GetVeskaroApp()) theApp->m_pFileListCtrl = list;
    setWindowTitle(QString::fromUtf8(app::kAppCaption));
    return true;
}

void CKestrinAddMultipleFilesDlg::OnCommand(int id) {
    switch (id) {
        case IDC_HOME: OnHome(); break;
        case IDC_STOP: OnStop(); break;
        case IDC_BACK: OnBack(); break;
        case IDC_NEXT: OnNext(); break;
        case IDC_CLOSE_ICON: OnCloseButton(); break;
        case IDC_ADD_FILES: OnAddFiles(); break;
        case IDC_SEARCH_FILES: OnSearchFiles(); break;
        case IDC_REMOVE_FILES: OnRemoveFiles(); break;
        case IDC_REMOVE_ALL: OnRemoveAll(); break;
        default: CWizardPage::OnCommand(id); break;
    }
}

void CKestrinAddMultipleFilesDlg::UpdateCountLabels() {
    int count = List(IDC_LIST)->GetItemCount();
    QLabel* label = Static(IDC_COUNT);
    label->setText(count >= 1 ? QString::number(count) : QString());
    GetDlgItem(IDC_COUNT_CAPTION)->setVisible(count >= 1);
    label->setVisible(count >= 1);
}

// The controls that change with every added row; only their repaints are
// held back, the rest of the page (Stop among it) repaints as ever.
void CKestrinAddMultipleFilesDlg::SetRowControlsUpdating(bool on) {
    for (int id : {IDC_LIST, IDC_CURRENT_PATH, IDC_PROGRESS})
        if (QWidget* control = GetDlgItem(id); control && control->updatesEnabled() != on)
            control->setUpdatesEnabled(on);
}

void CKestrinAddMultipleFilesDlg::ThrottleRedraw() {
    if (m_redrawTimer.isActive()) return;  // a redraw is due already
    if (m_sinceRedraw.isValid() && m_sinceRedraw.elapsed() < kRedrawIntervalMs) {
        SetRowControlsUpdating(false);
        m_redrawTimer.start(kRedrawIntervalMs - static_cast<int>(m_sinceRedraw.elapsed()));
    } else {
        m_sinceRedraw.start();
    }
}

void CKestrinAddMultipleFilesDlg::RedrawNow() {
    m_redrawTimer.stop();
    SetRowControlsUpdating(true);
    // Painted at once: a repaint that is only asked for, once the controls'
    // updates are back on, can stay undone until something else on the page
    // changes, which a worker's open notice may hold off for long.
    repaint();
    m_sinceRedraw.start();
}

bool CKestrinAddMultipleFilesDlg::RefuseWhileListWorkerAlive() {
    if (m_bListBusy.load() != 1 && !Worker().IsAlive()) return false;
    ui::KitMessageBox(GetSafeHwnd(), app::kBusyText, app::kAppCaption, ui::MB_OK | ui::MB_ICONINFORMATION);
    return true;
}

void CKestrinAddMultipleFilesDlg::StartWorker(int (*thread)(CKestrinAddMultipleFilesDlg*)) {
    if (RefuseWhileListWorkerAlive()) return;
    // The worker sets m_bListBusy itself once its dialog is confirmed.
    Worker().Start([this, thread] { thread(this); });
}

void CKestrinAddMultipleFilesDlg::OnAddFiles() { StartWorker(&AddFilesThread); }
void CKestrinAddMultipleFilesDlg::OnSearchFiles() { StartWorker(&SearchFolderThread); }

void CKestrinAddMultipleFilesDlg::OnRemoveFiles() {
    if (RefuseWhileBusy()) return;
    ui::ListCtrl* list = List(IDC_LIST);
    std::optional<ui::WaitCursor> cursor(std::in_place);
    auto notice = [&](const char* text) {
        cursor.reset();  // an ordinary pointer over the notice and after it
        ui::KitMessageBox(GetSafeHwnd(), text, app::kAppCaption, ui::MB_OK | ui::MB_ICONINFORMATION);
    };
    if (list->GetItemCount() == 0) return notice(kNothingToRemoveText);
    int selected = list->GetNextSelectedItem(-1);
    if (selected < 0) return notice(kNoneSelectedText);
    while (selected >= 0) {
        list->DeleteItem(selected);
        selected = list->GetNextSelectedItem(-1);
    }
    UpdateCountLabels();
}

void CKestrinAddMultipleFilesDlg::OnRemoveAll() {
    if (RefuseWhileBusy()) return;
    ui::ListCtrl* list = List(IDC_LIST);
    if (list->GetItemCount() == 0) {
        ui::KitMessageBox(GetSafeHwnd(), kNothingToRemoveAllText, app::kAppCaption,
                          ui::MB_OK | ui::MB_ICONINFORMATION);
        return;
    }
    list->DeleteAllItems();
    {
        std::lock_guard<std::mutex> guard(m_foundLock);
        m_arrFoundFiles.clear();
    }
    UpdateCountLabels();
}

void CKestrinAddMultipleFilesDlg::OnNext() {
    if (RefuseWhileListWorkerAlive()) return;
    if (List(IDC_LIST)->GetItemCount() == 0) {
        ui::KitMessageBox(GetSafeHwnd(), kListEmptyText, app::kAppCaption, ui::MB_OK | ui::MB_ICONINFORMATION);
        return;
    }
    OpenNextPage(m_pSaveFilesDlg);
}

void CKestrinAddMultipleFilesDlg::OnCloseButton() { OnCloseApp(); }
void CKestrinAddMultipleFilesDlg::OnStop() {
    RedrawNow();  // the page as it stands behind the question
    CWizardPage::OnStop();
}

// The workers' bodies live with the other workers; they reach the page
// through its adapter.
int CKestrinAddMultipleFilesDlg::AddFilesThread(CKestrinAddMultipleFilesDlg* page) {
    return RunAddFiles(FileListDlgCalls(page));
}
int CKestrinAddMultipleFilesDlg::SearchFolderThread(CKestrinAddMultipleFilesDlg* page) {
    return RunSearchFolder(FileListDlgCalls(page));
}

int CKestrinAddMultipleFilesDlg::IsNotInList(std::string path) {
    return static_cast<int>(ui::CallOnWindow(GetSafeHwnd(), [this, &path]() -> core::LRESULT {
        return List(IDC_LIST)->FindItemNoCase(path) < 0 ? 1 : 0;
    }));
}

int CKestrinAddMultipleFilesDlg::SearchFolder(std::string folder, std::string extension) {
    try {
        // One level at a time: each sub-folder is searched by a call of its
        // own, where it is met.
        core::WalkFolderTree(folder, [this, &extension](const core::WalkEntry& entry) {
            if (m_bListBusy.load() == 0) return core::WalkStep::Stop;
            if (entry.type == core::EntryType::Directory) {
                SearchFolder(entry.path, extension);
                return core::WalkStep::Skip;
            }
            std::size_t dot = entry.name.rfind('.');
            if (dot == std::string::npos || !core::EqualsNoCase(entry.name.substr(dot + 1), extension))
                return core::WalkStep::Continue;
            if (!CountsAsFile(entry.type, entry.path)) return core::WalkStep::Continue;
            std::lock_guard<std::mutex> guard(m_foundLock);
            m_arrFoundFiles.push_back(entry.path);
            ++m_nFoundCount;
            return core::WalkStep::Continue;
        });
    } catch (...) {
        // This folder's walk ends; what was found so far stays.
    }
    return m_nFoundCount.load();
}
