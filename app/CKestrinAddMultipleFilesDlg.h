#pragma once
// The file-list page (several files). For now only the shared frame: Help,
// Back, Home, Stop, Close and minimize; its list work comes with a later change.
#include <atomic>

#include "app/CWizardPage.h"

class CKestrinAddMultipleFilesDlg : public CWizardPage {
    Q_OBJECT
public:
    enum { IDD = 130 };
    explicit CKestrinAddMultipleFilesDlg(CWizardPage* parent);

    void OnCloseApp();
    void OnBack();
    void OnHome();
    void OnStop();

    // 1 while a list-filling worker runs; 0 asks it to stop.
    std::atomic<int> m_bListBusy{0};

protected:
    bool OnInitDialog() override;
    void OnCommand(int id) override;
};
