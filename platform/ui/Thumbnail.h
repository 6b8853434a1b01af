#pragma once
// Thumbnails of the package's pictures for the preview page's icon list.
//
// MakeThumbnail and PackThumbnail run on the worker thread: they give a
// QImage and its PNG bytes (never a QPixmap, which belongs to the UI thread).
// On the UI thread the page adds the packed thumbnail to its 200 x 200 image
// list as an icon that is decoded only while it is painted, and inserts the
// item, e.g. with the kit's ImageList and ListCtrl:
//
//     const int k = list.GetItemCount();
//     images.AddIcon(PackedThumbnailIcon(packed));
//     if (k == 0) list.SetImageList(&images);  // once: the list keeps it
//     list.InsertItem(k, ThumbnailLabel(k), k);
#include <QIcon>
#include <QImage>
#include <cstddef>
#include <string>

namespace platform::ui {

inline constexpr int kThumbnailSize = 200;
// A picture whose declared size would take more than this once decoded is
// not decoded (callers pass their own memory budget).
inline constexpr std::size_t kDefaultMaxDecodedBytes = std::size_t(1) << 30;

// The picture in the file at path (read without following a link), scaled
// to exactly 200 x 200 pixels whatever its proportions, drawn over white
// (transparent parts turn white), with a one-pixel black frame on rows 0 and
// 199 and columns 0 and 199. The file is decoded straight to that size by
// a reader that reads only what it needs. A file that cannot be read or
// decoded (emf, wmf, a damaged picture), or whose declared size would take
// more than maxDecodedBytes once decoded, gives the framed white
// placeholder, so every picture gets its item; *decoded (when given) tells
// which. Opaque RGB32; any thread.
QImage MakeThumbnail(const std::string& path, bool* decoded = nullptr,
                     std::size_t maxDecodedBytes = kDefaultMaxDecodedBytes);

// The same from the picture's bytes.
QImage MakeThumbnailFromData(const QByteArray& data, bool* decoded = nullptr,
                             std::size_t maxDecodedBytes = kDefaultMaxDecodedBytes);

// A thumbnail's PNG bytes (a few kilobytes for most pictures; any thread).
QByteArray PackThumbnail(const QImage& thumbnail);
// An icon of a packed thumbnail, white shown as transparent. Its picture is
// decoded when painted and kept in the application's pixmap cache, so the
// memory of many thumbnails is their packed bytes. UI thread.
QIcon PackedThumbnailIcon(const QByteArray& packed);

// The label of the item inserted when the list holds itemCount items:
// "Image" followed by the 1-based number ("Image1", "Image2", ...).
std::string ThumbnailLabel(int itemCount);

}  // namespace platform::ui
