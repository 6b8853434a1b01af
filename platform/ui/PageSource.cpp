/*
 * Turns the bytes of a saved page into text the pane can show. DecodeHtml picks an encoding in a
 * fixed order. A byte-order mark comes first, then the zero bytes of unmarked UTF-16, then the
 * given or declared charset. It falls back to UTF-8 when the bytes are valid UTF-8, else to
 * windows-1252. NormaliseLegacyHtml copies text unchanged and rewrites only style, color and
 * bgcolor values inside tags. LooksLikeMhtml and ParseMhtml split a MIME archive into decoded
 * parts and choose the root HTML part.
 */
#include "platform/ui/PageSource.h"

#include <QColor>
#include <QStringDecoder>
#include <algorithm>
#include <cctype>

namespace platform::ui::page {
namespace {

// 0x80..0x9F of windows-1252; the five undefined bytes keep their C1 value.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Unknown means no usable name or guess, while Other is a name that Qt's converters may still
// know.
enum class Encoding { Unknown, Utf8, Utf16Le, Utf16Be, Windows1252, Other };

QString Decode(QStringConverter::Encoding encoding, QByteArrayView bytes) {
    // Stateless: each call decodes its bytes alone, and no partial sequence is carried into a
    // later call.
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    return decoder.decode(bytes);
}

bool IsValidUtf8(QByteArrayView bytes) {
    QStringDecoder decoder(QStringConverter::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);  // decoding happens on the conversion
    // hasError reports any invalid sequence met during that one decode.
    return !decoder.hasError();
}

Encoding EncodingByName(const QByteArray& name) {
    // Names compare trimmed and in lower case, so " UTF-8 " matches.
    const QByteArray n = name.trimmed().toLower();
    if (n.isEmpty()) return Encoding::Unknown;
    if (n == "utf-8" || n == "utf8") return Encoding::Utf8;
    // Plain "utf-16" and "unicode" are taken as little-endian.
    if (n == "utf-16" || n == "utf-16le" || n == "unicode") return Encoding::Utf16Le;
    if (n == "utf-16be") return Encoding::Utf16Be;
    // Browsers read all of these as windows-1252.
    static const char* const kWestern[] = {"windows-1252", "cp1252", "iso-8859-1", "iso8859-1", "latin1",
                                           "latin-1", "us-ascii", "ascii", "x-cp1252"};
    for (const char* w : kWestern)
        if (n == w) return Encoding::Windows1252;
    // Any other name is kept for DecodeAs to try with Qt's converter.
    return Encoding::Other;
}

// UTF-16 without a byte-order mark: text that is mostly ASCII has a zero in
// every other byte.
Encoding SniffUtf16(QByteArrayView bytes) {
    // Looks at no more than the first 4096 bytes, rounded down to an even count so every sampled
    // byte has its partner.
    const qsizetype sample = std::min<qsizetype>(bytes.size(), 4096) & ~qsizetype(1);
    const qsizetype pairs = sample / 2;
    if (pairs == 0) return Encoding::Unknown;
    qsizetype zeroEven = 0, zeroOdd = 0;
    for (qsizetype i = 0; i < sample; ++i)
        if (bytes[i] == 0) (i % 2 ? zeroOdd : zeroEven)++;
    // Little-endian when at least half the pairs have a zero odd byte and at most an eighth have a
    // zero even byte. For example, 100 pairs of ASCII in UTF-16LE give 100 odd zeros and 0 even
    // ones.
    if (zeroOdd * 2 >= pairs && zeroEven * 8 <= pairs) return Encoding::Utf16Le;
    // The mirror test for big-endian. Bytes that match neither pattern give Unknown.
    if (zeroEven * 2 >= pairs && zeroOdd * 8 <= pairs) return Encoding::Utf16Be;
    return Encoding::Unknown;
}

// The charset a page's <meta> declares ("charset=..." near the start).
QByteArray DeclaredCharset(QByteArrayView bytes) {
    // Only the first 4096 bytes are searched, lower-cased, so the name returned is in lower case.
    const QByteArray head = bytes.first(std::min<qsizetype>(bytes.size(), 4096)).toByteArray().toLower();
    qsizetype at = head.indexOf("charset");
    while (at >= 0) {
        qsizetype i = at + 7;
        while (i < head.size() && (head[i] == ' ' || head[i] == '\t')) ++i;
        // An occurrence not followed by "=", such as the word in running text, is passed over and
        // the search goes on.
        if (i < head.size() && head[i] == '=') {
            ++i;
            while (i < head.size() && (head[i] == ' ' || head[i] == '"' || head[i] == '\'')) ++i;
            qsizetype end = i;
            // The name ends at the first character that is not a letter, digit, "-", "_", ":" or
            // ".". For example, charset=iso-8859-1"> gives "iso-8859-1".
            while (end < head.size() && (std::isalnum(static_cast<unsigned char>(head[end])) || head[end] == '-' ||
                                         head[end] == '_' || head[end] == ':' || head[end] == '.'))
                ++end;
            // An empty name after "=" does not end the search; the next occurrence is tried.
            if (end > i) return head.mid(i, end - i);
        }
        at = head.indexOf("charset", at + 7);
    }
    return {};
}

QString DecodeAs(Encoding encoding, const QByteArray& name, QByteArrayView bytes) {
    switch (encoding) {
        case Encoding::Utf8: return Decode(QStringConverter::Utf8, bytes);
        case Encoding::Utf16Le: return Decode(QStringConverter::Utf16LE, bytes);
        case Encoding::Utf16Be: return Decode(QStringConverter::Utf16BE, bytes);
        // windows-1252 goes through DecodeWindows1252's own table rather than a Qt converter.
        case Encoding::Windows1252: return DecodeWindows1252(bytes.toByteArray());
        case Encoding::Other: {
            // Qt may not know the name; an invalid decoder breaks out to the guess below.
            QStringDecoder decoder(name.constData(), QStringDecoder::Flag::Stateless);
            if (decoder.isValid()) return decoder.decode(bytes);
            break;
        }
        case Encoding::Unknown: break;
    }
    // The guess for Unknown and for names Qt lacks. It uses UTF-8 when the bytes decode without
    // error, else windows-1252, which gives a character for every byte.
    return IsValidUtf8(bytes) ? Decode(QStringConverter::Utf8, bytes) : DecodeWindows1252(bytes.toByteArray());
}

// ---- legacy markup ----

bool IsHexColour(QStringView value) {
    // Exactly three or six hexadecimal digits, in either case, with no "#".
    if (value.size() != 3 && value.size() != 6) return false;
    return std::all_of(value.begin(), value.end(), [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
               (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
    });
}

// A CSS number without a unit: "11", "-2", "1.5", ".5".
bool IsUnitlessNumber(QStringView value) {
    // One leading sign is allowed.
    if (!value.isEmpty() && (value[0] == QLatin1Char('+') || value[0] == QLatin1Char('-'))) value = value.mid(1);
    bool digit = false, point = false;
    for (QChar c : value) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digit = true;
        else if (c == QLatin1Char('.') && !point)
            point = true;
        else
            return false;
    }
    // At least one digit is needed, so ".", "-" and the empty string are no number.
    return digit;
}

bool IsLengthProperty(QStringView name) {
    static const char* const kLengths[] = {"font-size", "width",        "height",        "margin",
                                           "margin-top", "margin-right", "margin-bottom", "margin-left",
                                           "padding",   "padding-top",  "padding-right", "padding-bottom",
                                           "padding-left", "text-indent", "border-width"};
    // The property name compares case-insensitively against the list.
    return std::any_of(std::begin(kLengths), std::end(kLengths), [&](const char* p) {
        return name.compare(QLatin1String(p), Qt::CaseInsensitive) == 0;
    });
}

bool IsColourProperty(QStringView name) {
    for (const char* p : {"color", "background-color", "background", "border-color"})
        if (name.compare(QLatin1String(p), Qt::CaseInsensitive) == 0) return true;
    return false;
}

// Unitless numbers in a length value become pixels; false when none did.
bool FixLength(QStringView value, QString& fixed) {
    bool changed = false;
    fixed.clear();
    qsizetype i = 0;
    while (i < value.size()) {
        // Tokens are split on single spaces and kept as written. For example, "0 10 1.5em" becomes
        // "0px 10px 1.5em".
        qsizetype end = value.indexOf(QLatin1Char(' '), i);
        if (end < 0) end = value.size();
        const QStringView token = value.mid(i, end - i);
        fixed += token;
        if (IsUnitlessNumber(token)) {
            fixed += QLatin1String("px");
            changed = true;
        }
        // A space is put back only where one was found. Repeated spaces come through as empty
        // tokens, which never gain "px".
        if (end < value.size()) fixed += QLatin1Char(' ');
        i = end + 1;
    }
    return changed;
}

// A colour value put right: "#" before bare hexadecimal digits. False when
// the declaration is to be dropped because its value is no colour.
bool FixColour(QStringView property, QStringView value, QString& fixed) {
    fixed = value.toString();
    // A value of several words or a function such as rgb(...) is kept unchecked.
    if (value.contains(QLatin1Char(' ')) || value.contains(QLatin1Char('('))) return true;  // not one plain value
    // For example, "ff0000" becomes "#ff0000".
    if (IsHexColour(value)) {
        fixed.prepend(QLatin1Char('#'));
        return true;
    }
    if (property.compare(QLatin1String("background"), Qt::CaseInsensitive) == 0)
        return true;  // "background:none" and the like are no colour, but valid
    // Any other value is kept only when QColor knows the name or it is one of the keywords inherit
    // and currentcolor.
    return QColor::isValidColorName(value) || value.compare(QLatin1String("inherit"), Qt::CaseInsensitive) == 0 ||
           value.compare(QLatin1String("currentcolor"), Qt::CaseInsensitive) == 0;
}

// The declarations of a style attribute with lengths and colours put right;
// the text is kept as written where nothing changes.
QString FixDeclarations(QStringView css) {
    QString out;
    QString fixed;
    qsizetype i = 0;
    bool first = true;
    // Looping while i <= size reads the text after the last ";" too. A trailing ";" yields one
    // empty declaration, which keeps that ";" as written.
    while (i <= css.size()) {
        qsizetype end = css.indexOf(QLatin1Char(';'), i);
        if (end < 0) end = css.size();
        const QStringView declaration = css.mid(i, end - i);
        i = end + 1;
        const qsizetype colon = declaration.indexOf(QLatin1Char(':'));
        bool keep = true, changed = false;
        if (colon >= 0) {
            const QStringView name = declaration.first(colon).trimmed();
            const QStringView value = declaration.mid(colon + 1).trimmed();
            if (IsLengthProperty(name)) {
                changed = FixLength(value, fixed);
            } else if (IsColourProperty(name)) {
                keep = FixColour(name, value, fixed);
                // Compared with the trimmed value, so only a "#" added counts as a change.
                changed = fixed != value;
            }
        }
        // A dropped declaration takes its separator with it. first stays set until something is
        // written, so no ";" is doubled or leads.
        if (!keep) continue;
        if (!first) out += QLatin1Char(';');
        first = false;
        if (changed) {
            // A changed declaration keeps its text up to and including the colon as written, then
            // the fixed value. Spaces after the colon are not kept.
            out += declaration.first(colon + 1);
            out += fixed;
        } else {
            out += declaration;
        }
    }
    return out;
}

bool IsNameChar(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-') || c == QLatin1Char('_') ||
           c == QLatin1Char(':');
}

// Appends the tag (from "<" to ">") to out with its style, color and
// bgcolor attribute values put right.
void AppendFixedTag(QStringView tag, QString& out) {
    const qsizetype n = tag.size();
    // copied marks how much of tag is already in out. Only changed values are spliced in; the rest
    // goes over in one piece at the end.
    qsizetype i = 1, copied = 0;
    while (i < n && IsNameChar(tag[i])) ++i;  // the element's name
    while (i < n) {
        while (i < n && !IsNameChar(tag[i])) ++i;
        const qsizetype nameStart = i;
        while (i < n && IsNameChar(tag[i])) ++i;
        const QStringView name = tag.mid(nameStart, i - nameStart);
        qsizetype j = i;
        while (j < n && tag[j].isSpace()) ++j;
        // i is left just after the name, so the next attribute is sought from there.
        if (j >= n || tag[j] != QLatin1Char('=')) continue;  // an attribute without a value
        ++j;
        while (j < n && tag[j].isSpace()) ++j;
        qsizetype valueStart = j, valueEnd;
        // A quoted value runs to the matching quote, or to the tag's end when unclosed. An
        // unquoted one stops at a space or ">".
        if (j < n && (tag[j] == QLatin1Char('"') || tag[j] == QLatin1Char('\''))) {
            const QChar quote = tag[j];
            valueStart = j + 1;
            valueEnd = valueStart;
            while (valueEnd < n && tag[valueEnd] != quote) ++valueEnd;
            // Moves past the closing quote.
            i = valueEnd + 1;
        } else {
            valueEnd = valueStart;
            while (valueEnd < n && !tag[valueEnd].isSpace() && tag[valueEnd] != QLatin1Char('>')) ++valueEnd;
            i = valueEnd;
        }
        const bool style = name.compare(QLatin1String("style"), Qt::CaseInsensitive) == 0;
        // Only style, color and bgcolor are rewritten; every other attribute is copied as it
        // stands.
        if (!style && name.compare(QLatin1String("color"), Qt::CaseInsensitive) != 0 &&
            name.compare(QLatin1String("bgcolor"), Qt::CaseInsensitive) != 0)
            continue;
        const QStringView value = tag.mid(valueStart, valueEnd - valueStart);
        QString fixed;
        // For example, bgcolor=ffffcc becomes bgcolor=#ffffcc, while a colour name such as "red"
        // is left alone.
        if (style)
            fixed = FixDeclarations(value);
        else if (IsHexColour(value))
            fixed = QLatin1Char('#') + value.toString();
        else
            continue;
        if (fixed == value) continue;
        // Copies from the last splice up to the value's start, quote included, then the fixed
        // value. The closing quote follows in the next copy.
        out += tag.mid(copied, valueStart - copied);
        out += fixed;
        copied = valueEnd;
    }
    out += tag.mid(copied);
}

// ---- MIME ----

struct Header {
    QByteArray name;  // lower case
    QByteArray value;
};

// Splits at the first empty line; headers are unfolded.
void SplitMessage(const QByteArray& bytes, QList<Header>& headers, QByteArray& body) {
    qsizetype pos = 0;
    headers.clear();
    while (pos < bytes.size()) {
        qsizetype eol = bytes.indexOf('\n', pos);
        if (eol < 0) eol = bytes.size();
        QByteArray line = bytes.mid(pos, eol - pos);
        // Accepts both CRLF and LF line ends.
        if (line.endsWith('\r')) line.chop(1);
        pos = eol + 1;
        if (line.isEmpty()) {
            // The body starts after the blank line; nothing after it gives an empty body.
            body = pos < bytes.size() ? bytes.mid(pos) : QByteArray();
            return;
        }
        // A line starting with a space or tab continues the previous header, joined with one
        // space.
        if ((line[0] == ' ' || line[0] == '\t') && !headers.isEmpty()) {
            headers.last().value += ' ' + line.trimmed();
            continue;
        }
        const qsizetype colon = line.indexOf(':');
        // A line with no name before a colon is skipped.
        if (colon <= 0) continue;
        headers.append({line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed()});
    }
    // With no blank line, everything was headers and the body is empty.
    body.clear();
}

QByteArray HeaderValue(const QList<Header>& headers, const char* name) {
    for (const Header& h : headers)
        if (h.name == name) return h.value;
    return {};
}

// "type/subtype; a=b; c="d"": the lower-case type and the named parameter.
QByteArray MediaType(const QByteArray& contentType) {
    const qsizetype semi = contentType.indexOf(';');
    // For example, "Text/HTML; charset=utf-8" gives "text/html".
    return (semi < 0 ? contentType : contentType.left(semi)).trimmed().toLower();
}

QByteArray Parameter(const QByteArray& contentType, const QByteArray& name) {
    qsizetype pos = contentType.indexOf(';');
    while (pos >= 0 && pos < contentType.size()) {
        ++pos;
        while (pos < contentType.size() && (contentType[pos] == ' ' || contentType[pos] == '\t')) ++pos;
        // A parameter with no "=" ends the search with nothing found.
        const qsizetype eq = contentType.indexOf('=', pos);
        if (eq < 0) return {};
        // Keys compare lower-cased, so name must be lower case.
        const QByteArray key = contentType.mid(pos, eq - pos).trimmed().toLower();
        qsizetype i = eq + 1;
        QByteArray value;
        // A quoted value runs to the next quote and is taken as is; unclosed, it runs to the end.
        if (i < contentType.size() && contentType[i] == '"') {
            const qsizetype close = contentType.indexOf('"', i + 1);
            value = contentType.mid(i + 1, (close < 0 ? contentType.size() : close) - i - 1);
            // The next parameter starts at the ";" after the closing quote. When there is none,
            // pos becomes -1 and the loop ends.
            pos = close < 0 ? contentType.size() : contentType.indexOf(';', close);
        } else {
            const qsizetype semi = contentType.indexOf(';', i);
            value = contentType.mid(i, (semi < 0 ? contentType.size() : semi) - i).trimmed();
            // For example, searching 'multipart/related; boundary="b1"; type="text/html"' for
            // "boundary" returns "b1" on the first round.
            pos = semi;
        }
        if (key == name) return value;
    }
    return {};
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

QByteArray DecodeQuotedPrintable(const QByteArray& in) {
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (c != '=') {
            out += c;
            continue;
        }
        // A "=" at a line end is a soft break: it and the line break vanish, for LF and CRLF
        // alike.
        if (i + 1 < in.size() && in[i + 1] == '\n') {  // soft line break
            i += 1;
        } else if (i + 2 < in.size() && in[i + 1] == '\r' && in[i + 2] == '\n') {
            i += 2;
        } else if (i + 2 < in.size() && HexValue(in[i + 1]) >= 0 && HexValue(in[i + 2]) >= 0) {
            // Two hex digits in either case make one byte; "=3d" and "=3D" give the same byte.
            out += static_cast<char>(HexValue(in[i + 1]) * 16 + HexValue(in[i + 2]));
            i += 2;
        } else {
            out += c;  // a stray "=" stays as it is
        }
    }
    return out;
}

MimePart MakePart(const QList<Header>& headers, const QByteArray& rawBody) {
    MimePart part;
    // A missing content-type leaves mimeType and charset empty.
    const QByteArray contentType = HeaderValue(headers, "content-type");
    part.mimeType = MediaType(contentType);
    part.charset = Parameter(contentType, "charset").toLower();
    part.location = QString::fromUtf8(HeaderValue(headers, "content-location"));
    QByteArray id = HeaderValue(headers, "content-id");
    // Angle brackets are stripped so the id can be matched against the archive's start parameter.
    if (id.startsWith('<') && id.endsWith('>')) id = id.mid(1, id.size() - 2);
    part.contentId = id;
    const QByteArray encoding = HeaderValue(headers, "content-transfer-encoding").trimmed().toLower();
    if (encoding == "base64")
        part.body = QByteArray::fromBase64(rawBody);  // line breaks and stray characters are skipped
    else if (encoding == "quoted-printable")
        part.body = DecodeQuotedPrintable(rawBody);
    else
        part.body = rawBody;
    return part;
}

// Start of each line that begins with the delimiter "--boundary".
QList<qsizetype> DelimiterLines(const QByteArray& body, const QByteArray& delimiter) {
    QList<qsizetype> found;
    qsizetype at = body.indexOf(delimiter);
    while (at >= 0) {
        // Only matches at the start of the body or of a line count; the delimiter text inside a
        // line is ignored.
        if (at == 0 || body[at - 1] == '\n') found.append(at);
        // The search resumes after the match, so matches never overlap.
        at = body.indexOf(delimiter, at + delimiter.size());
    }
    return found;
}

}  // namespace

QString DecodeWindows1252(const QByteArray& bytes) {
    // One character per byte, so the result has exactly bytes.size() characters.
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* dst = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        // Bytes 0x80 to 0x9F go through the table; every other byte becomes the code point of the
        // same value.
        dst[i] = (b >= 0x80 && b < 0xA0) ? QChar(kCp1252High[b - 0x80]) : QChar(b);
    }
    return out;
}

QString DecodeHtml(const QByteArray& bytes, const QByteArray& charset) {
    const QByteArrayView view(bytes);
    // A byte-order mark at the start decides the encoding outright and is dropped from the text.
    if (view.startsWith("\xEF\xBB\xBF")) return Decode(QStringConverter::Utf8, view.sliced(3));
    if (view.startsWith("\xFF\xFE")) return Decode(QStringConverter::Utf16LE, view.sliced(2));
    if (view.startsWith("\xFE\xFF")) return Decode(QStringConverter::Utf16BE, view.sliced(2));
    const Encoding sniffed = SniffUtf16(view);
    // Unmarked UTF-16 found by sniffing wins over any declared charset, which a UTF-16 page's own
    // bytes could not be searched for anyway.
    if (sniffed != Encoding::Unknown) return DecodeAs(sniffed, {}, view);
    // A charset given by the caller, such as a MIME part's, overrides the one the page declares.
    const QByteArray name = charset.isEmpty() ? DeclaredCharset(view) : charset;
    Encoding declared = EncodingByName(name);
    // A page in single bytes cannot be UTF-16, whatever it declares.
    if (declared == Encoding::Utf16Le || declared == Encoding::Utf16Be) declared = Encoding::Unknown;
    return DecodeAs(declared, name, view);
}

QString NormaliseLegacyHtml(const QString& html) {
    QString out;
    // Reserves a little more than the input for the "#" and "px" that tags may gain.
    out.reserve(html.size() + html.size() / 16);
    const qsizetype n = html.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype lt = html.indexOf(QLatin1Char('<'), i);
        if (lt < 0) {
            out += QStringView(html).mid(i);
            break;
        }
        out += QStringView(html).mid(i, lt - i);
        const QChar next = lt + 1 < n ? html[lt + 1] : QChar();
        // A "<" not followed by a letter is copied and scanning resumes just after it. This covers
        // "</p>", "<!--" and a lone "<" in text. Closing tags hold no attributes to fix.
        if (!((next >= QLatin1Char('a') && next <= QLatin1Char('z')) ||
              (next >= QLatin1Char('A') && next <= QLatin1Char('Z')))) {
            out += QLatin1Char('<');
            i = lt + 1;
            continue;
        }
        // The tag ends at the first ">" outside a quoted attribute value.
        qsizetype j = lt + 1;
        QChar quote;
        for (; j < n; ++j) {
            const QChar c = html[j];
            if (!quote.isNull()) {
                if (c == quote) quote = QChar();
            } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                // A quote opens a value only after "=" or a space, so an apostrophe inside an
                // unquoted word does not hide the ">".
                if (html[j - 1] == QLatin1Char('=') || html[j - 1].isSpace()) quote = c;
            } else if (c == QLatin1Char('>')) {
                break;
            }
        }
        // An unclosed tag runs to the end of the text and is still passed through AppendFixedTag.
        const qsizetype end = j < n ? j + 1 : n;
        AppendFixedTag(QStringView(html).mid(lt, end - lt), out);
        i = end;
    }
    return out;
}

bool LooksLikeMhtml(const QByteArray& bytes) {
    // Only the first 64 bytes are checked, case-insensitively, for one of the two headers an
    // archive starts with.
    const QByteArray start = bytes.left(64).toLower();
    return start.startsWith("mime-version:") || start.startsWith("content-type:");
}

bool ParseMhtml(const QByteArray& bytes, MhtmlDocument& out) {
    // out is reset first, so no part of an earlier call remains.
    out = MhtmlDocument();
    QList<Header> headers;
    QByteArray body;
    SplitMessage(bytes, headers, body);
    const QByteArray contentType = HeaderValue(headers, "content-type");
    const QByteArray type = MediaType(contentType);
    // A message that is not multipart counts only when it is text/html itself, and then it is the
    // root.
    if (!type.startsWith("multipart/")) {
        if (type != "text/html") return false;
        out.parts.append(MakePart(headers, body));
        out.root = 0;
        return true;
    }
    const QByteArray boundary = Parameter(contentType, "boundary");
    // Without a boundary, the multipart body cannot be split.
    if (boundary.isEmpty()) return false;
    const QByteArray delimiter = "--" + boundary;
    const QList<qsizetype> lines = DelimiterLines(body, delimiter);
    for (qsizetype k = 0; k < lines.size(); ++k) {
        const qsizetype after = lines[k] + delimiter.size();
        // A delimiter followed by "--" closes the archive; anything after it is ignored.
        if (body.mid(after, 2) == "--") break;  // the closing delimiter
        // A part begins on the line after its delimiter, so text after the boundary on that line
        // is skipped.
        qsizetype start = body.indexOf('\n', after);
        if (start < 0) break;
        ++start;
        // A part with no following delimiter runs to the end of the body.
        qsizetype end = k + 1 < lines.size() ? lines[k + 1] : body.size();
        // The line break before the next delimiter belongs to the delimiter.
        if (end > start && body[end - 1] == '\n') --end;
        // Together with the line above, "\r\n--b" leaves neither byte in the part before it.
        if (end > start && body[end - 1] == '\r') --end;
        QList<Header> partHeaders;
        QByteArray partBody;
        // Each part is parsed as its own small message of headers, blank line and body.
        SplitMessage(body.mid(start, end - start), partHeaders, partBody);
        out.parts.append(MakePart(partHeaders, partBody));
    }
    QByteArray startId = Parameter(contentType, "start");
    if (startId.startsWith('<') && startId.endsWith('>')) startId = startId.mid(1, startId.size() - 2);
    // The root is the first part whose Content-ID equals the start parameter. Failing that, it is
    // the first text/html part.
    for (int i = 0; i < out.parts.size() && out.root < 0; ++i)
        if (!startId.isEmpty() && out.parts[i].contentId == startId) out.root = i;
    for (int i = 0; i < out.parts.size() && out.root < 0; ++i)
        if (out.parts[i].mimeType == "text/html") out.root = i;
    // False when no part can be the root, though out.parts may already hold what was parsed.
    return out.root >= 0;
}

}  // namespace platform::ui::page
