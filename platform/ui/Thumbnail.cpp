#include "platform/ui/Thumbnail.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

#include "platform/core/ByteFile.h"

namespace platform::ui {
namespace {

QImage Decode(const QByteArray& data) {
    QBuffer buffer;
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly)) return {};
    QImageReader reader(&buffer);
    // Decoders that can scale while decoding (JPEG) do it, so a large
    // photograph never needs its full-size image in memory.
    if (reader.supportsOption(QImageIOHandler::ScaledSize))
        reader.setScaledSize(QSize(kThumbnailSize, kThumbnailSize));
    return reader.read();  // the first frame of an animation
}

}  // namespace

QImage MakeThumbnailFromData(const QByteArray& data, bool* decoded) {
    QImage thumbnail(kThumbnailSize, kThumbnailSize, QImage::Format_RGB32);
    thumbnail.fill(Qt::white);
    const QImage picture = data.isEmpty() ? QImage() : Decode(data);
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
    if (decoded) *decoded = !picture.isNull();
    return thumbnail;
}

QImage MakeThumbnail(const std::string& path, bool* decoded) {
    std::string bytes;
    if (!core::ReadWholeFile(path, bytes)) bytes.clear();
    return MakeThumbnailFromData(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())), decoded);
}

std::string ThumbnailLabel(int itemCount) { return "Image" + std::to_string(itemCount + 1); }

}  // namespace platform::ui
