#pragma once
// The preview page (one file). When it opens it starts one preview worker
// for the selected file: Standard shows the busy page and then the recovered
// text in a browser pane; Advanced writes the steps of a trial rebuild into
// a log list. Both show the package's pictures as thumbnails, a progress
// bar and a status line. Next opens the save page.
#include <QByteArray>
#include <QIcon>
#include <string>

#include "app/pages/CWizardPage.h"
#include "app/workers/DeleteEngine.h"
#include "platform/ui/KitControls.h"
#include "platform/ui/SimpleBrowser.h"

class CKestrinSaveFilesDlg;

class CKestrinFilePreviewDlg : public CWizardPage {
    Q_OBJECT
public:
    enum { IDD = 131 };
    // Control ids the workers change.
    enum : int {
        IDC_THUMBNAILS = 1002,
        IDC_NEXT = 1008,
        IDC_LOG = 1015,
        IDC_PROGRESS = 1027,
        IDC_STATUS = 1032,
        IDC_STOP = 1033,
    };
    // Where the browser pane lies (client pixels), over the log list's place;
    // its right edge is the thumbnail list's left edge.
    static constexpr int kPaneLeft = 8, kPaneTop = 100, kPaneBottom = 420;

    explicit CKestrinFilePreviewDlg(CWizardPage* parent);
    // The save page object is not deleted here.
    ~CKestrinFilePreviewDlg() override;

    void OnNext();

    // The preview workers; each returns 1 or 0 (its exit code, which nothing
    // reads). They run on their own thread and change the page only through
    // synchronous calls on the UI thread.
    static int StandardPreviewThread(CKestrinFilePreviewDlg* page);
    static int AdvancedPreviewThread(CKestrinFilePreviewDlg* page);

    // The packed thumbnails the page keeps: about 8,000 of simple pictures,
    // 500 of photographs. Past it a picture's item shows the framed blank
    // placeholder, so the page's memory stays bounded however many pictures.
    static constexpr qsizetype kThumbnailBudget = qsizetype(32) << 20;

    // UI thread: adds a packed thumbnail (ui::PackThumbnail) to the image
    // list and inserts its item at the end of the thumbnail list; returns the
    // item's label ("Image<n>").
    std::string AddThumbnail(const QByteArray& packed);

    // The save page made by the last Next (owned; null until then).
    CKestrinSaveFilesDlg* m_pSaveFilesDlg = nullptr;
    // The engine of the running preview (made and deleted by the workers;
    // null between previews, so the destructor, which waits for the worker
    // first, finds none).
    OwnedEngine m_pEngine;
    // The browser pane (Standard only; without a pane its calls do nothing).
    platform::ui::SimpleBrowser m_browser;
    // The thumbnails, 200 x 200 pixels, white shown as the list's background.
    platform::ui::ImageList m_imageList;

private:
    bool m_imageListSet = false;
    qsizetype m_thumbnailBytes = 0;
    QIcon m_placeholder;

public:

protected:
    bool OnInitDialog() override;
    void OnCommand(int id) override;
    std::vector<CWizardPage*> NextPages() const override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // No context menu anywhere on the page.
    void OnContextMenu() {}
};
