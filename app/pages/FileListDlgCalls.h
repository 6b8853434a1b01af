/*
 * Every FileListPageCalls override is implemented against one page pointer; the class is final and
 * keeps nothing of its own beyond that pointer.
 */
#pragma once
// The file-list page's side of its workers' adapter: each call carried out
// on CKestrinAddMultipleFilesDlg, its controls on the UI thread.
#include "app/workers/FileListPageCalls.h"

class CKestrinAddMultipleFilesDlg;

class FileListDlgCalls final : public FileListPageCalls {
public:
    explicit FileListDlgCalls(CKestrinAddMultipleFilesDlg* page);

    // The busy flag is an int that ListBusy reads back; the page's Stop sets it to 0 from the UI
    // thread.
    void SetListBusy(int busy) const override;
    int ListBusy() const override;
    void ShowBusyControls(bool withProgress) const override;
    void ShowEmptyProgress() const override;
    void SetProgressRange(int high) const override;
    void SetProgressPos(int position) const override;
    void ShowIdleControls(std::optional<int> lastPosition) const override;
    void RedrawNow() const override;
    int IsNotInList(const std::string& path) const override;
    void AddRow(const std::string& path, int position) const override;
    void ClearFoundFiles() const override;
    int SearchFolder(const std::string& folder, const std::string& extension) const override;
    std::vector<std::string> FoundFiles() const override;

private:
    // Not owned: the page must outlive the adapter and every call made through it.
    CKestrinAddMultipleFilesDlg* m_page;
};
