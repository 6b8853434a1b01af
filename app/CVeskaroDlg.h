#pragma once
// The start page (for now a bare page that Close ends).
#include "platform/ui/KitDialog.h"

class QPushButton;

class CVeskaroDlg : public platform::ui::KitDialog {
    Q_OBJECT
public:
    explicit CVeskaroDlg(QWidget* parent = nullptr);

    void OnClose();

private:
    QPushButton* m_btnClose = nullptr;
};
