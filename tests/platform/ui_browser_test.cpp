// The browser pane: busy page (MHTML with an animated GIF), the preview
// rendering, the UTF-16 message page, local-only loading, loading from a
// worker thread, the input filter; and the page-source helpers under it.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QBuffer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTimer>
#include <QWidget>
#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "platform/core/ByteFile.h"
#include "platform/core/Paths.h"
#include "platform/ui/PageSource.h"
#include "platform/ui/SimpleBrowser.h"
#include "platform/ui/UiBridge.h"
#include "support/GifBuilder.h"
#include "support/QtWait.h"
#include "support/TempDir.h"

// Readable failures.
void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

using platform::ui::SimpleBrowser;
namespace page = platform::ui::page;

namespace {

// Both values carry a full alpha byte, as QImage::pixel returns colours from an RGB32 image, so
// they compare equal to grabbed pixels.
constexpr QRgb kRed = 0xFFFF0000, kBlue = 0xFF0000FF;

// A 40 x 40 GIF of two frames, red then blue, looping for ever.
std::string TwoFrameGif() {
    // The palette's first colour is red and its second blue, and each frame fills the whole 40 x
    // 40 picture with one of them, first red then blue.
    return testsupport::BuildGif(40, 40, {0xFF0000, 0x0000FF},
                                 {testsupport::SolidGifFrame(0, 0, 40, 40, 0, 4),
                                  testsupport::SolidGifFrame(0, 0, 40, 40, 1, 4)});
}

// Wraps the base64 text into lines of at most 76 characters, each ending in CRLF, as MIME bodies
// carry it. For example, 100 encoded characters give a line of 76 and one of 24.
QByteArray Base64Lines(const std::string& bytes) {
    const QByteArray all = QByteArray::fromStdString(bytes).toBase64();
    QByteArray out;
    for (qsizetype i = 0; i < all.size(); i += 76) out += all.mid(i, 76) + "\r\n";
    return out;
}

// The busy page's layout: an HTML part in 7bit and a base64 GIF, found by
// its Content-Location.
std::string BusyPageByLocation() {
    // Each part opens with "--" plus the boundary "----=_Part_X", so the delimiter lines read
    // "------=_Part_X", and the closing one adds a further "--".
    QByteArray m =
        "MIME-Version: 1.0\r\n"
        "Content-Type: multipart/related; type=\"text/html\"; boundary=\"----=_Part_X\"\r\n\r\n"
        "This is a multi-part message in MIME format.\r\n\r\n"
        "------=_Part_X\r\n"
        "Content-Type: text/html; charset=\"windows-1252\"\r\n"
        "Content-Transfer-Encoding: 7bit\r\n"
        "Content-Location: file:///busy/page.htm\r\n\r\n"
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">\r\n"
        "<HTML><HEAD><META http-equiv=Content-Type content=\"text/html; charset=windows-1252\"></HEAD>\r\n"
        "<BODY><CENTER><IMG src=\"file:///busy/wait.gif\"></CENTER></BODY></HTML>\r\n\r\n"
        "------=_Part_X\r\n"
        "Content-Type: image/gif\r\n"
        "Content-Transfer-Encoding: base64\r\n"
        "Content-Location: file:///busy/wait.gif\r\n\r\n";
    m += Base64Lines(TwoFrameGif());
    // The CRLF ends the last base64 line before the closing delimiter.
    m += "\r\n------=_Part_X--\r\n";
    return m.toStdString();
}

// The same page with a quoted-printable HTML part, LF line ends, a relative
// reference and a "cid:" reference to the same picture.
std::string BusyPageByContentId() {
    // The boundary parameter is folded onto a continuation line starting with a tab. The GIF comes
    // first, and "start" names the HTML part, so the root must be found by Content-ID rather than
    // by order.
    QByteArray m =
        "MIME-Version: 1.0\n"
        "Content-Type: multipart/related;\n\tboundary=b1; start=\"<root@x>\"\n\n"
        "--b1\n"
        "Content-Type: image/gif\n"
        "Content-Transfer-Encoding: base64\n"
        "Content-ID: <pic@x>\n\n";
    m += Base64Lines(TwoFrameGif());
    // In quoted-printable, "=3D" stands for "=", and an "=" at the end of a line is a soft break
    // that joins it to the next; the parse test checks the decoded body.
    m += "--b1\n"
         "Content-Type: text/html; charset=utf-8\n"
         "Content-Transfer-Encoding: quoted-printable\n"
         "Content-ID: <root@x>\n\n"
         "<html><body><center><img src=3D\"cid:pic@x\"></center><p>Bitte warten =E2=80=93 =\n"
         "gleich</p></body></html>\n"
         "--b1--\n";
    return m.toStdString();
}

// Widens ASCII to UTF-16LE without a byte order mark by following each byte with a zero, so "hi"
// becomes h, 0, i, 0.
std::string Utf16Le(const std::string& ascii) {
    std::string out;
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

// A solid square of size by size pixels, 30 by default, so a test can expect exactly 900 pixels of
// its colour.
std::string PngOf(QRgb colour, int size = 30) {
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

void Write(const std::string& path, const std::string& bytes) {
    ASSERT_TRUE(platform::core::WriteWholeFile(path, bytes)) << path;
}

// A window with the pane at the preview page's place.
struct Pane {
    QWidget window;
    // browser is declared after window, so it is destroyed first, while its parent window still
    // exists.
    SimpleBrowser browser;

    Pane() {
        // The bridge is made here, on the test's thread, before any pane exists or any worker
        // calls into it.
        platform::ui::UiBridge::Instance();
        window.resize(540, 460);
        // CreatePane answers 1 on success; the pane takes 502 by 320 pixels at (8, 100) inside the
        // 540 by 460 window.
        EXPECT_EQ(browser.CreatePane(QRect(8, 100, 502, 320), &window), 1);
        window.show();
    }
    QString Text() const { return browser.Browser()->toPlainText(); }
    // Only the viewport is grabbed, and it is converted to RGB32 so that pixel() values match kRed
    // and kBlue exactly.
    QImage Shot() const { return browser.Browser()->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

int CountPixels(const QImage& image, QRgb colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == colour) ++n;
    return n;
}

// Horizontal centre of the pixels of one colour, or -1.
double CentreOf(const QImage& image, QRgb colour) {
    long sum = 0, n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == colour) sum += x, ++n;
    // The centre is the mean x of the matching pixels: pixels at x = 10 and x = 11 give 10.5. With
    // no match the result is -1, which std::max later passes over.
    return n ? double(sum) / double(n) : -1;
}

// The character format of the first fragment whose text contains text.
QTextCharFormat FormatOf(const QTextDocument* document, const QString& text) {
    // Blocks and then their fragments are walked in document order, and the first fragment holding
    // the text wins.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().text().contains(text)) return it.fragment().charFormat();
    // With no match the failure is recorded and a default format is returned, so the test goes on
    // to report its own checks.
    ADD_FAILURE() << "no fragment with " << text.toStdString();
    return {};
}

// A listening socket on the loopback that counts who knocks.
class Listener {
public:
    Listener() {
        // The zeroed address leaves the port at 0, so bind picks a free loopback port, which
        // getsockname reads back.
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        EXPECT_EQ(::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), len), 0);
        // Nothing ever accepts, so a connection attempt waits in the backlog of 8 and leaves the
        // socket readable.
        EXPECT_EQ(::listen(m_fd, 8), 0);
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
    }
    ~Listener() { ::close(m_fd); }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    bool Knocked() const {
        pollfd p{m_fd, POLLIN, 0};
        // A zero timeout makes poll return at once; a readable listening socket means a connection
        // is queued, that is, something tried to connect.
        return ::poll(&p, 1, 0) > 0;
    }

private:
    int m_fd = -1;
    int m_port = 0;
};

}  // namespace

// ---- page source ----

TEST(PageSource, DecodesEachEncodingAPageMayCome) {
    struct Case {
        const char* name;
        std::string bytes;
        QString text;
    } cases[] = {
        {"UTF-16LE without a mark", Utf16Le("<p>abc</p>"), "<p>abc</p>"},
        {"UTF-16LE with a mark", "\xFF\xFE" + Utf16Le("hi"), "hi"},
        {"UTF-16BE without a mark", std::string("\0h\0i", 4), "hi"},
        {"UTF-8 with a mark", "\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F" "e", QString::fromUtf8("Grüße")},
        {"UTF-8 declared", "<meta charset=\"utf-8\">\xE2\x9C\x93", QString::fromUtf8("<meta charset=\"utf-8\">✓")},
        {"windows-1252 declared", "<meta content=\"text/html; charset=windows-1252\">\x80\x96\xE9",
         QString::fromUtf8("<meta content=\"text/html; charset=windows-1252\">€–é")},
        {"undeclared, not UTF-8", "caf\xE9 \x85", QString::fromUtf8("café …")},
        {"undeclared UTF-8", "caf\xC3\xA9", QString::fromUtf8("café")},
    };
    // Without a mark, the zero bytes decide between LE and BE. Invalid UTF-8 with no declaration
    // falls back to a single-byte reading, while valid UTF-8 stays UTF-8. A charset passed in from
    // an MHTML part overrides that sniffing, so the two UTF-8 bytes become two characters.
    for (const Case& c : cases)
        EXPECT_EQ(page::DecodeHtml(QByteArray::fromStdString(c.bytes)), c.text) << c.name;
    // The charset of an MHTML part's header wins over the sniffing of UTF-8.
    EXPECT_EQ(page::DecodeHtml("\xC3\xA9", "windows-1252"), QString::fromUtf8("Ã©"));
}

TEST(PageSource, LegacyMarkupGetsItsStandardForm) {
    struct Case {
        const char* html;
        const char* expected;
    } cases[] = {
        // What the preview writer emits for a formatted run.
        {"<p style=\"font-family:Arial;color:FF0000;font-size:11;font-weight:Bold;font-style:Italic;\">x",
         "<p style=\"font-family:Arial;color:#FF0000;font-size:11px;font-weight:Bold;font-style:Italic;\">x"},
        {"<span style=\"background-color:yellow;\">y</span>", "<span style=\"background-color:yellow;\">y</span>"},
        // No colour at all: dropped as a browser ignores it (Qt would paint black).
        {"<p style=\"color:auto;font-size:9;\">", "<p style=\"font-size:9px;\">"},
        {"<span style=\"background-color:darkYellow;\">", "<span style=\"\">"},
        {"<p style=\"color:#00ff00;font-size:11pt;margin:4 0\">", "<p style=\"color:#00ff00;font-size:11pt;margin:4px 0px\">"},
        {"<p style='color:abc'>", "<p style='color:#abc'>"},
        {"<font color=00FF00>a</font><td bgcolor=\"ffffff\">", "<font color=#00FF00>a</font><td bgcolor=\"#ffffff\">"},
        // Text outside tags stays as it is.
        {"<p>style=\"color:FF0000;font-size:11\" a<b</p>", "<p>style=\"color:FF0000;font-size:11\" a<b</p>"},
        {"<p title=\"a>b\" style=\"font-size:12\">", "<p title=\"a>b\" style=\"font-size:12px\">"},
        {"<TD NOWRAP STYLE=\"WIDTH:50;Color:C0C0C0\">", "<TD NOWRAP STYLE=\"WIDTH:50px;Color:#C0C0C0\">"},
    };
    // Only values inside tags change. Bare hex colours gain a "#" and unitless numbers gain "px",
    // while existing units and "#" stay. "auto" and unknown names such as darkYellow are dropped.
    // Quoted values may hold ">", and upper-case names are matched as well.
    for (const Case& c : cases) EXPECT_EQ(page::NormaliseLegacyHtml(QString::fromUtf8(c.html)), QString::fromUtf8(c.expected));
}

TEST(PageSource, MhtmlPartsAreSplitAndDecoded) {
    // Both layouts must split into exactly two parts: the root is HTML, and the GIF part decodes
    // byte for byte to the built picture.
    for (const std::string& mht : {BusyPageByLocation(), BusyPageByContentId()}) {
        page::MhtmlDocument doc;
        ASSERT_TRUE(page::LooksLikeMhtml(QByteArray::fromStdString(mht)));
        ASSERT_TRUE(page::ParseMhtml(QByteArray::fromStdString(mht), doc));
        ASSERT_EQ(doc.parts.size(), 2);
        const page::MimePart& root = doc.parts[doc.root];
        EXPECT_EQ(root.mimeType, "text/html");
        const auto gif = std::find_if(doc.parts.begin(), doc.parts.end(),
                                      [](const page::MimePart& p) { return p.mimeType == "image/gif"; });
        ASSERT_NE(gif, doc.parts.end());
        EXPECT_EQ(gif->body.toStdString(), TwoFrameGif());
    }
    page::MhtmlDocument doc;
    ASSERT_TRUE(page::ParseMhtml(QByteArray::fromStdString(BusyPageByContentId()), doc));
    EXPECT_EQ(doc.root, 1);  // named by "start", not the first part
    EXPECT_EQ(doc.parts[1].charset, "utf-8");
    EXPECT_TRUE(doc.parts[1].body.contains("<img src=\"cid:pic@x\">"));
    EXPECT_TRUE(doc.parts[1].body.contains("warten \xE2\x80\x93 gleich"));  // soft break and =XX
    // A multipart header without a boundary parameter cannot be split, so parsing returns false.
    EXPECT_FALSE(page::ParseMhtml("MIME-Version: 1.0\r\nContent-Type: multipart/related\r\n\r\nx", doc));
}

// ---- the pane ----

TEST(SimpleBrowser, BusyPageShowsItsPictureCentredAndAnimated) {
    for (const std::string& mht : {BusyPageByLocation(), BusyPageByContentId()}) {
        testsupport::TempDir dir;
        Write(dir / "temp.mht", mht);
        Pane pane;
        ASSERT_TRUE(pane.browser.OpenUrl(dir / "temp.mht"));
        // Both frames come up in turn: the picture is animated.
        bool sawRed = false, sawBlue = false;
        // Screenshots are polled until each colour has been seen at some point; a still picture
        // would only ever show one of them.
        EXPECT_TRUE(testsupport::WaitUntil([&] {
            const QImage shot = pane.Shot();
            if (CountPixels(shot, kRed) > 0) sawRed = true;
            if (CountPixels(shot, kBlue) > 0) sawBlue = true;
            return sawRed && sawBlue;
        }));
        EXPECT_EQ(CountPixels(pane.Shot(), kRed) + CountPixels(pane.Shot(), kBlue), 40 * 40);
        // The line holds the picture alone, so it is centred whatever face
        // and size the page's text has: a row of w pixels has its centre
        // at (w - 1) / 2.
        QTextDocument* document = pane.browser.Browser()->document();
        for (int pixelSize : {16, 60}) {
            SCOPED_TRACE(pixelSize);
            QFont font = document->defaultFont();
            font.setPixelSize(pixelSize);
            document->setDefaultFont(font);
            const QImage shot = pane.Shot();
            // Only the frame on screen has pixels; the other colour gives -1, so max picks the one
            // shown.
            const double centre = std::max(CentreOf(shot, kRed), CentreOf(shot, kBlue));
            // A row of w pixels has its centre at (w - 1) / 2: a 500-pixel viewport centres at
            // 249.5, and one pixel of leeway is allowed.
            EXPECT_NEAR(centre, (pane.browser.Browser()->viewport()->width() - 1) / 2.0, 1.0);
        }
    }
}

TEST(SimpleBrowser, PreviewRenderingShowsTextWithItsStylesMapped) {
    testsupport::TempDir dir;
    // As the preview writer writes it: no document type, UTF-8, unitless
    // sizes, colours without "#".
    Write(dir / "output.html",
          "<Html><head><meta charset=\"utf-8\"></head><body>"
          "<p style=\"font-family:Arial;color:FF0000;font-size:20;font-weight:Bold;\">Red heading</p>"
          "<p style=\"font-family:Default;color:auto;font-size:11;\"><span style=\"background-color:yellow;\">"
          "<u>Gr\xC3\xBC\xC3\x9F" "e \xE2\x9C\x93</u></span></p>"
          "<table border=1><tr><td><p>cell A</p></td><td><p>cell B</p></td></tr></table>"
          "</body> </html>");
    Pane pane;
    ASSERT_TRUE(pane.browser.OpenUrl(dir / "output.html"));
    const QString text = pane.Text();
    for (const char* expected : {"Red heading", "Grüße ✓", "cell A", "cell B"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;

    const QTextDocument* document = pane.browser.Browser()->document();
    const QTextCharFormat heading = FormatOf(document, "Red heading");
    EXPECT_EQ(heading.foreground().color(), QColor(255, 0, 0));
    // The unitless font-size:20 is read as 20 pixels once "px" has been added to it.
    EXPECT_EQ(heading.intProperty(QTextFormat::FontPixelSize), 20);
    EXPECT_EQ(heading.fontWeight(), QFont::Bold);
    const QTextCharFormat body = FormatOf(document, QString::fromUtf8("Grüße"));
    EXPECT_EQ(body.intProperty(QTextFormat::FontPixelSize), 11);
    // The yellow background of the span reaches the text nested inside the underline element.
    EXPECT_EQ(body.background().color(), QColor(Qt::yellow));
    EXPECT_TRUE(body.fontUnderline());
    // "auto" is no colour: the text keeps the page's black.
    EXPECT_NE(body.foreground().style(), Qt::SolidPattern);
    // The heading's red is really drawn, not just set in the format.
    EXPECT_GT(CountPixels(pane.Shot(), kRed), 0);
}

// Sizes as the preview writer writes them now: points, or none at all for
// a run whose size is unknown. A browser draws 12pt as 16px, 24pt as 32px,
// and text without a size at its default 16px; so does the pane.
TEST(SimpleBrowser, PointSizesAndMissingSizesRenderAsInABrowser) {
    testsupport::TempDir dir;
    Write(dir / "output.html",
          "<Html><head><meta charset=\"utf-8\"></head><body>"
          "<p style=\"font-family:Arial;font-size:12pt;\">twelve points</p>"
          "<p style=\"font-family:Arial;font-size:16px;\">sixteen pixels</p>"
          "<p style=\"font-family:Arial;\">no size</p>"
          "<p style=\"font-family:Arial;font-size:24pt;\">twenty-four points</p>"
          "<p style=\"font-family:Arial;font-size:32px;\">thirty-two pixels</p>"
          "</body> </html>");
    Pane pane;
    ASSERT_TRUE(pane.browser.OpenUrl(dir / "output.html"));
    QTextDocument* document = pane.browser.Browser()->document();
    // The height each paragraph takes in the pane's layout.
    const auto height = [&](const QString& text) {
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
            if (block.text() == text) return document->documentLayout()->blockBoundingRect(block).height();
        ADD_FAILURE() << "no paragraph " << text.toStdString();
        return -1.0;
    };
    EXPECT_GT(height("no size"), 0);
    // A point is 1/72 inch, and at 96 pixels per inch 12pt gives 12 * 96 / 72 = 16 pixels, while
    // 24pt gives 32.
    EXPECT_DOUBLE_EQ(height("twelve points"), height("sixteen pixels"));
    EXPECT_DOUBLE_EQ(height("no size"), height("sixteen pixels"));
    EXPECT_DOUBLE_EQ(height("twenty-four points"), height("thirty-two pixels"));
    EXPECT_GT(height("twenty-four points"), height("twelve points"));
}

TEST(SimpleBrowser, MessagePageInUtf16WithoutMarkIsShown) {
    testsupport::TempDir dir;
    const std::string message = "Repairing process aborted, please again start recovery process to recover data.";
    // The file carries no byte order mark, so UTF-16 must be told from the zero bytes alone.
    Write(dir / "tmpWord.htm", Utf16Le(message));
    Pane pane;
    ASSERT_TRUE(pane.browser.OpenUrl(dir / "tmpWord.htm"));
    // The whole text must come back unchanged, with no zero bytes or stray characters shown.
    EXPECT_EQ(pane.Text(), QString::fromStdString(message));
}

TEST(SimpleBrowser, LoadsNothingRemoteAndNothingOutsideThePageFolder) {
    testsupport::TempDir dir;
    Listener listener;
    ASSERT_TRUE(platform::core::MakeDirectory(dir / "page"));
    Write(dir / "outside.png", PngOf(kRed));
    Write(dir / "page/inside.png", PngOf(kBlue));
    // link.png lies inside the page folder but names outside.png, so following it would draw red.
    ASSERT_EQ(::symlink((dir / "outside.png").c_str(), (dir / "page/link.png").c_str()), 0);
    const std::string remote = listener.Base();
    // The outside picture is reached four ways: through the parent folder, by absolute path, by
    // file URL, and through the link inside the folder. The remote ones use the listener's
    // address, a scheme-less address and a table background.
    Write(dir / "page/output.html",
          "<html><head><link rel=\"stylesheet\" href=\"" + remote + "/s.css\">"
          "<script>document.write('SCRIPT-RAN')</script></head><body>"
          "<p>Body text</p>"
          "<img src=\"" + remote + "/a.png\"><img src=\"//127.0.0.1:1/b.png\">"
          "<img src=\"../outside.png\"><img src=\"" + dir.path() + "/outside.png\"><img src=\"file://" + dir.path() + "/outside.png\">"
          "<img src=\"link.png\"><img src=\"inside.png\">"
          "<table background=\"" + remote + "/bg.png\"><tr><td>t</td></tr></table>"
          "</body></html>");
    Pane pane;
    ASSERT_TRUE(pane.browser.OpenUrl(dir / "page/output.html"));
    // http and https addresses are refused outright with false.
    EXPECT_FALSE(pane.browser.OpenUrl(remote + "/page.html"));
    EXPECT_FALSE(pane.browser.OpenUrl("https://127.0.0.1/page.html"));
    // The predicate is never true, so this simply waits 300 ms, giving any load time to reach the
    // listener before the checks.
    testsupport::WaitUntil([] { return false; }, 300);

    EXPECT_FALSE(listener.Knocked());
    EXPECT_TRUE(pane.Text().contains("Body text"));
    EXPECT_FALSE(pane.Text().contains("SCRIPT-RAN"));
    const QImage shot = pane.Shot();
    // Exactly 900 blue pixels means inside.png was drawn once at full size and nothing else blue
    // came in.
    EXPECT_EQ(CountPixels(shot, kBlue), 30 * 30);  // the picture inside the folder
    EXPECT_EQ(CountPixels(shot, kRed), 0);         // none from outside it
}

TEST(SimpleBrowser, OpenFromAWorkerReturnsWithThePageShown) {
    // Shown or not yet shown: the pictures are in memory when OpenUrl returns.
    for (const bool visible : {true, false}) {
        testsupport::TempDir dir;
        // Named like an input file whose name is not UTF-8.
        const std::string folder = dir / "r\xE9port.docx";
        ASSERT_TRUE(platform::core::MakeDirectory(folder));
        Write(folder + "/picture.png", PngOf(kBlue));
        // A long page: its picture lies far below the first screen.
        std::string html = "<Html><head><meta charset=\"utf-8\"></head><body><p style=\"font-size:14;\">Recovered paragraph</p>";
        // With 3000 paragraphs the picture ends up far below the first screen.
        for (int i = 0; i < 3000; ++i) html += "<p>line " + std::to_string(i) + "</p>";
        Write(folder + "/output.html", html + "<img src=\"picture.png\"></body> </html>");
        Pane pane;
        pane.window.setVisible(visible);
        std::atomic<bool> done{false}, shown{false};
        std::thread worker([&] {
            // OpenUrl runs on the worker, and the folder is deleted the moment it returns, so the
            // picture must already be held in memory by then.
            shown = pane.browser.OpenUrl(folder + "/output.html");
            // As the preview worker does: the folder goes right away.
            platform::core::RemoveTree(folder);
            done = true;
        });
        // WaitUntil keeps the UI thread serving events while the worker runs, as the bridge tests
        // do, instead of blocking it in a bare join.
        ASSERT_TRUE(testsupport::WaitUntil([&] { return done.load(); }));
        worker.join();
        EXPECT_TRUE(shown);
        EXPECT_FALSE(platform::core::PathExists(folder));
        pane.window.show();
        EXPECT_TRUE(pane.Text().contains("Recovered paragraph"));
        // The long page is laid out in the background: scroll to its end until
        // the layout is done and the picture (from memory: its file is gone)
        // is in sight.
        QScrollBar* bar = pane.browser.Browser()->verticalScrollBar();
        int blue = 0;
        testsupport::WaitUntil([&] {
            // Each poll scrolls to the current maximum, which grows as the background layout
            // proceeds.
            bar->setValue(bar->maximum());
            blue = CountPixels(pane.Shot(), kBlue);
            return blue == 30 * 30;
        });
        EXPECT_EQ(blue, 30 * 30) << visible;
    }
}

TEST(SimpleBrowser, ClearPageAndAPaneWithoutBrowserDoNothingHarmful) {
    testsupport::TempDir dir;
    Write(dir / "a.html", "<p>Some text</p>");
    {
        Pane pane;
        ASSERT_TRUE(pane.browser.OpenUrl(dir / "a.html"));
        pane.browser.ClearPage();
        // ClearPage empties the text.
        EXPECT_TRUE(pane.Text().isEmpty());
        EXPECT_FALSE(pane.browser.OpenUrl(dir / "missing.html"));
        // A failed open of a missing file leaves the cleared page empty rather than bringing back
        // old text.
        EXPECT_TRUE(pane.Text().isEmpty());
    }
    SimpleBrowser never;
    // With a null parent CreatePane answers 0, and then OpenUrl refuses and ClearPage has nothing
    // to act on.
    EXPECT_EQ(never.CreatePane(QRect(0, 0, 10, 10), nullptr), 0);
    EXPECT_FALSE(never.OpenUrl(dir / "a.html"));
    never.ClearPage();

    // The parent goes first: the pane lets go of its browser.
    SimpleBrowser orphan;
    auto* parent = new QWidget;
    ASSERT_EQ(orphan.CreatePane(QRect(0, 0, 100, 100), parent), 1);
    // Deleting the parent destroys the browser widget as its child, after which Browser() reports
    // null and the pane refuses pages.
    delete parent;
    EXPECT_EQ(orphan.Browser(), nullptr);
    EXPECT_FALSE(orphan.OpenUrl(dir / "a.html"));
    orphan.ClearPage();
}

TEST(SimpleBrowser, RightButtonIsSwallowedAndKeysBecomeTab) {
    testsupport::TempDir dir;
    Write(dir / "links.html", "<p><a href=\"one.html\">first</a> and <a href=\"two.html\">second</a></p>");
    Pane pane;
    ASSERT_TRUE(pane.browser.OpenUrl(dir / "links.html"));
    QTextBrowser* browser = pane.browser.Browser();
    QWidget* viewport = browser->viewport();

    const QPointF at(20, 10);
    struct Click {
        QEvent::Type type;
        Qt::MouseButton button;
        bool swallowed;
    } clicks[] = {
        {QEvent::MouseButtonPress, Qt::RightButton, true},
        {QEvent::MouseButtonRelease, Qt::RightButton, true},
        {QEvent::MouseButtonDblClick, Qt::RightButton, true},
        {QEvent::MouseButtonPress, Qt::LeftButton, false},
        {QEvent::MouseButtonRelease, Qt::LeftButton, false},
    };
    for (const Click& c : clicks) {
        // A release event carries no held buttons, because the button has just gone up.
        QMouseEvent event(c.type, at, viewport->mapToGlobal(at), c.button,
                          c.type == QEvent::MouseButtonRelease ? Qt::NoButton : c.button, Qt::NoModifier);
        // FilterInput answers true for an event it swallows: every right-button press, release and
        // double click, while left-button events pass through so links still work.
        EXPECT_EQ(pane.browser.FilterInput(viewport, &event), c.swallowed) << int(c.type) << " " << int(c.button);
    }
    // A real right click opens no menu.
    bool menuShown = false;
    QTimer watcher;
    // Every 10 ms the watcher looks for an open popup and closes it, so a menu cannot block the
    // test.
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            menuShown = true;
            popup->close();
        }
    });
    watcher.start(10);
    QMouseEvent press(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QApplication::sendEvent(viewport, &press);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at.toPoint(), viewport->mapToGlobal(at.toPoint()));
    // The context-menu event is sent as well as the press, so a menu cannot come up by either
    // route.
    QApplication::sendEvent(viewport, &menu);
    // The predicate is never true, so this waits 100 ms for the watcher to run.
    testsupport::WaitUntil([] { return false; }, 100);
    EXPECT_FALSE(menuShown);

    // Any key moves through the links as Tab does.
    browser->setFocus();
    for (const char* expected : {"first", "second"}) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
        QApplication::sendEvent(browser, &key);
        QKeyEvent up(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, "a");
        QApplication::sendEvent(browser, &up);
        // Each press of "a" moves the selection to the next link, as Tab would: first, then
        // second.
        EXPECT_EQ(browser->textCursor().selectedText(), expected);
    }
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    // Return is swallowed, while Tab itself is let through unfiltered.
    EXPECT_TRUE(pane.browser.FilterInput(browser, &enter));
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, "\t");
    EXPECT_FALSE(pane.browser.FilterInput(browser, &tab));
}
