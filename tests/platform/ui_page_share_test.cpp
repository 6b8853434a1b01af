// The browser pane's share of a long page: where the beginning is cut and
// what follows it, and the pane showing a page longer than its share.
#include <gtest/gtest.h>

#include <QTextBrowser>
#include <QTextDocument>
#include <QWidget>

#include "platform/core/ByteFile.h"
#include "platform/ui/PageShare.h"
#include "platform/ui/SimpleBrowser.h"
#include "platform/ui/UiBridge.h"
#include "support/TempDir.h"

namespace page = platform::ui::page;

namespace {

const QString kNotice = QString::fromUtf8(page::kShortenedNotice).toHtmlEscaped();

// What ShortenedPage keeps of html, without the notice and the page's end.
QString Kept(const QString& html) {
    const QString page = page::ShortenedPage(html);
    const qsizetype notice = page.lastIndexOf(QLatin1String("<p style="));
    EXPECT_GE(notice, 0);
    EXPECT_TRUE(page.endsWith(kNotice + QLatin1String("</p></body></html>")));
    return page.left(notice);
}

QString Paragraphs(int count) {
    QString html = QStringLiteral("<html><body>");
    for (int i = 0; i < count; ++i) html += QStringLiteral("<p style=\"color:#000\">Line %1 &amp; more</p>").arg(i);
    return html;
}

}  // namespace

TEST(PageShare, CutsBeforeTheLastBlockThatStartsInTheShare) {
    struct Case {
        const char* name;
        QString html;
        QString kept;
    } cases[] = {
        // Cut inside the last paragraph's text or tag: that paragraph goes.
        {"in text", Paragraphs(40) + QStringLiteral("<p>Half a parag"), Paragraphs(40)},
        {"in a tag", Paragraphs(40) + QStringLiteral("<p sty"), Paragraphs(40)},
        {"in an entity", Paragraphs(40) + QStringLiteral("<p>a &am"), Paragraphs(40)},
        // A table is cut before its last row and closed.
        {"in a table", Paragraphs(40) + QStringLiteral("<table border=1><tr><td>a</td></tr><tr><td>b"),
         Paragraphs(40) + QStringLiteral("<table border=1><tr><td>a</td></tr></table>")},
        // A comment's markup is no boundary.
        {"comment", Paragraphs(40) + QStringLiteral("<!-- <p> --><u>x</u><p>tail"),
         Paragraphs(40) + QStringLiteral("<!-- <p> --><u>x</u>")},
    };
    for (const Case& c : cases) EXPECT_EQ(Kept(c.html), c.kept) << c.name;
}

TEST(PageShare, OneElementLongerThanTheShareIsCutInItsText) {
    // One run of text: its beginning is kept, between two characters, never
    // inside an entity or at the last (perhaps broken) character.
    const QString head = QStringLiteral("<html><body><p style=\"font-size:12pt;\"><u>");
    QString text;
    while (text.size() < 5000) text += QStringLiteral("word &amp; \u00e9t\u00e9 ");
    const QString kept = Kept(head + text + QStringLiteral("&am"));
    ASSERT_TRUE(kept.startsWith(head + text.left(4000)));
    EXPECT_TRUE((head + text).startsWith(kept));
    EXPECT_FALSE(kept.endsWith(QLatin1Char('&')));
}

TEST(PageShare, ThePaneShowsTheBeginningOfALongerPageThenTheNotice) {
    platform::ui::UiBridge::Instance();
    testsupport::TempDir dir;
    std::string html = "<html><body>";
    int count = 0;
    while (html.size() < static_cast<std::size_t>(page::kPaneShareBytes) + 100000)
        html += "<p>Line " + std::to_string(count++) + " of the page.</p>";
    html += "</body></html>";
    const std::string path = dir / "output.html";
    ASSERT_TRUE(platform::core::WriteWholeFile(path, html));

    QWidget window;
    platform::ui::SimpleBrowser browser;
    ASSERT_EQ(browser.CreatePane(QRect(8, 100, 502, 320), &window), 1);
    ASSERT_TRUE(browser.OpenUrl(path));  // from the UI thread: read on a helper thread
    const QString text = browser.Browser()->toPlainText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Line 0 of the page.\nLine 1 of the page.\n")));
    EXPECT_TRUE(text.endsWith(QStringLiteral(" of the page.\n") + QString::fromUtf8(page::kShortenedNotice)));
    EXPECT_FALSE(text.contains(QStringLiteral("Line %1 of").arg(count - 1)));

    // A page within the share is shown whole, without the notice.
    ASSERT_TRUE(platform::core::WriteWholeFile(path, "<html><body><p>Short page.</p></body></html>"));
    ASSERT_TRUE(browser.OpenUrl(path));
    EXPECT_EQ(browser.Browser()->toPlainText(), QStringLiteral("Short page."));
}
