#pragma once
// The About box: picture, product title, the maker's addresses and rights
// line, OK. It drags by any point, its caption bar and close box included,
// and closes with OK or the system's close command.
#include <QFont>

#include "platform/ui/TemplateDialog.h"

class CKestrinAboutDlg : public platform::ui::TemplateDialog {
    Q_OBJECT
public:
    enum { IDD = 134 };
    CKestrinAboutDlg();

protected:
    bool OnInitDialog() override;
    void OnCommand(int id) override;

private:
    QFont m_font;  // of the title and rights lines
};
