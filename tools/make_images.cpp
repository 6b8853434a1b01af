// Draws the program's own images with QPainter and writes them as PNG files
// into res/images (button images and bitmaps) and res/icons (icons), named
// by their resource ids, and the style sheet's check mark into res/style.
// Run by hand; the output is checked in:
//   build/tools/make_images res
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

const QColor kAmber(0xf2, 0xb1, 0x3a);
const QColor kAmberLight(0xff, 0xd8, 0x6b);
const QColor kBlue(0x2f, 0x7f, 0xd8);
const QColor kGreen(0x3c, 0xa8, 0x4a);
const QColor kRed(0xd2, 0x3c, 0x2c);

QString g_root;
int g_failures = 0;

void Save(const QImage& image, const char* folder, int id) {
    // Builds "<root>/<folder>/<id>.png". For example, root "res", folder "images" and id 172 give
    // "res/images/172.png". The second arg() fills %3 because the first call has already used %1
    // and %2.
    QString path = QStringLiteral("%1/%2/%3.png").arg(g_root, QLatin1String(folder)).arg(id);
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        // A failed write does not stop the run. Every later image is still drawn, and main turns
        // the count into the exit status.
        ++g_failures;
    }
}

// An image of the style sheet, under res/style.
void SaveStyleImage(const QImage& image, const char* name) {
    // The folder here is fixed to "style", and the file is named by a string rather than an id.
    // main creates only the images and icons folders, so this write works only when <root>/style
    // already exists.
    QString path = QStringLiteral("%1/style/%2.png").arg(g_root, QLatin1String(name));
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        ++g_failures;
    }
}

QImage Canvas(int width, int height, const QColor& fill = Qt::transparent) {
    // Premultiplied ARGB keeps an alpha channel, so the default transparent fill leaves every
    // unpainted pixel clear in the PNG.
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(fill);
    return image;
}

void Paint(QImage& image, const std::function<void(QPainter&)>& draw) {
    // The painter lives only for this call, so painting has ended by the time Paint returns and
    // the caller saves the image.
    QPainter painter(&image);
    // These hints apply to every image. The file-list picture switches antialiasing off again
    // inside its own callback.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    draw(painter);
}

QFont Font(int pixelSize, int weight = QFont::Normal) {
    QFont font;
    // Qt tries these families in order, so the text in the output depends on which fonts are
    // installed where the tool runs.
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")});
    font.setPixelSize(pixelSize);
    // weight is taken as an int so callers can pass QFont::Normal or QFont::Bold through the
    // default argument. It is cast back here.
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

// A glossy disc filling `box`.
void Disc(QPainter& p, const QRectF& box, const QColor& colour, bool hot) {
    QColor base = hot ? colour.lighter(125) : colour;
    // The gradient's centre is moved up and left by 20% of the width and 25% of the height, which
    // puts the highlight at the top left. For the 17 x 17 button box the centre (9, 9) becomes
    // (5.6, 4.75), and the radius is 13.6.
    QRadialGradient fill(box.center() - QPointF(box.width() * 0.2, box.height() * 0.25), box.width() * 0.8);
    fill.setColorAt(0, base.lighter(150));
    fill.setColorAt(0.6, base);
    fill.setColorAt(1, base.darker(140));
    // The hot state gets a near-white rim 1.2 wide. The normal state gets a darker rim of the base
    // colour, 0.8 wide.
    p.setPen(QPen(hot ? QColor(255, 255, 255, 220) : base.darker(170), hot ? 1.2 : 0.8));
    p.setBrush(fill);
    p.drawEllipse(box);
}

// The document page with a folded corner (the product's sign), in `box`.
void Document(QPainter& p, const QRectF& box, bool withLines = true) {
    // The fold is 30% of the width. The 11-pixel-wide list picture gets a 3.3-pixel corner.
    qreal fold = box.width() * 0.3;
    QPainterPath page;
    page.moveTo(box.topLeft());
    // The outline replaces the top-right corner with a diagonal from (right - fold, top) to
    // (right, top + fold).
    page.lineTo(box.right() - fold, box.top());
    page.lineTo(box.right(), box.top() + fold);
    page.lineTo(box.bottomRight());
    page.lineTo(box.bottomLeft());
    page.closeSubpath();
    QLinearGradient paper(box.topLeft(), box.bottomRight());
    paper.setColorAt(0, QColor(0xff, 0xff, 0xff));
    paper.setColorAt(1, QColor(0xd8, 0xdc, 0xe4));
    // The stroke width grows with the box but never drops below 0.8. The application icon's page
    // is 157.76 wide, which gives about 3.9.
    p.setPen(QPen(QColor(0x55, 0x5a, 0x66), std::max<qreal>(0.8, box.width() / 40)));
    p.setBrush(paper);
    p.drawPath(page);
    // The fold triangle is drawn after the page so its darker grey lies on top of the page fill.
    QPainterPath corner;
    corner.moveTo(box.right() - fold, box.top());
    corner.lineTo(box.right() - fold, box.top() + fold);
    corner.lineTo(box.right(), box.top() + fold);
    corner.closeSubpath();
    p.setBrush(QColor(0xb8, 0xbe, 0xca));
    p.drawPath(corner);
    // Badge documents pass false, so only the outline and fold are drawn.
    if (!withLines) return;
    // The line width is a eighteenth of the height, at least 1.
    p.setPen(QPen(kBlue, std::max<qreal>(1.0, box.height() / 18), Qt::SolidLine, Qt::RoundCap));
    qreal left = box.left() + box.width() * 0.16, right = box.right() - box.width() * 0.16;
    for (int i = 0; i < 5; ++i) {
        // The five lines sit at 38%, 50%, 62%, 74% and 86% of the height.
        qreal y = box.top() + box.height() * (0.38 + i * 0.12);
        // The last line stops at 55% of the span, which looks like a paragraph's short final line.
        qreal end = (i == 4) ? left + (right - left) * 0.55 : right;
        p.drawLine(QPointF(left, y), QPointF(end, y));
    }
}

// The recovery sign: a circular arrow in amber, centred in `box`.
void RecoveryArrow(QPainter& p, const QRectF& box) {
    Disc(p, box, QColor(0x2a, 0x2a, 0x30), false);
    // Insetting each side by 22% leaves a ring 56% of the box across.
    QRectF ring = box.adjusted(box.width() * 0.22, box.height() * 0.22, -box.width() * 0.22, -box.height() * 0.22);
    qreal pen = box.width() * 0.11;
    p.setPen(QPen(kAmber, pen, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    // Qt measures arc angles in sixteenths of a degree, counter-clockwise from three o'clock. The
    // arc runs from 100° through 390° (that is, 30°), which leaves a 70° gap at the upper right.
    p.drawArc(ring, 100 * 16, 290 * 16);
    // Arrow head at the arc's start (top).
    qreal angle = 100 * M_PI / 180;
    // The sine is subtracted because screen y grows downward while the angle counts
    // counter-clockwise.
    QPointF tip(ring.center().x() + ring.width() / 2 * std::cos(angle),
                ring.center().y() - ring.height() / 2 * std::sin(angle));
    qreal s = box.width() * 0.17;
    QPolygonF head;
    // The point lies 1.05·s to the right of the arc's start, and the base spans s above and below
    // it, so the head points rightward across the top of the ring.
    head << tip + QPointF(-s * 0.2, -s) << tip + QPointF(s * 1.05, 0) << tip + QPointF(-s * 0.2, s);
    p.setPen(Qt::NoPen);
    p.setBrush(kAmber);
    p.drawPolygon(head);
}

// The product name as the banner and the About picture show it: the maker's
// name in white, the product's in amber, on one base line.
void ProductTitle(QPainter& p, const QPointF& baseline, int pixelSize) {
    p.setPen(Qt::white);
    p.setFont(Font(pixelSize, QFont::Bold));
    p.drawText(baseline, QStringLiteral("Vantrel"));
    // The second word starts at the advance of "Vantrel " measured in the bold font just set, so
    // both words stay on one base line at any pixel size.
    int offset = p.fontMetrics().horizontalAdvance(QStringLiteral("Vantrel "));
    p.setPen(kAmber);
    p.drawText(baseline + QPointF(offset, 0), QStringLiteral("Docx Recovery"));
}

void Logo(QPainter& p, const QRectF& box) {
    // The page takes 68% of the width and 90% of the height. The arrow disc fills the lower-right
    // 55% and is drawn second, so it overlaps the page.
    Document(p, QRectF(box.left() + box.width() * 0.1, box.top(), box.width() * 0.68, box.height() * 0.9));
    RecoveryArrow(p, QRectF(box.left() + box.width() * 0.45, box.top() + box.height() * 0.45,
                            box.width() * 0.55, box.height() * 0.55));
}

// ---- glyphs for 18 x 18 button images ----

using Glyph = std::function<void(QPainter&, const QRectF&, bool hot)>;

void WhitePen(QPainter& p, qreal width) {
    // Round caps and joins soften the ends and corners of the thin white strokes that the glyphs
    // draw on their discs.
    p.setPen(QPen(Qt::white, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
}

void HelpGlyph(QPainter& p, const QRectF& b, bool hot) {
    Disc(p, b, kBlue, hot);
    p.setPen(Qt::white);
    // The question mark's pixel size is 80% of the box height.
    p.setFont(Font(static_cast<int>(b.height() * 0.8), QFont::Bold));
    p.drawText(b.adjusted(0, 0, 0, 0), Qt::AlignCenter, QStringLiteral("?"));
}

void CloseGlyph(QPainter& p, const QRectF& b, bool hot) {
    Disc(p, b, kRed, hot);
    WhitePen(p, b.width() * 0.13);
    // A 32% inset on each side leaves a cross spanning 36% of the disc.
    QRectF x = b.adjusted(b.width() * 0.32, b.height() * 0.32, -b.width() * 0.32, -b.height() * 0.32);
    p.drawLine(x.topLeft(), x.bottomRight());
    p.drawLine(x.bottomLeft(), x.topRight());
}

void ArrowGlyph(QPainter& p, const QRectF& b, bool hot, bool forward) {
    Disc(p, b, kGreen, hot);
    WhitePen(p, b.width() * 0.13);
    // r is 24% of the width. dir mirrors every x offset, so one drawing serves both directions.
    qreal cx = b.center().x(), cy = b.center().y(), r = b.width() * 0.24;
    qreal dir = forward ? 1 : -1;
    p.drawLine(QPointF(cx - dir * r, cy), QPointF(cx + dir * r, cy));
    // Both head strokes start at the tip and run back toward the centre, 0.85·r above and below
    // the shaft.
    p.drawLine(QPointF(cx + dir * r, cy), QPointF(cx + dir * r * 0.1, cy - r * 0.85));
    p.drawLine(QPointF(cx + dir * r, cy), QPointF(cx + dir * r * 0.1, cy + r * 0.85));
}

void HomeGlyph(QPainter& p, const QRectF& b, bool hot) {
    QColor roof = hot ? kAmberLight : kAmber;
    QPolygonF house;
    // The margins are fixed pixel amounts suited to the 18 x 18 canvas rather than fractions of b.
    qreal l = b.left() + 1.5, r = b.right() - 1.5, t = b.top() + 1.5, bt = b.bottom() - 1;
    qreal mid = b.center().x(), eave = b.top() + b.height() * 0.48;
    p.setPen(QPen(QColor(0x6b, 0x4a, 0x10), 0.9));
    p.setBrush(QColor(0xf4, 0xf1, 0xea));
    // The walls are drawn before the roof, so the roof triangle covers their top edge. The door is
    // drawn last, over the walls.
    p.drawRect(QRectF(l + 2.5, eave - 0.5, r - l - 5, bt - eave + 0.5));
    house << QPointF(l, eave) << QPointF(mid, t) << QPointF(r, eave);
    p.setBrush(roof);
    p.drawPolygon(house);
    p.setBrush(QColor(0x8a, 0x4b, 0x22));
    p.drawRect(QRectF(mid - 1.8, bt - 5.5, 3.6, 5.5));
}

void StopGlyph(QPainter& p, const QRectF& b, bool hot) {
    QPolygonF octagon;
    for (int i = 0; i < 8; ++i) {
        // Starting at 22.5° and stepping 45° puts flat edges at the top, bottom and sides.
        qreal a = (22.5 + 45 * i) * M_PI / 180;
        octagon << b.center() + QPointF(std::cos(a) * b.width() / 2, std::sin(a) * b.height() / 2);
    }
    QColor base = hot ? kRed.lighter(125) : kRed;
    p.setPen(QPen(hot ? Qt::white : base.darker(160), 0.9));
    p.setBrush(base);
    p.drawPolygon(octagon);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // s is half the side of the white square, so the square spans 44% of the width.
    qreal s = b.width() * 0.22;
    p.drawRect(QRectF(b.center().x() - s, b.center().y() - s, 2 * s, 2 * s));
}

void CheckGlyph(QPainter& p, const QRectF& b, bool hot) {
    Disc(p, b, kGreen, hot);
    WhitePen(p, b.width() * 0.14);
    QPolygonF tick;
    tick << QPointF(b.left() + b.width() * 0.27, b.top() + b.height() * 0.52)
         << QPointF(b.left() + b.width() * 0.44, b.top() + b.height() * 0.7)
         << QPointF(b.left() + b.width() * 0.74, b.top() + b.height() * 0.32);
    p.drawPolyline(tick);
}

// A small document with a badge at its lower right.
void DocumentWithBadge(QPainter& p, const QRectF& b, bool hot, const QColor& badge,
                       const std::function<void(QPainter&, const QRectF&)>& mark) {
    Document(p, QRectF(b.left() + 1, b.top(), b.width() * 0.66, b.height() * 0.86), false);
    // The badge disc starts at 42% of the box and is 58% wide, so it reaches the right and bottom
    // edges of b and overlaps the page.
    QRectF disc(b.left() + b.width() * 0.42, b.top() + b.height() * 0.42, b.width() * 0.58, b.height() * 0.58);
    Disc(p, disc, badge, hot);
    // The white pen is set after Disc has changed the pen, and the mark callbacks draw with it
    // without setting their own.
    WhitePen(p, b.width() * 0.11);
    mark(p, disc);
}

void PlusMark(QPainter& p, const QRectF& d) {
    qreal r = d.width() * 0.26;
    p.drawLine(d.center() - QPointF(r, 0), d.center() + QPointF(r, 0));
    p.drawLine(d.center() - QPointF(0, r), d.center() + QPointF(0, r));
}

void MinusMark(QPainter& p, const QRectF& d) {
    qreal r = d.width() * 0.26;
    p.drawLine(d.center() - QPointF(r, 0), d.center() + QPointF(r, 0));
}

void CrossMark(QPainter& p, const QRectF& d) {
    // The arms use 0.2 rather than the plus sign's 0.26 because each diagonal arm reaches r·√2
    // from the centre.
    qreal r = d.width() * 0.2;
    p.drawLine(d.center() + QPointF(-r, -r), d.center() + QPointF(r, r));
    p.drawLine(d.center() + QPointF(-r, r), d.center() + QPointF(r, -r));
}

void SearchGlyph(QPainter& p, const QRectF& b, bool hot) {
    QRectF lens(b.left() + 1, b.top() + 1, b.width() * 0.62, b.height() * 0.62);
    p.setPen(QPen(QColor(0x7a, 0x52, 0x12), b.width() * 0.2, Qt::SolidLine, Qt::RoundCap));
    // The handle is drawn first, so the lens rim and its half-transparent fill cover the handle's
    // inner end.
    p.drawLine(lens.center() + QPointF(lens.width() * 0.36, lens.height() * 0.36), b.bottomRight() - QPointF(2, 2));
    p.setPen(QPen(hot ? kAmberLight : kAmber, b.width() * 0.12));
    p.setBrush(QColor(0xd8, 0xec, 0xff, hot ? 230 : 190));
    p.drawEllipse(lens);
}

// A floppy disk: the save page's Save.
void SaveGlyph(QPainter& p, const QRectF& b, bool hot) {
    QColor body = hot ? kBlue.lighter(130) : kBlue;
    // The body is inset 1.5 pixels, and its top-right corner is cut by 3 pixels.
    QRectF d = b.adjusted(1.5, 1.5, -1.5, -1.5);
    QPolygonF outline;
    outline << d.topLeft() << QPointF(d.right() - 3, d.top()) << QPointF(d.right(), d.top() + 3) << d.bottomRight()
            << d.bottomLeft();
    p.setPen(QPen(hot ? Qt::white : body.darker(170), 0.9));
    p.setBrush(body);
    p.drawPolygon(outline);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xf4, 0xf1, 0xea));
    // The light label covers the lower 45% of the body, and the grey shutter the upper 33%. The
    // darker bar on the shutter is drawn last.
    p.drawRect(QRectF(d.left() + 3, d.top() + d.height() * 0.55, d.width() - 6, d.height() * 0.45 - 1));
    p.setBrush(QColor(0xc8, 0xcc, 0xd4));
    p.drawRect(QRectF(d.left() + 3.5, d.top(), d.width() - 8, d.height() * 0.33));
    p.setBrush(body.darker(140));
    p.drawRect(QRectF(d.right() - 7, d.top() + 1, 2, d.height() * 0.33 - 2));
}

void ButtonImage(int normalId, int hotId, const Glyph& glyph) {
    // Each call writes the normal image, then the hot one. An id of 0 skips that state, so
    // ButtonImage(161, 0, ...) writes only 161.png.
    for (bool hot : {false, true}) {
        int id = hot ? hotId : normalId;
        if (id == 0) continue;
        QImage image = Canvas(18, 18);
        // The 17 x 17 box inset by half a pixel keeps the outer strokes of the glyphs from being
        // cut off at the canvas edge.
        Paint(image, [&](QPainter& p) { glyph(p, QRectF(0.5, 0.5, 17, 17), hot); });
        Save(image, "images", id);
    }
}

// ---- 32 x 32 icons ----

void IconImage(int id, const std::function<void(QPainter&, const QRectF&)>& draw) {
    QImage image = Canvas(32, 32);
    Paint(image, [&](QPainter& p) { draw(p, QRectF(0, 0, 32, 32)); });
    Save(image, "icons", id);
}

void CaptionIcon(int id, bool hot, bool close) {
    IconImage(id, [&](QPainter& p, const QRectF& b) {
        // Only the hot state draws a backing: a rounded rectangle with a red gradient for the
        // close kind and an amber one otherwise.
        if (hot) {
            QLinearGradient fill(0, 0, 0, 32);
            QColor top = close ? QColor(0xe0, 0x5a, 0x47) : kAmberLight;
            QColor bottom = close ? QColor(0xa8, 0x2a, 0x1c) : kAmber;
            fill.setColorAt(0, top);
            fill.setColorAt(1, bottom);
            p.setPen(QPen(QColor(0, 0, 0, 90), 1));
            p.setBrush(fill);
            p.drawRoundedRect(b.adjusted(2, 2, -2, -2), 5, 5);
        }
        // Dark ink is used only on the amber hot backing. Every other state draws light strokes,
        // including on the red backing.
        QColor ink = (hot && !close) ? QColor(0x20, 0x20, 0x22) : QColor(0xf0, 0xf0, 0xf2);
        p.setPen(QPen(ink, 3.2, Qt::SolidLine, Qt::RoundCap));
        if (close) {
            p.drawLine(QPointF(10, 10), QPointF(22, 22));
            p.drawLine(QPointF(10, 22), QPointF(22, 10));
        } else {
            // The other kind draws a single horizontal bar near the bottom.
            p.drawLine(QPointF(9, 21), QPointF(23, 21));
        }
    });
}

void DrawAll() {
    // Banner across the top of every page (wider than a page: its right end is cut off).
    QImage banner = Canvas(780, 80);
    Paint(banner, [](QPainter& p) {
        QLinearGradient sky(0, 0, 0, 80);
        sky.setColorAt(0, QColor(0x3a, 0x3a, 0x42));
        sky.setColorAt(0.55, QColor(0x1e, 0x1e, 0x23));
        sky.setColorAt(1, QColor(0x0e, 0x0e, 0x10));
        p.fillRect(QRect(0, 0, 780, 80), sky);
        // Soft light bands.
        for (int i = 0; i < 3; ++i) {
            // Each band's gradient runs diagonally over 120 pixels and moves 140 per band, while
            // its polygon moves 150. The peak alpha falls from 14 to 11 to 8.
            QLinearGradient band(300 + i * 140, 0, 420 + i * 140, 80);
            band.setColorAt(0, QColor(255, 255, 255, 0));
            band.setColorAt(0.5, QColor(255, 255, 255, 14 - i * 3));
            band.setColorAt(1, QColor(255, 255, 255, 0));
            QPolygonF shape;
            shape << QPointF(330 + i * 150, 0) << QPointF(400 + i * 150, 0) << QPointF(330 + i * 150, 80)
                  << QPointF(260 + i * 150, 80);
            p.setPen(Qt::NoPen);
            p.setBrush(band);
            p.drawPolygon(shape);
        }
        // Faint large document outline at the right.
        p.setOpacity(0.10);
        // The page is 86 high starting at y = 8, so it runs past the 80-pixel bottom and only its
        // upper part shows.
        Document(p, QRectF(560, 8, 64, 86));
        p.setOpacity(1);
        Logo(p, QRectF(18, 9, 62, 62));
        ProductTitle(p, QPointF(96, 38), 26);
        p.setPen(QColor(0xc4, 0xc4, 0xcc));
        p.setFont(Font(13));
        p.drawText(QPointF(97, 60), QStringLiteral("Recover text, tables and images from damaged Word documents"));
        QLinearGradient stripe(0, 0, 780, 0);
        stripe.setColorAt(0, kAmber);
        stripe.setColorAt(0.7, kAmber.darker(130));
        stripe.setColorAt(1, QColor(0x3a, 0x2a, 0x10));
        // The stripe fills the last three rows (y 77 to 79) and darkens from left to right.
        p.fillRect(QRect(0, 77, 780, 3), stripe);
    });
    Save(banner, "images", 172);

    // About picture.
    QImage about = Canvas(365, 85);
    Paint(about, [](QPainter& p) {
        QLinearGradient sky(0, 0, 365, 85);
        sky.setColorAt(0, QColor(0x38, 0x38, 0x40));
        sky.setColorAt(1, QColor(0x12, 0x12, 0x15));
        p.fillRect(QRect(0, 0, 365, 85), sky);
        Logo(p, QRectF(16, 11, 60, 60));
        ProductTitle(p, QPointF(92, 40), 22);
        p.setPen(QColor(0xc4, 0xc4, 0xcc));
        p.setFont(Font(12));
        p.drawText(QPointF(93, 61), QStringLiteral("Version 20.0"));
        p.fillRect(QRect(0, 82, 365, 3), kAmber);
    });
    Save(about, "images", 135);

    // Application icon.
    QImage icon = Canvas(256, 256);
    // A 12-pixel margin on every side, with Logo's own proportions inside it.
    Paint(icon, [](QPainter& p) { Logo(p, QRectF(12, 12, 232, 232)); });
    Save(icon, "icons", 128);

    // Shared bottom buttons and the About box's OK.
    ButtonImage(150, 152, HelpGlyph);
    ButtonImage(147, 148, CloseGlyph);
    ButtonImage(159, 160, [](QPainter& p, const QRectF& b, bool hot) { ArrowGlyph(p, b, hot, true); });
    ButtonImage(140, 141, [](QPainter& p, const QRectF& b, bool hot) { ArrowGlyph(p, b, hot, false); });
    ButtonImage(153, 154, HomeGlyph);
    ButtonImage(170, 171, StopGlyph);
    ButtonImage(161, 0, CheckGlyph);
    // File-list buttons.
    ButtonImage(137, 138, [](QPainter& p, const QRectF& b, bool hot) { DocumentWithBadge(p, b, hot, kGreen, PlusMark); });
    ButtonImage(164, 165, [](QPainter& p, const QRectF& b, bool hot) { DocumentWithBadge(p, b, hot, kRed, MinusMark); });
    ButtonImage(162, 163, [](QPainter& p, const QRectF& b, bool hot) { DocumentWithBadge(p, b, hot, kRed, CrossMark); });
    ButtonImage(168, 169, SearchGlyph);
    // The save page's Save.
    ButtonImage(166, 167, SaveGlyph);

    // Document picture of the file list (16 x 16 on black, which the list masks).
    QImage listDoc = Canvas(16, 16, Qt::black);
    Paint(listDoc, [](QPainter& p) {
        // Antialiasing is turned off so edge pixels are not blended with the black fill that the
        // list masks out.
        p.setRenderHint(QPainter::Antialiasing, false);
        // The half-pixel offsets put the one-pixel strokes on pixel centres, so with antialiasing
        // off they fall on whole pixels.
        Document(p, QRectF(2.5, 0.5, 11, 15));
    });
    Save(listDoc, "images", 156);

    // The tick of a ticked check box (the style sheet's indicator is 12 x 12
    // pixels on amber): a dark check mark with round ends.
    QImage tick = Canvas(12, 12);
    Paint(tick, [](QPainter& p) {
        p.setPen(QPen(QColor(0x1a, 0x1a, 0x1e), 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        QPolygonF mark;
        // The coordinates are fixed for the 12-pixel image: down from the left to a low point,
        // then up to the upper right.
        mark << QPointF(2.4, 6.2) << QPointF(4.9, 8.8) << QPointF(9.6, 3.2);
        p.drawPolyline(mark);
    });
    // This is the only image written through SaveStyleImage, so it is the one that needs
    // <root>/style to exist.
    SaveStyleImage(tick, "check-mark");

    // Caption icon buttons and the information button.
    CaptionIcon(157, false, false);
    CaptionIcon(158, true, false);
    CaptionIcon(145, false, true);
    CaptionIcon(146, true, true);
    IconImage(149, [](QPainter& p, const QRectF& b) {
        // The disc is inset one pixel. The dot and the rounded bar are placed at fixed coordinates
        // for the 32 x 32 icon.
        Disc(p, b.adjusted(1, 1, -1, -1), kBlue, false);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(14, 6.5, 4.5, 4.5));
        p.drawRoundedRect(QRectF(13.8, 13, 4.8, 12.5), 1.5, 1.5);
    });
}

}  // namespace

int main(int argc, char** argv) {
    // The offscreen platform lets the tool run without a display, unless the caller has already
    // chosen a platform.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application object is created before the argument check and exists before any font or
    // text drawing in DrawAll.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_images <res folder>\n");
        return 2;
    }
    g_root = QString::fromLocal8Bit(argv[1]);
    // mkpath creates the root too when it is missing, but only the images and icons folders are
    // created here.
    QDir().mkpath(g_root + QStringLiteral("/images"));
    QDir().mkpath(g_root + QStringLiteral("/icons"));
    DrawAll();
    // Any failed write gives exit status 1, but only after all images have been attempted.
    return g_failures == 0 ? 0 : 1;
}
