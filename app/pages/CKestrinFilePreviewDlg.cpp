#include "app/pages/CKestrinFilePreviewDlg.h"

#include <QContextMenuEvent>
#include <QListView>
#include <QPixmap>

#include "app/texts/AppTexts.h"
#include "app/pages/CKestrinSaveFilesDlg.h"
#include "app/application/CVeskaroApp.h"
#include "app/pages/PreviewDlgCalls.h"
#include "app/workers/PreviewWorkers.h"
#include "platform/ui/Thumbnail.h"

using namespace platform;

namespace {
enum : int {
    IDC_HELP = 1004,
    IDC_MINIMIZE = 1005,
    IDC_CLOSE_ICON = 1007,
    IDC_BACK = 1010,
    IDC_HOME = 1031,
};
}  // namespace

CKestrinFilePreviewDlg::CKestrinFilePreviewDlg(CWizardPage* parent)
    : CWizardPage(IDD, parent), m_imageList(ui::kThumbnailSize, ui::kThumbnailSize) {
    // Busy while a preview runs; the start page is two owners up (through
    // the recovery-mode page).
    SetHandlerRules({Busy::WhileRunning, nullptr, 2, true, IDC_PROGRESS});
}

// A worker still running uses the page: wait for its end first.
CKestrinFilePreviewDlg::~CKestrinFilePreviewDlg() { Worker().WaitForEnd(); }

std::vector<CWizardPage*> CKestrinFilePreviewDlg::NextPages() const {
    std::vector<CWizardPage*> pages;
    if (m_pSaveFilesDlg) pages.push_back(m_pSaveFilesDlg);
    return pages;
}

bool CKestrinFilePreviewDlg::OnInitDialog() {
    InitFrame(IDC_HELP,
              {{IDC_HELP, kHelpLook}, {ui::IDCANCEL, kCloseLook}, {IDC_NEXT, kNextLook}, {IDC_BACK, kBackLook},
               {IDC_STOP, kStopLook}, {IDC_HOME, kHomeLook}},
              IDC_MINIMIZE, IDC_CLOSE_ICON);
    GetDlgItem(IDC_STOP)->hide();
    setWindowTitle(QString::fromUtf8(app::kAppCaption));
    GetDlgItem(IDC_PROGRESS)->hide();
    GetDlgItem(IDC_STATUS)->hide();

    CVeskaroApp* theApp = GetVeskaroApp();
    const int mode = theApp ? theApp->m_nRecoveryMode : 0;
    if (mode == RECOVERY_STANDARD) {
        // The pane ends where the thumbnail list begins: neither covers the
        // other, and the pane's scroll bars stay in sight.
        const int right = GetDlgItem(IDC_THUMBNAILS)->geometry().left();
        m_browser.CreatePane(QRect(kPaneLeft, kPaneTop, right - kPaneLeft, kPaneBottom - kPaneTop), this);
        GetDlgItem(IDC_LOG)->hide();
    }
    if (mode == RECOVERY_ADVANCED) {
        GetDlgItem(IDC_LOG)->show();
        // One column, as wide as the list or its longest line.
        List(IDC_LOG)->InsertColumn(0, " ", 0);
        List(IDC_LOG)->FitColumnToText(0);
    }
    GetDlgItem(IDC_HOME)->show();
    DeleteWorkFolder();

    // The flag goes to 1 here, before the worker exists, so that no Back,
    // Home, Close or second start slips in before the worker's first step.
    if (theApp && (mode == RECOVERY_STANDARD || mode == RECOVERY_ADVANCED)) {
        theApp->m_bProcessRunning = 1;
        const bool started = Worker().Start([this, mode] {
            if (mode == RECOVERY_STANDARD)
                StandardPreviewThread(this);
            else
                AdvancedPreviewThread(this);
        });
        if (!started) theApp->m_bProcessRunning = 0;
    }
    return true;
}

void CKestrinFilePreviewDlg::OnCommand(int id) {
    switch (id) {
        case IDC_NEXT: OnNext(); break;
        case IDC_BACK: OnBack(); break;
        case IDC_HOME: OnHome(); break;
        case IDC_STOP: OnStop(); break;
        default: CWizardPage::OnCommand(id); break;
    }
}

void CKestrinFilePreviewDlg::contextMenuEvent(QContextMenuEvent* event) {
    OnContextMenu();
    event->accept();
}

std::string CKestrinFilePreviewDlg::AddThumbnail(const QByteArray& packed) {
    ui::ListCtrl* list = List(IDC_THUMBNAILS);
    const qsizetype held = m_thumbnailBytes + packed.size();
    if (held <= kThumbnailBudget) {
        m_thumbnailBytes = held;
        m_imageList.AddIcon(ui::PackedThumbnailIcon(packed));
    } else {
        // Past the budget every picture shows the one shared placeholder.
        if (m_placeholder.isNull())
            m_placeholder = ui::PackedThumbnailIcon(ui::PackThumbnail(ui::MakeThumbnailFromData(QByteArray())));
        m_imageList.AddIcon(m_placeholder);
    }
    // Once: setting the list again would lay out every item shown so far.
    // Every item takes one cell of the grid, so the view measures one item
    // rather than all of them at each insertion.
    if (!m_imageListSet) {
        list->SetImageList(&m_imageList);
        if (auto* view = qobject_cast<QListView*>(list->ItemView())) view->setUniformItemSizes(true);
        m_imageListSet = true;
    }
    const int k = list->GetItemCount();
    const std::string label = ui::ThumbnailLabel(k);
    list->InsertItem(k, label, m_imageList.GetImageCount() - 1);
    return label;
}

// Next is hidden while a worker runs, so it tests no flag.
void CKestrinFilePreviewDlg::OnNext() { OpenNextPage(m_pSaveFilesDlg); }

// The workers' bodies live with the other workers; they reach the page
// through its adapter.
int CKestrinFilePreviewDlg::StandardPreviewThread(CKestrinFilePreviewDlg* page) {
    return page ? RunStandardPreview(PreviewDlgCalls(page)) : 0;
}
int CKestrinFilePreviewDlg::AdvancedPreviewThread(CKestrinFilePreviewDlg* page) {
    return page ? RunAdvancedPreview(PreviewDlgCalls(page)) : 0;
}
