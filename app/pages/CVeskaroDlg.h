#pragma once
// The start page: one damaged file (typed or browsed) or several files;
// Next checks the path, stores the choice and opens the recovery-mode page.
#include "app/pages/CWizardPage.h"

class CKestrinRecoveryModeDlg;

class CVeskaroDlg : public CWizardPage {
    Q_OBJECT
public:
    enum { IDD = 102 };
    explicit CVeskaroDlg(CWizardPage* parent = nullptr);
    ~CVeskaroDlg() override;

    void OnSingleFile();
    void OnMultipleFiles();
    void OnBrowse();
    void OnNext();

    // The recovery-mode page that Next opened last (owned; null until then).
    CKestrinRecoveryModeDlg* m_pRecoveryModeDlg = nullptr;

protected:
    bool OnInitDialog() override;
    void OnCommand(int id) override;
    std::vector<CWizardPage*> NextPages() const override;
};
