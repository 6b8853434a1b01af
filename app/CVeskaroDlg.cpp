/*
 * Builds the frameless start page: the application caption as a title label above a Close button
 * in a vertical layout. Creating it resets the application's running flag to 0. Close asks a
 * yes/no question and posts a quit message only on Yes.
 */
#include "app/CVeskaroDlg.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/AppTexts.h"
#include "app/CVeskaroApp.h"
#include "platform/ui/MessageBox.h"

using namespace platform;

CVeskaroDlg::CVeskaroDlg(QWidget* parent) : KitDialog(parent) {
    if (CVeskaroApp* theApp = GetVeskaroApp()) theApp->m_bProcessRunning = 0;
    setWindowTitle(QString::fromUtf8(app::kAppCaption));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QString::fromUtf8(app::kAppCaption), this);
    title->setObjectName("pageTitle");
    layout->addWidget(title);
    m_btnClose = new QPushButton(tr("Close"), this);
    layout->addWidget(m_btnClose);
    connect(m_btnClose, &QPushButton::clicked, this, &CVeskaroDlg::OnClose);
    resize(480, 320);
}

void CVeskaroDlg::OnClose() {
    if (ui::KitMessageBox(GetSafeHwnd(), app::kCloseQuestion, app::kAppCaption,
                          ui::MB_YESNO | ui::MB_ICONQUESTION) == ui::IDYES)
        core::PostMessage(GetSafeHwnd(), core::WM_QUIT, 0, 0);
}
