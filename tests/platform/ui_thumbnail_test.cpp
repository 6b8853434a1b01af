// Thumbnails: exactly 200 x 200, stretched, over white, with the black
// one-pixel frame; a framed white placeholder for what cannot be decoded.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <thread>
#include <unistd.h>

#include "platform/core/ByteFile.h"
#include "platform/ui/Thumbnail.h"
#include "support/GifBuilder.h"
#include "support/TempDir.h"

using platform::ui::MakeThumbnail;

namespace {

constexpr QRgb kWhite = 0xFFFFFFFF, kBlack = 0xFF000000, kRed = 0xFFFF0000, kBlue = 0xFF0000FF,
               kGreen = 0xFF00FF00;

std::string Encode(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // When saving fails the failure is recorded here and the bytes come back empty, so the case
    // then fails on decoding rather than stopping the whole test.
    EXPECT_TRUE(image.save(&buffer, format));
    return bytes.toStdString();
}

QImage Solid(int w, int h, QRgb colour, QImage::Format format = QImage::Format_RGB32) {
    QImage image(w, h, format);
    image.fill(colour);
    return image;
}

// Left half red, right half blue.
QImage Halves(int w, int h) {
    QImage image = Solid(w, h, kRed);
    // The split is at w / 2, so for an odd width the extra column goes to the blue half; for 400 x
    // 100 red covers x 0..199 and blue 200..399.
    QPainter(&image).fillRect(w / 2, 0, w - w / 2, h, QColor(kBlue));
    return image;
}

// Transparent with an opaque green square in the middle.
QImage GreenOnTransparent() {
    QImage image = Solid(80, 80, 0x00000000, QImage::Format_ARGB32);
    // The square covers 20..59 of 80, so once stretched to 200 it spans roughly 50..150 and the
    // corners of the thumbnail stay transparent-turned-white.
    QPainter(&image).fillRect(20, 20, 40, 40, QColor(kGreen));
    return image;
}

// Checks all four one-pixel edges of a 200 x 200 image, 200 pixels each, with exact equality; a
// frame softened by scaling fails.
bool HasFrame(const QImage& t) {
    for (int i = 0; i < 200; ++i)
        if (t.pixel(i, 0) != kBlack || t.pixel(i, 199) != kBlack || t.pixel(0, i) != kBlack || t.pixel(199, i) != kBlack)
            return false;
    return true;
}

// Per-channel tolerance of 24, with alpha ignored, so scaling blur and JPEG rounding still match
// the probe colour.
bool Near(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) < 24 && std::abs(qGreen(a) - qGreen(b)) < 24 && std::abs(qBlue(a) - qBlue(b)) < 24;
}

}  // namespace

TEST(Thumbnail, PicturesAreStretchedToTheSquareWithAFrameOverWhite) {
    // A pixel of the thumbnail and the colour expected there, compared with Near.
    struct Probe {
        int x, y;
        QRgb colour;
    };
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<Probe> probes;
    } cases[] = {
        {"square PNG", Encode(Solid(100, 100, kRed), "PNG"), {{1, 1, kRed}, {100, 100, kRed}, {198, 198, kRed}}},
        // Proportions are not kept: each half fills half of the square.
        {"wide PNG", Encode(Halves(400, 100), "PNG"), {{50, 100, kRed}, {150, 100, kBlue}, {150, 2, kBlue}, {150, 197, kBlue}}},
        {"tall BMP", Encode(Halves(30, 600), "BMP"), {{50, 5, kRed}, {150, 195, kBlue}}},
        {"large JPEG", Encode(Solid(2400, 1600, kBlue), "JPG"), {{100, 100, kBlue}, {3, 196, kBlue}}},
        // Transparent parts turn white.
        {"transparent PNG", Encode(GreenOnTransparent(), "PNG"), {{20, 20, kWhite}, {180, 30, kWhite}, {100, 100, kGreen}}},
        // An animation gives its first frame.
        {"GIF", testsupport::BuildGif(10, 10, {0xFF0000, 0x0000FF},
                                      {testsupport::SolidGifFrame(0, 0, 10, 10, 0), testsupport::SolidGifFrame(0, 0, 10, 10, 1)}),
         {{100, 100, kRed}}},
    };
    testsupport::TempDir dir;
    for (const Case& c : cases) {
        // Every case writes to the same name without an extension, so the format must be found
        // from the content, not from the name.
        const std::string path = dir / "picture";
        ASSERT_TRUE(platform::core::WriteWholeFile(path, c.bytes));
        // Starts false so that only MakeThumbnail can make the check pass.
        bool decoded = false;
        const QImage t = MakeThumbnail(path, &decoded);
        EXPECT_TRUE(decoded) << c.name;
        ASSERT_EQ(t.size(), QSize(200, 200)) << c.name;
        // Transparency must be flattened, not kept as alpha.
        EXPECT_FALSE(t.hasAlphaChannel()) << c.name;
        EXPECT_TRUE(HasFrame(t)) << c.name;
        // Probes sit inside the 1..198 area; for the wide PNG, x 50 falls in the red left half and
        // x 150 in the blue right half, since 400 columns map onto 200.
        for (const Probe& p : c.probes)
            EXPECT_TRUE(Near(t.pixel(p.x, p.y), p.colour))
                << c.name << " at " << p.x << "," << p.y << ": " << std::hex << t.pixel(p.x, p.y);
    }
}

TEST(Thumbnail, WhatCannotBeDecodedGetsTheFramedWhitePlaceholder) {
    // A valid PNG, used only to make a truncated copy for the cut PNG case.
    const std::string png = Encode(Solid(50, 50, kRed), "PNG");
    struct Case {
        const char* name;
        const char* file;
        std::string bytes;
    } cases[] = {
        {"EMF", "a.emf", std::string("\x01\x00\x00\x00\x6C\x00\x00\x00", 8) + std::string(100, '\0') + " EMF"},
        {"WMF", "a.wmf", std::string("\xD7\xCD\xC6\x9A\x00\x00", 6) + std::string(40, '\x11')},
        {"cut PNG", "a.png", png.substr(0, 30)},
        {"noise named jpg", "a.jpg", std::string(500, '\x5A')},
        {"empty", "a.gif", ""},
        {"missing", nullptr, ""},
    };
    testsupport::TempDir dir;
    for (const Case& c : cases) {
        // The missing case writes nothing, so the path names a file that does not exist.
        const std::string path = dir / (c.file ? c.file : "missing.png");
        if (c.file) {
            ASSERT_TRUE(platform::core::WriteWholeFile(path, c.bytes));
        }
        // Starts true so that the test fails unless MakeThumbnail reports the failure itself.
        bool decoded = true;
        const QImage t = MakeThumbnail(path, &decoded);
        EXPECT_FALSE(decoded) << c.name;
        ASSERT_EQ(t.size(), QSize(200, 200)) << c.name;
        EXPECT_TRUE(HasFrame(t)) << c.name;
        // The whole inside of the frame, 198 x 198 from (1, 1), must be exactly white.
        EXPECT_EQ(t.copy(1, 1, 198, 198), Solid(198, 198, kWhite)) << c.name;
    }
}

TEST(Thumbnail, MadeOnAWorkerThreadAsOnTheUiThread) {
    testsupport::TempDir dir;
    ASSERT_TRUE(platform::core::WriteWholeFile(dir / "a.png", Encode(Halves(64, 32), "PNG")));
    QImage fromWorker;
    // The same file is thumbnailed once on a separate thread and once on the test's own thread,
    // and the two images must be equal.
    std::thread worker([&] { fromWorker = MakeThumbnail(dir / "a.png"); });
    worker.join();
    EXPECT_EQ(fromWorker, MakeThumbnail(dir / "a.png"));
    // Halves(64, 32) is red for x below 32; stretched to 200 wide, x 60 is still inside the red
    // half.
    EXPECT_TRUE(Near(fromWorker.pixel(60, 60), kRed));
}

TEST(Thumbnail, LabelsCountFromOne) {
    // The index counts from zero and the label from one: 0 gives "Image1" and 4 gives "Image5".
    EXPECT_EQ(platform::ui::ThumbnailLabel(0), "Image1");
    EXPECT_EQ(platform::ui::ThumbnailLabel(4), "Image5");
}

// A picture whose declared size would take more than the caller's budget
// once decoded is not decoded: it gets the placeholder, as an undecodable
// file does. Within the budget the same file is decoded.
TEST(Thumbnail, APictureDeclaredLargerThanTheBudgetGetsThePlaceholder) {
    testsupport::TempDir dir;
    const std::string path = dir / "large.png";
    ASSERT_TRUE(platform::core::WriteWholeFile(path, Encode(Solid(100, 100, kRed), "PNG")));
    bool decoded = true;
    // A 100 x 100 picture at four bytes per pixel needs 40000 bytes; one byte less than that is
    // refused.
    const QImage refused = MakeThumbnail(path, &decoded, 100 * 100 * 4 - 1);
    EXPECT_FALSE(decoded);
    EXPECT_TRUE(HasFrame(refused));
    EXPECT_EQ(refused.copy(1, 1, 198, 198), Solid(198, 198, kWhite));
    // Exactly 40000 is enough, so the limit is inclusive.
    const QImage kept = MakeThumbnail(path, &decoded, 100 * 100 * 4);
    EXPECT_TRUE(decoded);
    EXPECT_TRUE(Near(kept.pixel(100, 100), kRed));
}

// A link is never followed, even to a good picture.
TEST(Thumbnail, ALinkGetsThePlaceholder) {
    testsupport::TempDir dir;
    ASSERT_TRUE(platform::core::WriteWholeFile(dir / "real.png", Encode(Solid(50, 50, kRed), "PNG")));
    ASSERT_EQ(::symlink((dir / "real.png").c_str(), (dir / "link.png").c_str()), 0);
    bool decoded = true;
    // Through the link the call reports a failure, although the file it points to decodes, as the
    // next call shows.
    MakeThumbnail(dir / "link.png", &decoded);
    EXPECT_FALSE(decoded);
    MakeThumbnail(dir / "real.png", &decoded);
    EXPECT_TRUE(decoded);
}

// A packed thumbnail's icon gives the thumbnail back, white transparent.
TEST(Thumbnail, PackedIconGivesTheThumbnailWithWhiteTransparent) {
    QImage thumbnail = platform::ui::MakeThumbnailFromData(QByteArray::fromStdString(Encode(Halves(64, 32), "PNG")));
    // A white square at 90..109 in both directions; once packed, white is expected to come back
    // transparent.
    QPainter(&thumbnail).fillRect(90, 90, 20, 20, Qt::white);
    const QByteArray packed = platform::ui::PackThumbnail(thumbnail);
    EXPECT_LT(packed.size(), 20000) << "a simple thumbnail packs small";
    const QImage icon = platform::ui::PackedThumbnailIcon(packed).pixmap(QSize(200, 200)).toImage();
    ASSERT_EQ(icon.size(), QSize(200, 200));
    // The pixel at the middle of the painted white square has alpha 0.
    EXPECT_EQ(qAlpha(icon.pixel(100, 100)), 0);
    // The black frame stays opaque, and pixels that are neither white nor in the square keep their
    // colour exactly.
    EXPECT_EQ(icon.pixel(0, 0), kBlack);
    EXPECT_EQ(icon.pixel(30, 50), thumbnail.pixel(30, 50));
    EXPECT_EQ(icon.pixel(170, 50), thumbnail.pixel(170, 50));
}
