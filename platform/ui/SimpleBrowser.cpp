#include "platform/ui/SimpleBrowser.h"

#include <QAbstractTextDocumentLayout>
#include <algorithm>
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFrame>
#include <QImageReader>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMovie>
#include <QPixmap>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QUrl>
#include <QVBoxLayout>
#include <memory>
#include <thread>

#include "platform/core/ByteFile.h"
#include "platform/core/Paths.h"
#include "platform/ui/PageShare.h"
#include "platform/ui/PageSource.h"
#include "platform/ui/UiBridge.h"

namespace platform::ui {
namespace {

// A page's document. It serves the resources the page refers to itself,
// from the page's MHTML parts or from files below the page's folder, and
// nothing else: the text engine's own fallbacks (which would read any local
// path) are never reached, because every picture request gets a picture.
// Every picture is kept in the document once loaded, so the files may go.
class PaneDocument : public QTextDocument {
public:
    PaneDocument() {
        QFont font(QStringLiteral("Times New Roman"));
        font.setStyleHint(QFont::Serif);
        font.setPixelSize(16);  // a browser's default text
        setDefaultFont(font);
    }

    void ServeFolder(const std::string& folder) { m_folder = core::WithoutTrailingSlash(folder); }
    void ServeParts(page::MhtmlDocument parts) {
        m_parts = std::move(parts);
        m_hasParts = true;
    }

    // Loads every picture the page shows now, rather than at its first paint.
    void LoadPictures() {
        for (QTextBlock block = begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat format = it.fragment().charFormat();
                if (!format.isImageFormat()) continue;
                QString name = format.toImageFormat().name();
                if (name.startsWith(QLatin1String(":/"))) name.prepend(QLatin1String("qrc"));  // as the engine asks
                resource(QTextDocument::ImageResource, QUrl(name));
            }
        }
    }

protected:
    QVariant loadResource(int type, const QUrl& name) override {
        // A page read off the UI thread loads its pictures later, on the UI
        // thread (LoadPictures): pixmaps belong there.
        if (type == QTextDocument::ImageResource && !IsUiThread()) return {};
        QByteArray data;
        const bool found = m_hasParts ? FetchPart(name, data) : FetchFile(name, data);
        if (type == QTextDocument::ImageResource) {
            QPixmap picture = found ? MakePicture(name, data) : QPixmap();
            if (picture.isNull()) {
                // Not found, refused or undecodable: an empty picture, so
                // that nothing else tries to load it.
                picture = QPixmap(1, 1);
                picture.fill(Qt::transparent);
            }
            addResource(type, name, picture);
            return picture;
        }
        if (type == QTextDocument::StyleSheetResource && found) {
            const QString css = page::DecodeHtml(data);
            addResource(type, name, css);
            return css;
        }
        return {};
    }

private:
    bool FetchPart(const QUrl& name, QByteArray& data) const {
        if (name.scheme().compare(QLatin1String("cid"), Qt::CaseInsensitive) == 0) {
            const QByteArray id = name.path(QUrl::FullyDecoded).toUtf8();
            for (const page::MimePart& part : m_parts.parts)
                if (!part.contentId.isEmpty() && part.contentId == id) return (data = part.body), true;
            return false;
        }
        const QUrl base(m_parts.parts[m_parts.root].location);
        const QUrl wanted = base.resolved(name);
        for (const page::MimePart& part : m_parts.parts) {
            if (part.location.isEmpty()) continue;
            if (part.location == name.toString() || base.resolved(QUrl(part.location)) == wanted)
                return (data = part.body), true;
        }
        return false;
    }

    bool FetchFile(const QUrl& name, QByteArray& data) const {
        if (m_folder.empty()) return false;
        const QString scheme = name.scheme().toLower();
        QString path;
        if (scheme == QLatin1String("file"))
            path = name.toLocalFile();
        else if (scheme.isEmpty())
            path = name.path(QUrl::FullyDecoded);
        else
            return false;  // http, https, ftp, data, qrc, ...: never
        if (path.isEmpty()) return false;
        // The folder stays in its own bytes; only the page's name is text.
        std::string file;
        if (QDir::isRelativePath(path)) {
            path = QDir::cleanPath(path);
            if (path == QLatin1String("..") || path.startsWith(QLatin1String("../"))) return false;
            file = m_folder + "/" + path.toStdString();
        } else {
            file = QDir::cleanPath(path).toStdString();
            if (file.compare(0, m_folder.size() + 1, m_folder + "/") != 0) return false;
        }
        std::string bytes;
        if (!core::IsRegularFile(file) || !core::ReadWholeFile(file, bytes)) return false;
        data = QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
        return true;
    }

    // A still picture, or the current frame of an animation that from now on
    // replaces the picture in the document at each frame.
    QPixmap MakePicture(const QUrl& name, const QByteArray& data) {
        {
            QBuffer probe;
            probe.setData(data);
            probe.open(QIODevice::ReadOnly);
            QImageReader reader(&probe);
            if (!reader.supportsAnimation() || reader.imageCount() == 1)
                return QPixmap::fromImage(QImage::fromData(data));
        }
        auto* device = new QBuffer(this);
        device->setData(data);
        device->open(QIODevice::ReadOnly);
        auto* movie = new QMovie(device, QByteArray(), this);
        if (!movie->isValid()) {
            delete movie;
            delete device;
            return QPixmap::fromImage(QImage::fromData(data));
        }
        movie->setCacheMode(QMovie::CacheAll);
        QObject::connect(movie, &QMovie::frameChanged, this, [this, movie, name](int) {
            addResource(QTextDocument::ImageResource, name, movie->currentPixmap());
            if (QAbstractTextDocumentLayout* layout = documentLayout()) emit layout->update();
        });
        movie->start();
        return movie->currentPixmap();
    }

    std::string m_folder;  // absolute, without a trailing "/"; empty: no file is served
    bool m_hasParts = false;
    page::MhtmlDocument m_parts;
};

// The first `limit` bytes of a regular file (fewer when it is shorter).
bool ReadBeginning(const std::string& path, qsizetype limit, QByteArray& data) {
    core::ByteFile file;
    if (!file.Open(path, core::ByteFile::Mode::Read)) return false;
    const std::int64_t size = file.Size();
    if (size < 0) return false;
    data.resize(static_cast<qsizetype>(std::min<std::int64_t>(size, limit)));
    const std::int64_t got = file.Read(data.data(), static_cast<std::size_t>(data.size()));
    if (got < 0) return false;
    data.truncate(static_cast<qsizetype>(got));
    return true;
}

bool HasScheme(const QString& address) {
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    return scheme.match(address).hasMatch();
}

}  // namespace

SimpleBrowser::SimpleBrowser() = default;

QTextBrowser* SimpleBrowser::Browser() const { return m_browser.data(); }
QFrame* SimpleBrowser::Host() const { return m_host.data(); }

SimpleBrowser::~SimpleBrowser() {
    delete m_host;  // with the browser and its page; nothing when already gone
}

int SimpleBrowser::CreatePane(const QRect& rect, QWidget* parent) {
    int result = 0;
    UiBridge::Instance().RunOnUiThread([&] {
        delete m_host;
        if (!parent) return;
        m_host = new QFrame(parent);
        m_host->setProperty("controlId", kHostControlId);
        m_host->setFrameStyle(QFrame::Box | QFrame::Plain);
        m_host->setLineWidth(1);
        m_host->setGeometry(rect);
        auto* layout = new QVBoxLayout(m_host);
        layout->setContentsMargins(0, 0, 0, 0);
        m_browser = new QTextBrowser(m_host);
        m_browser->setProperty("controlId", kBrowserControlId);
        m_browser->setOpenLinks(false);
        m_browser->setOpenExternalLinks(false);
        m_browser->setFocusPolicy(Qt::StrongFocus);
        m_browser->setFrameShape(QFrame::NoFrame);
        // A page is black on white, whatever the application's style.
        m_browser->setStyleSheet(
            QStringLiteral("QTextBrowser { background-color: #ffffff; color: #000000; border: none; }"));
        layout->addWidget(m_browser);
        m_browser->installEventFilter(this);
        m_browser->viewport()->installEventFilter(this);
        ClearOnUiThread();
        m_host->show();
        result = 1;
    });
    return result;
}

bool SimpleBrowser::OpenUrl(const std::string& path) {
    bool hasPane = false;
    UiBridge::Instance().RunOnUiThread([&] { hasPane = !m_browser.isNull(); });
    if (!hasPane) return false;
    // The page is read and laid out as a document off the UI thread, so the
    // window keeps answering however long that takes.
    QTextDocument* document = nullptr;
    if (IsUiThread()) {
        const QPointer<SimpleBrowser> self(this);
        QEventLoop loop;
        std::thread reader([&] {
            document = PreparePage(path);
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        loop.exec();
        reader.join();
        if (!self) {
            delete document;
            return false;
        }
    } else {
        document = PreparePage(path);
    }
    if (!document) return false;
    bool shown = false;
    UiBridge::Instance().RunOnUiThread([&] { shown = ShowOnUiThread(document); });
    return shown;
}

void SimpleBrowser::ClearPage() {
    UiBridge::Instance().RunOnUiThread([&] { ClearOnUiThread(); });
}

QTextDocument* SimpleBrowser::PreparePage(const std::string& path) {
    emit LoadStarted();
    // A plain path keeps its bytes; a file: URL is decoded.
    std::string file = path;
    const QString address = QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size()));
    if (address.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        file = QUrl(address).toLocalFile().toStdString();
    else if (HasScheme(address))
        return nullptr;  // only local files are shown
    if (file.empty()) return nullptr;
    file = core::MakeAbsolute(file);
    // One byte past the share tells a longer page.
    QByteArray data;
    if (!core::IsRegularFile(file) || !ReadBeginning(file, page::kPaneShareBytes + 1, data)) return nullptr;
    const bool shortened = data.size() > page::kPaneShareBytes;
    if (shortened) data.truncate(page::kPaneShareBytes);

    auto document = std::make_unique<PaneDocument>();
    const QString lowerName = QString::fromStdString(core::FileNameOf(file)).toLower();
    const bool mhtmlName = lowerName.endsWith(QLatin1String(".mht")) || lowerName.endsWith(QLatin1String(".mhtml"));
    page::MhtmlDocument parts;
    QString html;
    if (mhtmlName || page::LooksLikeMhtml(data)) {
        // A document of parts is shown whole or not at all.
        if (shortened || !page::ParseMhtml(data, parts)) return nullptr;
        const page::MimePart& root = parts.parts[parts.root];
        html = page::DecodeHtml(root.body, root.charset);
        document->ServeParts(std::move(parts));
    } else {
        html = page::DecodeHtml(data);
        data.clear();
        if (shortened) html = page::ShortenedPage(html);
        document->ServeFolder(core::ParentOf(file));
    }
    // Without the line ends around the markup: the text engine would keep
    // one after "</html>" as a space in the last line, which pushes a
    // centred picture off the centre by half that space's width.
    document->setHtml(page::NormaliseLegacyHtml(html.trimmed()));
    if (QCoreApplication* app = QCoreApplication::instance()) document->moveToThread(app->thread());
    return document.release();
}

bool SimpleBrowser::ShowOnUiThread(QTextDocument* document) {
    if (!m_browser) {
        delete document;
        return false;
    }
    document->setParent(m_browser);
    ReplaceDocument(document);
    static_cast<PaneDocument*>(document)->LoadPictures();
    if (m_browser->isVisible()) m_browser->viewport()->repaint();
    return true;
}

void SimpleBrowser::ReplaceDocument(QTextDocument* document) {
    // The browser deletes its own first document itself; the pane's pages
    // (with their animations) are deleted here.
    const QPointer<QTextDocument> previous = m_browser->document();
    m_browser->setDocument(document);
    if (previous && previous != document && previous->parent() == m_browser) delete previous.data();
}

void SimpleBrowser::ClearOnUiThread() {
    if (!m_browser) return;
    auto* document = new PaneDocument;
    document->setParent(m_browser);
    ReplaceDocument(document);
    if (m_browser->isVisible()) m_browser->viewport()->repaint();
}

bool SimpleBrowser::FilterInput(QObject* target, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            return static_cast<QMouseEvent*>(event)->button() == Qt::RightButton;
        case QEvent::ContextMenu:
            return true;  // the right button's menu
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier) return false;
            if (event->type() == QEvent::ShortcutOverride) {
                // The key is the browser's (as a Tab), never a shortcut.
                event->accept();
                return true;
            }
            QKeyEvent tab(event->type(), Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"), key->isAutoRepeat());
            QCoreApplication::sendEvent(target, &tab);
            return true;
        }
        default:
            return false;
    }
}

bool SimpleBrowser::eventFilter(QObject* watched, QEvent* event) {
    if (FilterInput(watched, event)) return true;
    return QObject::eventFilter(watched, event);
}

}  // namespace platform::ui
