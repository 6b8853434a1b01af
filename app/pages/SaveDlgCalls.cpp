/*
 * Carries out the save page's adapter calls on CKestrinSaveFilesDlg. Calls that touch several
 * controls wrap them in one Run, so the worker's thread waits until the UI thread has made every
 * change. ReadSaveInputs takes the destination text and the application's mode, selected file and,
 * on request, every file-list row in a single UI-thread pass. EnterSavingState and
 * LeaveSavingState are a pair: the first locks the inputs and swaps Save for Stop, and the second
 * undoes that and hides the progress bar and the file text. Calls on one control go through the
 * base class's id helpers.
 */
#include "app/pages/SaveDlgCalls.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include "app/application/CVeskaroApp.h"
#include "app/pages/CKestrinSaveFilesDlg.h"
#include "platform/ui/KitControls.h"

using namespace platform;
using Page = CKestrinSaveFilesDlg;

SaveDlgCalls::SaveDlgCalls(Page* page) : SavePageCalls(page), m_page(page) {}

// inputs is filled by reference inside the lambda. Run waits for the UI thread, so inputs is
// complete by the return. With no application object, only destination is set and the other fields
// keep their SaveInputs defaults.
SaveInputs SaveDlgCalls::ReadSaveInputs(bool withList) const {
    SaveInputs inputs;
    Run([&] {
        inputs.destination = m_page->Edit(Page::IDC_DESTINATION)->text().toStdString();
        if (CVeskaroApp* theApp = GetVeskaroApp()) {
            inputs.recoveryMode = theApp->m_nRecoveryMode;
            inputs.selectedFile = theApp->m_strSelectedFile;
            // The list belongs to the file-list page; the guard is null once
            // that page's list is gone.
            if (withList)
                if (ui::ListCtrl* list = theApp->m_pFileListCtrl) {
                    // The row count is read once. With 3 rows, listPaths receives the texts of
                    // rows 0, 1 and 2, in row order.
                    const int count = list->GetItemCount();
                    for (int i = 0; i < count; ++i) inputs.listPaths.push_back(list->GetItemText(i));
                }
        }
    });
    return inputs;
}

// A null fileText leaves the label's previous text in place, but the label is still shown.
void SaveDlgCalls::EnterSavingState(const std::string* fileText) const {
    Run([&] {
        m_page->Edit(Page::IDC_DESTINATION)->setEnabled(false);
        m_page->CheckBox(Page::IDC_SAVE_IMAGES)->setEnabled(false);
        m_page->GetDlgItem(Page::IDC_SAVE)->hide();
        m_page->GetDlgItem(Page::IDC_STOP)->show();
        m_page->GetDlgItem(Page::IDC_FILE_TEXT)->show();
        m_page->GetDlgItem(Page::IDC_STATUS)->show();
        if (fileText) m_page->Static(Page::IDC_FILE_TEXT)->setText(QString::fromStdString(*fileText));
        m_page->GetDlgItem(Page::IDC_PROGRESS)->show();
    });
}

bool SaveDlgCalls::IsSaveImagesTicked() const { return IsChecked(Page::IDC_SAVE_IMAGES); }
void SaveDlgCalls::SetStatusText(const std::string& text) const { SetText(Page::IDC_STATUS, text); }
void SaveDlgCalls::SetFileText(const std::string& text) const { SetText(Page::IDC_FILE_TEXT, text); }

// With resetProgress false, the bar keeps the position the worker left it at, even though it is
// hidden.
void SaveDlgCalls::LeaveSavingState(const std::string& status, bool resetProgress) const {
    Run([&] {
        m_page->Static(Page::IDC_STATUS)->setText(QString::fromStdString(status));
        // Shown also when the save failed before the saving state began.
        m_page->GetDlgItem(Page::IDC_STATUS)->show();
        m_page->GetDlgItem(Page::IDC_STOP)->hide();
        m_page->GetDlgItem(Page::IDC_SAVE)->show();
        // The position is reset before the bar is hidden, so the next time it is shown it starts
        // from 0.
        if (resetProgress) m_page->Progress(Page::IDC_PROGRESS)->SetPos(0);
        m_page->GetDlgItem(Page::IDC_PROGRESS)->hide();
        m_page->Edit(Page::IDC_DESTINATION)->setEnabled(true);
        m_page->CheckBox(Page::IDC_SAVE_IMAGES)->setEnabled(true);
        m_page->GetDlgItem(Page::IDC_FILE_TEXT)->hide();
    });
}

// Used by the worker's thread alone.
OwnedEngine& SaveDlgCalls::Engine() const { return m_page->m_pEngine; }
