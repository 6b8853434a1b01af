#pragma once
// The browser pane of the preview page: a framed child window holding a
// QTextBrowser that shows local pages only.
//
// What it shows:
//  - an MHTML document (multipart/related): its HTML part, with pictures taken
//    from the document's own parts (by Content-Location or "cid:"); an
//    animated GIF plays, looping as the file says;
//  - an HTML file in UTF-8, windows-1252 or UTF-16 (with or without a
//    byte-order mark), with the legacy markup of pages without a document
//    type read as a browser reads it (unitless sizes as pixels, hexadecimal
//    colours without "#");
//  pictures of an HTML file come from files in the page's own folder (or
//  below it) only.
// What it never does: run scripts, follow links, or load anything from the
// network or from outside the page's folder.
//
// Loading is synchronous for the caller: when OpenUrl returns, the page and
// every picture it uses are in memory and on screen, so the caller may
// delete the files. The page is read and made into a document on the
// caller's thread (a worker's), or on a helper thread while the UI thread
// serves its events; only handing it to the browser runs on the UI thread,
// and the browser lays out a long document in slices between events. So
// the window keeps answering while a page loads.
//
// The pane holds at most the first page::kPaneShareBytes of a page's markup
// (PageShare.h); a longer HTML page is shown from its beginning and ends
// with page::kShortenedNotice. An MHTML document longer than that is not
// shown.
//
// OpenUrl and ClearPage may be called from any thread (what must run on the
// UI thread goes through the UI bridge, and the call waits for it); CreatePane and
// the destructor run on the UI thread. Without a pane (never created, or
// its window destroyed with its parent) every operation does nothing.
#include <QObject>
#include <QPointer>
#include <QRect>
#include <string>

class QEvent;
class QFrame;
class QTextBrowser;
class QTextDocument;
class QWidget;

namespace platform::ui {

class SimpleBrowser : public QObject {
    Q_OBJECT
public:
    static constexpr int kHostControlId = 32772;
    static constexpr int kBrowserControlId = 0xE900;

    SimpleBrowser();
    ~SimpleBrowser() override;
    SimpleBrowser(const SimpleBrowser&) = delete;
    SimpleBrowser& operator=(const SimpleBrowser&) = delete;

    // Creates the pane as a visible, bordered child of parent at rect (the
    // parent's client pixels; the browser fills it and follows its size)
    // showing an empty page. A pane made earlier is destroyed first.
    // Returns 1, or 0 when there is no parent.
    int CreatePane(const QRect& rect, QWidget* parent);

    // Shows the local file at path (a plain path or a file: URL). Returns
    // true when the page is shown; false (the previous page stays) when
    // there is no pane, the address is not a local file or it cannot be read.
    bool OpenUrl(const std::string& path);

    // Shows an empty page.
    void ClearPage();

signals:
    // A page starts to load (emitted on the thread that reads it).
    void LoadStarted();

public:

    // The pane's input filter, applied to the browser and its viewport:
    // right-button presses, releases and double clicks (and the context menu
    // they would open) are swallowed; every key press and release reaches
    // the browser as a plain Tab instead. True when the event was consumed.
    bool FilterInput(QObject* target, QEvent* event);

    // The browser and its host (null without a pane); UI thread only.
    QTextBrowser* Browser() const;
    QFrame* Host() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Reads the page at path into a document that belongs to the UI thread
    // (without a parent); null when it cannot be shown. Any thread.
    QTextDocument* PreparePage(const std::string& path);
    // Hands document to the browser (or deletes it without a pane).
    bool ShowOnUiThread(QTextDocument* document);
    void ClearOnUiThread();
    void ReplaceDocument(QTextDocument* document);

    QPointer<QFrame> m_host;
    QPointer<QTextBrowser> m_browser;
};

}  // namespace platform::ui
