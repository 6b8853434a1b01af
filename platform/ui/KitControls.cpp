#include "platform/ui/KitControls.h"

#include <QBitmap>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QHeaderView>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace platform::ui {
namespace {

QPixmap LoadPng(const char* folder, int id) {
    QPixmap pixmap;
    if (id != 0) pixmap.load(QStringLiteral(":/%1/%2.png").arg(QLatin1String(folder)).arg(id));
    return pixmap;
}

QIcon IconOf(const QPixmap& pixmap) { return pixmap.isNull() ? QIcon() : QIcon(pixmap); }

// The icon view. Qt lays out every item of the grid again after each
// insertion, so a long run of insertions (thousands of thumbnails, one at a
// time) would cost the square of their count. While items keep coming the
// grid is laid out at most once per kLayoutIntervalMs, and once more after
// the last one; the items themselves (count, texts, images) are there at once.
class IconView : public QListWidget {
public:
    static constexpr int kLayoutIntervalMs = 100;

    explicit IconView(QWidget* parent) : QListWidget(parent) {
        m_deferred.setSingleShot(true);
        QObject::connect(&m_deferred, &QTimer::timeout, this, [this] { doItemsLayout(); });
    }

    void doItemsLayout() override {
        if (m_sinceLayout.isValid() && m_sinceLayout.elapsed() < kLayoutIntervalMs) {
            if (!m_deferred.isActive()) m_deferred.start(kLayoutIntervalMs - int(m_sinceLayout.elapsed()));
            return;
        }
        m_deferred.stop();
        m_sinceLayout.start();
        QListWidget::doItemsLayout();
    }

private:
    QElapsedTimer m_sinceLayout;  // since the last layout; invalid before the first
    QTimer m_deferred;            // the layout put off until the interval has passed
};

// The report view. With grid lines on it draws, as the list control does,
// a line under every row and right of every column across the whole view,
// below the last item too.
class ReportView : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;
    void SetGridLines(bool on) {
        m_gridLines = on;
        viewport()->update();
    }
    // Column `column` follows its text from now on (see ListCtrl::FitColumnToText).
    void FitColumnToText(int column) {
        m_fitColumn = column;
        m_widestText = 0;
        for (int row = 0; row < topLevelItemCount(); ++row) NoteWidth(topLevelItem(row));
        ApplyFit();
    }
    // Widens the fitted column when the text of a new item needs it: one
    // measurement per item, so a long log costs no more per line than a short one.
    void NoteNewItem(QTreeWidgetItem* item) {
        if (m_fitColumn < 0) return;
        NoteWidth(item);
        ApplyFit();
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QTreeWidget::paintEvent(event);
        if (m_gridLines) PaintGrid();
    }
    // The viewport's size changed (also when a scroll bar came or went).
    void resizeEvent(QResizeEvent* event) override {
        QTreeWidget::resizeEvent(event);
        ApplyFit();
    }

private:
    void PaintGrid() {
        QPainter painter(viewport());
        painter.setPen(kGridColour);
        const int width = viewport()->width(), height = viewport()->height();
        for (int section = 0; section < header()->count(); ++section) {
            if (header()->isSectionHidden(section)) continue;
            const int right = header()->sectionViewportPosition(section) + header()->sectionSize(section) - 1;
            if (right >= 0 && right < width) painter.drawLine(right, 0, right, height - 1);
        }
        // Rows are of one height; the topmost row's place fixes where the
        // lines fall, also while the view is scrolled. An empty view keeps
        // the height its rows had.
        int top = 0;
        if (QTreeWidgetItem* first = itemAt(QPoint(0, 0))) {
            const QRect rect = visualItemRect(first);
            top = rect.top();
            m_rowHeight = rect.height();
        }
        const int rowHeight = m_rowHeight > 0 ? m_rowHeight : EmptyRowHeight();
        for (int y = top + rowHeight - 1; y < height; y += rowHeight)
            if (y >= 0) painter.drawLine(0, y, width - 1, y);
    }
    // Before any row exists: one line of text or one small image.
    int EmptyRowHeight() const { return std::max(fontMetrics().height(), iconSize().height()) + 2; }

    void NoteWidth(QTreeWidgetItem* item) {
        m_widestText = std::max(m_widestText, sizeHintForIndex(indexFromItem(item, m_fitColumn)).width());
    }
    void ApplyFit() {
        if (m_fitColumn < 0 || m_fitColumn >= columnCount()) return;
        const int width = std::max(m_widestText, viewport()->width());
        if (header()->sectionSize(m_fitColumn) != width) header()->resizeSection(m_fitColumn, width);
    }

    static constexpr QColor kGridColour{0xd0, 0xd0, 0xd4};
    bool m_gridLines = false;
    int m_rowHeight = 0;  // of the rows seen last; 0 before any
    int m_fitColumn = -1;  // the column that follows its text; -1 for none
    int m_widestText = 0;  // the widest text of that column so far
};

}  // namespace

QPixmap LoadImageResource(int id) { return LoadPng("images", id); }
QPixmap LoadIconResource(int id) { return LoadPng("icons", id); }

// ---- KitButton ----

KitButton::KitButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, &KitButton::OnClicked);
}

void KitButton::SetImage(int normalId, int hotId, int disabledId) {
    QPixmap normal = LoadImageResource(normalId);
    m_normal = IconOf(normal);
    m_hotIcon = IconOf(LoadImageResource(hotId));
    m_disabled = IconOf(LoadImageResource(disabledId));
    if (!normal.isNull()) setIconSize(normal.size());
    UpdateIcon();
}

void KitButton::SetIcons(int normalIconId, int hotIconId) {
    m_normal = IconOf(LoadIconResource(normalIconId));
    m_hotIcon = IconOf(LoadIconResource(hotIconId));
    m_disabled = QIcon();
    setFlat(true);
    setProperty("iconButton", true);
    setFocusPolicy(Qt::NoFocus);
    int side = std::max(8, std::min(width(), height()) - 4);
    setIconSize(QSize(side, side));
    style()->unpolish(this);  // the style sheet's icon-button rules now apply
    style()->polish(this);
    UpdateIcon();
}

void KitButton::SetTooltip(const std::string& text) { setToolTip(QString::fromStdString(text)); }

void KitButton::SetMenu(QMenu* menu) { m_menu = menu; }

void KitButton::OnClicked() {
    if (m_menu) {
        m_nMenuResult = 0;
        QAction* chosen = m_menu->exec(mapToGlobal(rect().bottomLeft()));
        if (chosen) m_nMenuResult = chosen->data().toInt();
        m_hot = underMouse();
        UpdateIcon();
    }
    emit Command();
}

void KitButton::enterEvent(QEnterEvent* event) {
    m_hot = true;
    UpdateIcon();
    QPushButton::enterEvent(event);
}

void KitButton::leaveEvent(QEvent* event) {
    m_hot = false;
    UpdateIcon();
    QPushButton::leaveEvent(event);
}

void KitButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) UpdateIcon();
    QPushButton::changeEvent(event);
}

void KitButton::UpdateIcon() {
    if (!isEnabled() && !m_disabled.isNull())
        setIcon(m_disabled);
    else if (m_hot && !m_hotIcon.isNull())
        setIcon(m_hotIcon);
    else
        setIcon(m_normal);
}

// ---- ProgressCtrl ----

ProgressCtrl::ProgressCtrl(QWidget* parent) : QProgressBar(parent) {
    setRange(0, 100);
    setValue(0);
    setTextVisible(false);
}

void ProgressCtrl::SetRange32(int low, int high) {
    setRange(low, std::max(low, high));
}

void ProgressCtrl::SetPos(int position) { setValue(std::clamp(position, minimum(), maximum())); }

// ---- ImageList ----

int ImageList::Add(const QPixmap& image, const QColor& maskColour) {
    QPixmap sized = image.size() == QSize(m_width, m_height)
                        ? image
                        : image.scaled(m_width, m_height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    sized.setMask(sized.createMaskFromColor(maskColour, Qt::MaskInColor));
    return AddIcon(QIcon(sized));
}

int ImageList::AddIcon(const QIcon& icon) {
    m_images.push_back(icon);
    return static_cast<int>(m_images.size()) - 1;
}

// ---- ListCtrl ----

ListCtrl::ListCtrl(View view, bool singleSelection, QWidget* parent) : QFrame(parent), m_view(view) {
    m_followTimer.setSingleShot(true);
    QObject::connect(&m_followTimer, &QTimer::timeout, this, [this] { CatchUp(); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QAbstractItemView* itemView = nullptr;
    if (view == View::Report) {
        m_report = new ReportView(this);
        m_report->setRootIsDecorated(false);
        m_report->setUniformRowHeights(true);  // one line per row: no per-row measuring
        m_report->setColumnCount(0);
        m_report->header()->setStretchLastSection(false);
        m_report->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        itemView = m_report;
    } else {
        m_icons = new IconView(this);
        m_icons->setViewMode(QListView::IconMode);
        m_icons->setResizeMode(QListView::Adjust);
        m_icons->setMovement(QListView::Static);
        m_icons->setFlow(QListView::LeftToRight);
        m_icons->setWrapping(true);
        itemView = m_icons;
    }
    itemView->setSelectionMode(singleSelection ? QAbstractItemView::SingleSelection
                                               : QAbstractItemView::ExtendedSelection);
    itemView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(itemView);
}

QAbstractItemView* ListCtrl::ItemView() const {
    return m_report ? static_cast<QAbstractItemView*>(m_report) : static_cast<QAbstractItemView*>(m_icons);
}

void ListCtrl::InsertColumn(int column, const std::string& heading, int width) {
    if (!m_report) return;
    int count = m_report->columnCount();
    column = std::clamp(column, 0, count);
    QTreeWidgetItem* header = m_report->headerItem();
    m_report->setColumnCount(count + 1);
    for (int i = count; i > column; --i) header->setText(i, header->text(i - 1));
    header->setText(column, QString::fromStdString(heading));
    m_report->setColumnWidth(column, width);
}

void ListCtrl::FitColumnToText(int column) {
    if (m_report) static_cast<ReportView*>(m_report)->FitColumnToText(column);
}

void ListCtrl::SetGridLines(bool on) {
    setProperty("gridLines", on);
    if (m_report) static_cast<ReportView*>(m_report)->SetGridLines(on);
}

void ListCtrl::SetImageList(const ImageList* images) {
    m_images = images;
    if (m_icons && images) {
        m_icons->setIconSize(images->ImageSize());
        m_icons->setGridSize(images->ImageSize() + QSize(16, 28));
    } else if (m_report && images) {
        m_report->setIconSize(images->ImageSize());
    }
}

int ListCtrl::InsertItem(int index, const std::string& text, int image) {
    index = std::clamp(index, 0, GetItemCount());
    QIcon icon;
    if (m_images && image >= 0 && image < m_images->GetImageCount()) icon = m_images->Icon(image);
    QString label = QString::fromStdString(text);
    if (m_report) {
        auto* item = new QTreeWidgetItem(QStringList{label});
        if (!icon.isNull()) item->setIcon(0, icon);
        if (m_infoTips) item->setToolTip(0, label);
        m_report->insertTopLevelItem(index, item);
        static_cast<ReportView*>(m_report)->NoteNewItem(item);
    } else {
        auto* item = new QListWidgetItem(icon, label);
        if (m_infoTips) item->setToolTip(label);
        m_icons->insertItem(index, item);
    }
    return index;
}

int ListCtrl::GetItemCount() const { return m_report ? m_report->topLevelItemCount() : m_icons->count(); }

std::string ListCtrl::GetItemText(int index) const {
    if (index < 0 || index >= GetItemCount()) return {};
    QString text = m_report ? m_report->topLevelItem(index)->text(0) : m_icons->item(index)->text();
    return text.toStdString();
}

namespace {

// Equal without regard to ASCII letter case (only A-Z and a-z fold). Walked
// from the end: the paths of one list mostly share their folder, so they
// differ sooner there.
bool EqualsNoCaseAscii(const QString& a, const QString& b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = a.size(); i-- > 0;) {
        char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x == y) continue;
        if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x + 32);
        if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y + 32);
        if (x != y) return false;
    }
    return true;
}

}  // namespace

int ListCtrl::FindItemNoCase(const std::string& text) const {
    const QString wanted = QString::fromStdString(text);
    const int count = GetItemCount();
    for (int i = 0; i < count; ++i) {
        QString label = m_report ? m_report->topLevelItem(i)->text(0) : m_icons->item(i)->text();
        if (EqualsNoCaseAscii(label, wanted)) return i;
    }
    return -1;
}

bool ListCtrl::DeleteItem(int index) {
    if (index < 0 || index >= GetItemCount()) return false;
    if (m_report)
        delete m_report->takeTopLevelItem(index);
    else
        delete m_icons->takeItem(index);
    return true;
}

void ListCtrl::DeleteAllItems() {
    if (m_report)
        m_report->clear();
    else
        m_icons->clear();
}

int ListCtrl::GetNextSelectedItem(int after) const {
    for (int i = std::max(0, after + 1); i < GetItemCount(); ++i) {
        bool selected = m_report ? m_report->topLevelItem(i)->isSelected() : m_icons->item(i)->isSelected();
        if (selected) return i;
    }
    return -1;
}

void ListCtrl::SetItemSelected(int index, bool selected) {
    if (index < 0 || index >= GetItemCount()) return;
    if (m_report)
        m_report->topLevelItem(index)->setSelected(selected);
    else
        m_icons->item(index)->setSelected(selected);
}

int ListCtrl::AppendFollowing(const std::string& text) {
    const int index = InsertItem(GetItemCount(), text);
    if (m_followTimer.isActive()) return index;  // catching up is due already
    if (m_sinceCatchUp.isValid() && m_sinceCatchUp.elapsed() < kFollowIntervalMs) {
        setUpdatesEnabled(false);
        m_followTimer.start(kFollowIntervalMs - static_cast<int>(m_sinceCatchUp.elapsed()));
    } else {
        CatchUp();
    }
    return index;
}

void ListCtrl::CatchUp() {
    m_followTimer.stop();
    if (!updatesEnabled()) setUpdatesEnabled(true);
    EnsureVisible(GetItemCount() - 1);
    m_sinceCatchUp.start();
}

void ListCtrl::EnsureVisible(int index) {
    if (index < 0 || index >= GetItemCount()) return;
    if (m_report)
        m_report->scrollToItem(m_report->topLevelItem(index));
    else
        m_icons->scrollToItem(m_icons->item(index));
}

}  // namespace platform::ui
