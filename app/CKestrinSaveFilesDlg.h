#pragma once
// The save page: the destination folder, "Save recovered images", Save and
// Stop, and the progress of the running save.
#include <atomic>

#include "app/CWizardPage.h"

class CKestrinSaveFilesDlg : public CWizardPage {
    Q_OBJECT
public:
    enum { IDD = 129 };
    explicit CKestrinSaveFilesDlg(CWizardPage* parent);

    void OnCloseApp();
    void OnBack();
    void OnHome();
    void OnStop();

protected:
    bool OnInitDialog() override;
    void OnCommand(int id) override;
};
