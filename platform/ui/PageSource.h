#pragma once
// What the browser pane reads before it hands a page to the text engine:
// the text of an HTML file in whatever encoding it came in, the parts of an
// MHTML document, and the legacy markup that a browser accepts in a page
// without a document type. Pure functions; any thread.
#include <QByteArray>
#include <QList>
#include <QString>

namespace platform::ui::page {

// The text of an HTML file: a byte-order mark (UTF-8, UTF-16LE/BE) wins; then
// UTF-16 without a mark, recognised by its zero bytes; then the charset
// given by the caller (an MHTML part's header), then the one the file's own
// <meta> declares; otherwise UTF-8 when the bytes are valid UTF-8, else
// windows-1252.
QString DecodeHtml(const QByteArray& bytes, const QByteArray& charset = {});

// windows-1252 (Latin-1 with printable characters in 0x80..0x9F).
QString DecodeWindows1252(const QByteArray& bytes);

// Markup that a browser renders in a page without a document type, turned
// into its standard form inside tags: in style attributes, unitless lengths
// become pixels ("font-size:11" -> "font-size:11px"), hexadecimal colours
// without "#" get one ("color:FF0000" -> "color:#FF0000") and colour values
// that are no colour at all ("auto", "darkYellow") are dropped, as a browser
// ignores them; "color" and "bgcolor" attributes get the "#" as well.
QString NormaliseLegacyHtml(const QString& html);

// One body part of an MHTML document, its content already decoded from its
// transfer encoding (base64, quoted-printable, 7bit, 8bit, binary).
struct MimePart {
    QByteArray mimeType;   // lower case, e.g. "text/html", "image/gif"
    QByteArray charset;    // lower case, may be empty
    QString location;      // Content-Location as written, may be empty
    QByteArray contentId;  // Content-ID without the angle brackets
    QByteArray body;
};

struct MhtmlDocument {
    QList<MimePart> parts;
    int root = -1;  // index of the HTML part to show
};

// True when bytes start like a MIME message (a MIME-Version or Content-Type
// header on the first line).
bool LooksLikeMhtml(const QByteArray& bytes);

// Splits a multipart/related message (or a single text/html message) into
// its parts. The root is the part named by the "start" parameter, else the
// first text/html part. False when no HTML part is found.
bool ParseMhtml(const QByteArray& bytes, MhtmlDocument& out);

}  // namespace platform::ui::page
