#pragma once
// The controls that page templates create: image and icon buttons (with an
// optional drop-down menu), a clamping progress bar, a list control with a
// report and an icon view, and an image list. UI thread only.
#include <QElapsedTimer>
#include <QFrame>
#include <QIcon>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <string>
#include <vector>

class QMenu;
class QTreeWidget;
class QListWidget;
class QAbstractItemView;

namespace platform::ui {

// Image resources: ":/images/<id>.png" (button images and bitmaps) and
// ":/icons/<id>.png" (icons). A null pixmap when missing.
QPixmap LoadImageResource(int id);
QPixmap LoadIconResource(int id);

// A push button of the kit: an image left of its text (one at rest, another
// while pointed at), or, as an icon button, a flat borderless button showing
// only its icons; with a menu it drops the menu at its lower left corner and
// keeps the chosen item's command id (0 when dismissed) before it reports
// its command.
class KitButton : public QPushButton {
    Q_OBJECT
public:
    explicit KitButton(const QString& text, QWidget* parent = nullptr);

    // Image resources by id; 0 for none.
    void SetImage(int normalId, int hotId = 0, int disabledId = 0);
    // Icon button: icon resources, drawn flat over the parent's background.
    void SetIcons(int normalIconId, int hotIconId);
    void SetTooltip(const std::string& text);
    void SetMenu(QMenu* menu);
    int GetMenuResult() const { return m_nMenuResult; }
    bool IsHot() const { return m_hot; }

signals:
    // The button's command (after the menu, if any, has closed).
    void Command();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void OnClicked();
    void UpdateIcon();

    QIcon m_normal, m_hotIcon, m_disabled;
    bool m_hot = false;
    QMenu* m_menu = nullptr;
    int m_nMenuResult = 0;
};

// A progress bar whose position is clamped to its range, like the kit's.
class ProgressCtrl : public QProgressBar {
    Q_OBJECT
public:
    explicit ProgressCtrl(QWidget* parent = nullptr);
    void SetRange32(int low, int high);
    void SetPos(int position);
    int GetPos() const { return value(); }
};

// Images of one size for list controls; a mask colour turns into transparency.
class ImageList {
public:
    ImageList(int width, int height) : m_width(width), m_height(height) {}
    int Add(const QPixmap& image, const QColor& maskColour);
    // Adds an icon as it is (for example one drawn only when painted).
    int AddIcon(const QIcon& icon);
    int GetImageCount() const { return static_cast<int>(m_images.size()); }
    QPixmap Image(int index) const { return Icon(index).pixmap(ImageSize()); }
    const QIcon& Icon(int index) const { return m_images.at(static_cast<std::size_t>(index)); }
    QSize ImageSize() const { return QSize(m_width, m_height); }

private:
    int m_width, m_height;
    std::vector<QIcon> m_images;
};

// A list control: report view (columns, rows of text) or icon view (large
// images with a label). Items are addressed by index; several may be selected.
class ListCtrl : public QFrame {
    Q_OBJECT
public:
    enum class View { Report, Icon };
    ListCtrl(View view, bool singleSelection, QWidget* parent = nullptr);

    View GetView() const { return m_view; }
    void InsertColumn(int column, const std::string& heading, int width);
    void SetGridLines(bool on);
    // Report view: column `column` is from now on as wide as its widest
    // text, and never narrower than the list shows, so a horizontal scroll
    // bar shows only for a line that does not fit.
    void FitColumnToText(int column);
    // Items inserted from now on show their full text as a tooltip.
    void SetInfoTips(bool on) { m_infoTips = on; }
    // Images shown by items (not owned; must outlive the items).
    void SetImageList(const ImageList* images);
    int InsertItem(int index, const std::string& text, int image = -1);
    int GetItemCount() const;
    std::string GetItemText(int index) const;
    // The first item whose text equals text without regard to ASCII letter
    // case; -1 when there is none.
    int FindItemNoCase(const std::string& text) const;
    bool DeleteItem(int index);
    void DeleteAllItems();
    // The first selected item after `after` (-1: from the start); -1 when none.
    int GetNextSelectedItem(int after) const;
    void SetItemSelected(int index, bool selected);
    void EnsureVisible(int index);
    // Appends an item and keeps the last item in view, as a log that grows
    // a line at a time. Each scroll lays out the whole list and each redraw
    // draws it again, so while items keep coming the list is scrolled and
    // redrawn at most every kFollowIntervalMs, and once more after the last
    // one; the items themselves are there at once. Returns its index.
    int AppendFollowing(const std::string& text);
    static constexpr int kFollowIntervalMs = 100;
    // Brings the last item into view and the list's drawing up to date at
    // once (when no more items are coming).
    void CatchUp();
    QAbstractItemView* ItemView() const;

private:

    View m_view;
    QTimer m_followTimer;          // the catching up put off while items keep coming
    QElapsedTimer m_sinceCatchUp;  // invalid before the first
    QTreeWidget* m_report = nullptr;
    QListWidget* m_icons = nullptr;
    const ImageList* m_images = nullptr;
    bool m_infoTips = false;
};

}  // namespace platform::ui
