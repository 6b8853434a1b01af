#pragma once
// The preview page's side of its workers' adapter: each call carried out on
// CKestrinFilePreviewDlg, its controls on the UI thread.
#include "app/workers/PreviewPageCalls.h"

class CKestrinFilePreviewDlg;

class PreviewDlgCalls final : public PreviewPageCalls {
public:
    explicit PreviewDlgCalls(CKestrinFilePreviewDlg* page);

    void SetStatus(const char* text) const override;
    void ShowStatus(bool shown) const override;
    void ShowProgress(bool shown) const override;
    void SetProgressPos(int position) const override;
    void SetProgressRange(int low, int high) const override;
    void ShowBusyButtons() const override;
    void ShowIdleButtons() const override;
    void AppendLog(const std::string& line) const override;
    std::string AddThumbnail(const QByteArray& packed) const override;
    void OpenInPane(const std::string& path) const override;
    OwnedEngine& Engine() const override;

private:
    CKestrinFilePreviewDlg* m_page;
};
