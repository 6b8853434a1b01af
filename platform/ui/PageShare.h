#pragma once
// The share of a long page that the browser pane holds. The text engine
// needs about twenty times a page's size in memory and lays it out on the
// UI thread, so the pane never takes more than the first kPaneShareBytes of
// a page's markup. 1 MiB holds the whole rendering of a document of a few
// hundred pages (a page of ordinary prose in runs of a few formats makes
// about 4 KB of markup: about 250 pages) in about 20 MB, and is laid out
// quickly enough that a save started at once is not held up. A longer page
// is shown from its beginning, cut at an element boundary and followed by
// one line saying that the saved page holds everything. Pure functions; any
// thread.
#include <QString>

namespace platform::ui::page {

inline constexpr qsizetype kPaneShareBytes = qsizetype(1) << 20;

// The line that ends a shortened page.
inline constexpr char kShortenedNotice[] = "This preview is shortened. The saved page holds everything.";

// html is the decoded beginning of a longer page (it may end inside a tag,
// an entity or a character). Returns that beginning cut before the last
// block that starts at the top level (or before the last table row, closing
// the tables open there), then the notice line and the page's end. When
// that boundary lies in the first half (one element longer than the share),
// the cut falls in that element's text instead, between two characters.
QString ShortenedPage(const QString& html);

}  // namespace platform::ui::page
