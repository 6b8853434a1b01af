#pragma once
// Thumbnails of the package's pictures for the preview page's icon list.
//
// MakeThumbnail runs on the worker thread: it gives a QImage (never a
// QPixmap, which belongs to the UI thread). On the UI thread the page adds
// it to its 200 x 200 image list with white as the mask colour and inserts
// the item, e.g. with the kit's ImageList and ListCtrl:
//
//     const int k = list.GetItemCount();
//     images.Add(QPixmap::fromImage(thumbnail), Qt::white);
//     list.SetImageList(&images);
//     list.InsertItem(k, ThumbnailLabel(k), k);
#include <QImage>
#include <string>

namespace platform::ui {

inline constexpr int kThumbnailSize = 200;

// The picture in the file at path (read without following a link), scaled
// to exactly 200 x 200 pixels whatever its proportions, drawn over white
// (transparent parts turn white), with a one-pixel black frame on rows 0 and
// 199 and columns 0 and 199. A file that cannot be read or decoded (emf, wmf,
// a damaged picture) gives the framed white placeholder, so every picture
// gets its item; *decoded (when given) tells which. Opaque RGB32; any thread.
QImage MakeThumbnail(const std::string& path, bool* decoded = nullptr);

// The same from the picture's bytes.
QImage MakeThumbnailFromData(const QByteArray& data, bool* decoded = nullptr);

// The label of the item inserted when the list holds itemCount items:
// "Image" followed by the 1-based number ("Image1", "Image2", ...).
std::string ThumbnailLabel(int itemCount);

}  // namespace platform::ui
