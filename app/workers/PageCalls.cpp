/*
 * Implements the base adapter. Each control helper wraps its work in Run, which passes a lambda to
 * ui::CallOnWindow on the stored window handle, so the work runs on the UI thread while the worker
 * waits. The helpers look up a control by id and skip the work when the lookup gives null. Notices
 * and file dialogs go straight to the kit's dialog functions, without Run.
 */
#include "app/workers/PageCalls.h"

#include <QCheckBox>
#include <QLabel>

#include "app/texts/AppTexts.h"
#include "platform/ui/KitControls.h"
#include "platform/ui/KitDialog.h"
#include "platform/ui/KitServices.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TemplateDialog.h"

using namespace platform;

// The window handle is taken once, here, and every later call reaches the window through it.
PageCalls::PageCalls(ui::TemplateDialog* page) : m_page(page), m_hWnd(page->GetSafeHwnd()) {}

void PageCalls::Run(const std::function<void()>& fn) const {
    ui::CallOnWindow(m_hWnd, [&fn]() -> core::LRESULT {
        fn();
        return 0;
    });
}

void PageCalls::Show(int id, bool shown) const {
    Run([&] {
        if (QWidget* control = m_page->GetDlgItem(id)) control->setVisible(shown);
    });
}

void PageCalls::SetText(int id, const std::string& text) const {
    Run([&] {
        if (QLabel* label = m_page->Static(id)) label->setText(QString::fromStdString(text));
    });
}

// Stays false when there is no such check box.
bool PageCalls::IsChecked(int id) const {
    bool checked = false;
    Run([&] {
        if (QCheckBox* box = m_page->CheckBox(id)) checked = box->isChecked();
    });
    return checked;
}

void PageCalls::SetProgressRange(int id, int low, int high) const {
    Run([&] {
        if (ui::ProgressCtrl* bar = m_page->Progress(id)) bar->SetRange32(low, high);
    });
}

void PageCalls::SetProgressPos(int id, int position) const {
    Run([&] {
        if (ui::ProgressCtrl* bar = m_page->Progress(id)) bar->SetPos(position);
    });
}

void PageCalls::AppendLine(int id, const std::string& line) const {
    Run([&] {
        if (ui::ListCtrl* list = m_page->List(id)) list->AppendFollowing(line);
    });
}

void PageCalls::Notice(const std::string& text) const {
    ui::KitMessageBox(m_hWnd, text, app::kAppCaption, ui::MB_OK | ui::MB_ICONINFORMATION);
}

// checked stays 0 unless the message box reports 1. No owner window is passed, unlike Notice.
bool PageCalls::UnownedNoticeWithCheckBox(const std::string& text, const std::string& checkLabel) const {
    int checked = 0;
    ui::KitMessageBoxEx(text, app::kAppCaption, ui::MB_OK | ui::MB_ICONINFORMATION, true, checkLabel, &checked);
    return checked == 1;
}

// request is taken by value, so setting the owner here leaves the caller's request unchanged.
std::vector<std::string> PageCalls::AskForPaths(ui::FileDialogRequest request) const {
    request.owner = m_hWnd;
    return ui::KitFileDialog(request);
}
