#include "platform/ui/PageShare.h"

#include <QStringView>

namespace platform::ui::page {
namespace {

bool StartsWithTag(QStringView rest, QLatin1String name) {
    if (rest.size() < name.size() + 2 || !rest.mid(1, name.size()).startsWith(name, Qt::CaseInsensitive))
        return false;
    const QChar after = rest[name.size() + 1];
    return after == QLatin1Char('>') || after == QLatin1Char('/') || after.isSpace();
}

// A tag that starts a block of its own: cutting before it leaves no inline
// element of the page open.
bool StartsBlock(QStringView rest) {
    static const QLatin1String kBlocks[] = {
        QLatin1String("p"),   QLatin1String("table"), QLatin1String("div"),  QLatin1String("h1"),
        QLatin1String("h2"),  QLatin1String("h3"),    QLatin1String("h4"),   QLatin1String("h5"),
        QLatin1String("h6"),  QLatin1String("ul"),    QLatin1String("ol"),   QLatin1String("pre"),
        QLatin1String("hr"),  QLatin1String("blockquote"), QLatin1String("/body"),
    };
    for (const QLatin1String& name : kBlocks)
        if (StartsWithTag(rest, name)) return true;
    return false;
}

struct Cut {
    qsizetype at = 0;
    int openTables = 0;
};

}  // namespace

QString ShortenedPage(const QString& html) {
    Cut block;           // the last block boundary
    Cut text;            // the last point between two characters of text
    bool textSeen = false;
    int tables = 0;
    const qsizetype n = html.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = html[i];
        if (c == QLatin1Char('<')) {
            const QStringView rest = QStringView(html).mid(i);
            if (rest.startsWith(QLatin1String("<!--"))) {
                const qsizetype end = html.indexOf(QLatin1String("-->"), i + 4);
                if (end < 0) break;
                i = end + 3;
                continue;
            }
            if (tables == 0 && StartsBlock(rest)) block = {i, 0};
            else if (tables > 0 && StartsWithTag(rest, QLatin1String("tr"))) block = {i, tables};
            if (StartsWithTag(rest, QLatin1String("table"))) ++tables;
            else if (StartsWithTag(rest, QLatin1String("/table")) && tables > 0) --tables;
            const qsizetype end = html.indexOf(QLatin1Char('>'), i + 1);
            if (end < 0) break;  // the share ends inside this tag
            i = end + 1;
            continue;
        }
        if (c == QLatin1Char('&')) {  // an entity stays whole
            const qsizetype end = html.indexOf(QLatin1Char(';'), i + 1);
            if (end < 0 && n - i <= 12) break;  // the share ends inside it
            text = {i, tables};
            textSeen = true;
            i = (end >= 0 && end - i <= 12) ? end + 1 : i + 1;  // else a bare "&"
            continue;
        }
        // Between two characters: never inside a surrogate pair, and never
        // at the last character, which may be the cut share's broken one.
        if (!c.isLowSurrogate() && i + 1 < n) {
            text = {i, tables};
            textSeen = true;
        }
        ++i;
    }
    const Cut cut = (textSeen && block.at < n / 2 && text.at > block.at) ? text : block;

    QString page = html.left(cut.at);
    for (int t = 0; t < cut.openTables; ++t) page += QLatin1String("</table>");
    page += QLatin1String(
        "<p style=\"font-family:sans-serif;font-size:12pt;font-weight:bold;font-style:italic;"
        "text-decoration:none;color:#000000;background-color:#ffffff;\">");
    page += QString::fromUtf8(kShortenedNotice).toHtmlEscaped();
    page += QLatin1String("</p></body></html>");
    return page;
}

}  // namespace platform::ui::page
