#pragma once
// The save page's side of its workers' adapter: each call carried out on
// CKestrinSaveFilesDlg, its controls on the UI thread.
#include "app/workers/SavePageCalls.h"

class CKestrinSaveFilesDlg;

class SaveDlgCalls final : public SavePageCalls {
public:
    explicit SaveDlgCalls(CKestrinSaveFilesDlg* page);

    SaveInputs ReadSaveInputs(bool withList) const override;
    void EnterSavingState(const std::string* fileText) const override;
    bool IsSaveImagesTicked() const override;
    void SetStatusText(const std::string& text) const override;
    void SetFileText(const std::string& text) const override;
    void LeaveSavingState(const std::string& status, bool resetProgress) const override;
    OwnedEngine& Engine() const override;

private:
    CKestrinSaveFilesDlg* m_page;
};
