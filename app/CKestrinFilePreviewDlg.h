#pragma once
// The preview page (one file). For now only the shared frame: Help, Back,
// Home, Stop, Close and minimize; its preview work comes with a later change.
#include <atomic>

#include "app/CWizardPage.h"

class CKestrinFilePreviewDlg : public CWizardPage {
    Q_OBJECT
public:
    enum { IDD = 131 };
    explicit CKestrinFilePreviewDlg(CWizardPage* parent);

    void OnCloseApp();
    void OnBack();
    void OnHome();
    void OnStop();

protected:
    bool OnInitDialog() override;
    void OnCommand(int id) override;
};
