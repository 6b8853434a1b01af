#include "platform/ui/Thumbnail.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleOption>
#include <atomic>

namespace platform::ui {
namespace {

// Opens a picture file to read without following a link; only a regular
// file is accepted (a FIFO or a device is refused without blocking). The
// decoder then reads only what it needs.
bool OpenPicture(QFile& file, const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

// Decodes the picture straight to the thumbnail's size (decoders that can,
// such as JPEG, scale while decoding). A picture whose declared size would
// take more than maxDecodedBytes is not decoded at all.
QImage Decode(QIODevice& device, std::size_t maxDecodedBytes) {
    QImageReader reader(&device);
    const QSize declared = reader.size();
    if (declared.isValid() &&
        std::uint64_t(declared.width()) * std::uint64_t(declared.height()) * 4 > maxDecodedBytes)
        return {};
    reader.setScaledSize(QSize(kThumbnailSize, kThumbnailSize));
    return reader.read();  // the first frame of an animation
}

QImage Framed(const QImage& picture) {
    QImage thumbnail(kThumbnailSize, kThumbnailSize, QImage::Format_RGB32);
    thumbnail.fill(Qt::white);
    if (!picture.isNull()) {
        QPainter painter(&thumbnail);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(0, 0, kThumbnailSize, kThumbnailSize), picture);
    }
    const QRgb black = qRgb(0, 0, 0);
    const int last = kThumbnailSize - 1;
    for (int x = 0; x < kThumbnailSize; ++x) {
        thumbnail.setPixel(x, 0, black);
        thumbnail.setPixel(x, last, black);
    }
    for (int y = 0; y < kThumbnailSize; ++y) {
        thumbnail.setPixel(0, y, black);
        thumbnail.setPixel(last, y, black);
    }
    return thumbnail;
}

// An icon kept as the thumbnail's PNG bytes: its picture is decoded when it
// is painted and kept in the application's bounded pixmap cache.
class PackedIconEngine : public QIconEngine {
public:
    PackedIconEngine(QByteArray packed, QColor maskColour)
        : m_packed(std::move(packed)), m_mask(maskColour), m_key(QStringLiteral("packed-icon-%1").arg(NextId())) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
        QPixmap picture;
        if (!QPixmapCache::find(m_key, &picture)) {
            picture = QPixmap::fromImage(QImage::fromData(m_packed, "PNG"));
            if (!picture.isNull()) picture.setMask(picture.createMaskFromColor(m_mask, Qt::MaskInColor));
            QPixmapCache::insert(m_key, picture);
        }
        if (!size.isEmpty() && picture.size() != size)
            picture = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (mode != QIcon::Normal && qApp) {
            QStyleOption option;
            option.palette = QApplication::palette();
            picture = QApplication::style()->generatedIconPixmap(mode, picture, &option);
        }
        return picture;
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    QIconEngine* clone() const override { return new PackedIconEngine(*this); }
    QString key() const override { return QStringLiteral("PackedIconEngine"); }

private:
    static qint64 NextId() {
        static std::atomic<qint64> next{0};
        return ++next;
    }

    QByteArray m_packed;
    QColor m_mask;
    QString m_key;
};

// The framed thumbnail of the picture that device (open, or null) holds.
QImage ThumbnailOf(QIODevice* device, bool* decoded, std::size_t maxDecodedBytes) {
    const QImage picture = device ? Decode(*device, maxDecodedBytes) : QImage();
    if (decoded) *decoded = !picture.isNull();
    return Framed(picture);
}

}  // namespace

QImage MakeThumbnailFromData(const QByteArray& data, bool* decoded, std::size_t maxDecodedBytes) {
    QBuffer buffer;
    buffer.setData(data);
    const bool readable = !data.isEmpty() && buffer.open(QIODevice::ReadOnly);
    return ThumbnailOf(readable ? &buffer : nullptr, decoded, maxDecodedBytes);
}

QImage MakeThumbnail(const std::string& path, bool* decoded, std::size_t maxDecodedBytes) {
    QFile file;
    return ThumbnailOf(OpenPicture(file, path) ? &file : nullptr, decoded, maxDecodedBytes);
}

QByteArray PackThumbnail(const QImage& thumbnail) {
    QByteArray packed;
    QBuffer buffer(&packed);
    buffer.open(QIODevice::WriteOnly);
    thumbnail.save(&buffer, "PNG", 80);  // light compression: quick, and lossless
    return packed;
}

QIcon PackedThumbnailIcon(const QByteArray& packed) {
    return QIcon(new PackedIconEngine(packed, Qt::white));
}

std::string ThumbnailLabel(int itemCount) { return "Image" + std::to_string(itemCount + 1); }

}  // namespace platform::ui
