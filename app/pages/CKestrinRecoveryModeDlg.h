#pragma once
// The recovery-mode page: Standard or Advanced; Next stores the mode and
// opens the preview page (one file) or the file-list page (several files).
#include "app/pages/CWizardPage.h"

class CKestrinFilePreviewDlg;
class CKestrinAddMultipleFilesDlg;

class CKestrinRecoveryModeDlg : public CWizardPage {
    Q_OBJECT
public:
    enum { IDD = 132 };
    explicit CKestrinRecoveryModeDlg(CWizardPage* parent);
    ~CKestrinRecoveryModeDlg() override;

    void OnNext();
    void OnStandardMode();
    void OnAdvancedMode();
    void OnStandardInfo();
    void OnAdvancedInfo();

    // The pages that Next opened last (owned; null until then).
    CKestrinFilePreviewDlg* m_pFilePreviewDlg = nullptr;
    CKestrinAddMultipleFilesDlg* m_pAddMultipleFilesDlg = nullptr;

protected:
    bool OnInitDialog() override;
    void OnCommand(int id) override;
    std::vector<CWizardPage*> NextPages() const override;
};
