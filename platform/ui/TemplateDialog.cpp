/*
 * Builds frameless Qt dialogs from a loaded dialog template. Create reads the template, adds an
 * optional drawn caption bar, sizes the window from dialog units and makes each control through
 * CreateControl, recording it by id and by kind. Presses of buttons, radio buttons and check
 * boxes, and the system's close request, all pass through SendCommand, which drops them while
 * m_nCommandBlock is above zero and otherwise calls the virtual OnCommand. Dialogs link to their
 * owner, so destroying a window destroys the windows it owns, and the destructor unlinks both
 * directions.
 */
#include "platform/ui/TemplateDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <algorithm>

#include "platform/ui/KitControls.h"

namespace platform::ui {
namespace {

// Pixel height of the drawn bar; it is added to the window height and used as the vertical offset
// of every control, so controls start below the bar.
constexpr int kCaptionBarHeight = 26;

// Swallows Enter and Escape for every widget whose window is a template
// dialog; message boxes, file dialogs and menus are windows of their own
// and keep both keys.
class KeyFilter : public QObject {
public:
    // Returning true consumes the press before any widget sees it; non-key events and objects that
    // are not widgets pass through untouched.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || !qobject_cast<TemplateDialog*>(widget->window())) return false;
        return IsFilteredKey(static_cast<QKeyEvent*>(event)->key());
    }
};

// A function-local static initialises once, so however many dialogs are constructed only one
// filter is installed. Parenting it to the application deletes it with the application. A
// QCoreApplication must exist when the first dialog is built.
void InstallKeyFilterOnce() {
    static KeyFilter* filter = [] {
        auto* created = new KeyFilter;
        created->setParent(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(created);
        return created;
    }();
    (void)filter;
}

// The caption bar of a dialog whose template asks for one: the title and a
// close box, drawn only. Presses pass through to the dialog, so the bar and
// its close box drag the dialog like any free point.
class CaptionBar : public QWidget {
public:
    explicit CaptionBar(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("captionBar"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient fill(0, 0, 0, height());
        fill.setColorAt(0, QColor(0x4a, 0x4a, 0x52));
        fill.setColorAt(0.5, QColor(0x2e, 0x2e, 0x34));
        fill.setColorAt(1, QColor(0x1c, 0x1c, 0x20));
        painter.fillRect(rect(), fill);
        painter.setPen(QColor(0xf2, 0xb1, 0x3a));
        painter.drawLine(0, height() - 1, width(), height() - 1);
        painter.setPen(QColor(0xe8, 0xe8, 0xea));
        // The text rectangle leaves 10 pixels on the left and 40 on the right, so the title stops
        // before the close box.
        painter.drawText(rect().adjusted(10, 0, -40, 0), Qt::AlignVCenter | Qt::AlignLeft,
                         window()->windowTitle());
        // Close box.
        QRect box(width() - 34, 4, 28, height() - 9);
        // With the 26-pixel bar the box is 28 x 17 pixels, 4 pixels from the top and 6 from the
        // right edge; the gradient spans only its height.
        QLinearGradient boxFill(0, box.top(), 0, box.bottom());
        boxFill.setColorAt(0, QColor(0xd9, 0x6a, 0x55));
        boxFill.setColorAt(1, QColor(0xa8, 0x33, 0x25));
        painter.setPen(QColor(0x6b, 0x1f, 0x16));
        painter.setBrush(boxFill);
        painter.drawRoundedRect(box, 3, 3);
        painter.setPen(QPen(Qt::white, 2));
        // The cross is two 8-pixel diagonals centred on the box.
        QPoint c = box.center();
        painter.drawLine(c + QPoint(-4, -4), c + QPoint(4, 4));
        painter.drawLine(c + QPoint(-4, 4), c + QPoint(4, -4));
    }
};

}  // namespace

// Return is the main keyboard's key and Enter the keypad's, so both are caught.
bool IsFilteredKey(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape; }

TemplateDialog::TemplateDialog(int templateId, TemplateDialog* owner)
    : KitDialog(nullptr), m_templateId(templateId), m_owner(owner) {
    // No system frame is drawn; the caption bar and the mouse dragging below stand in for it.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    // Registering with the owner lets the owner's DestroyWindow reach this dialog.
    if (m_owner) m_owner->m_owned.push_back(this);
    InstallKeyFilterOnce();
}

// The destructor destroys the window first, then clears each owned dialog's back pointer so none
// later touches this freed owner, and removes this dialog from its owner's list.
TemplateDialog::~TemplateDialog() {
    DestroyWindow();
    for (TemplateDialog* owned : m_owned) owned->m_owner = nullptr;
    if (m_owner) {
        auto& siblings = m_owner->m_owned;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
}

// A second call returns true without rebuilding. m_created is set only after the template loads,
// so a failed load can be retried.
bool TemplateDialog::Create() {
    if (m_created) return true;
    DialogTemplate dialog;
    if (!LoadDialogTemplate(m_templateId, &dialog)) return false;
    m_created = true;
    if (dialog.HasStyle("WS_CAPTION")) {
        m_captionHeight = kCaptionBarHeight;
        auto* bar = new CaptionBar(this);
        bar->setGeometry(0, 0, DluToPixelsX(dialog.cx), m_captionHeight);
    }
    // For example, a 200 x 100 dialog-unit template with WS_CAPTION gets DluToPixelsX(200) by
    // DluToPixelsY(100) + 26 pixels.
    setFixedSize(DluToPixelsX(dialog.cx), DluToPixelsY(dialog.cy) + m_captionHeight);
    for (const ControlTemplate& control : dialog.controls) {
        QWidget* widget = CreateControl(control, m_captionHeight);
        if (!widget) continue;
        // Controls with id -1 are reachable only through FirstOfKind. With a duplicate id the
        // later control replaces the earlier one in the map, while m_byKind keeps both.
        if (control.id != -1) m_controls[control.id] = widget;
        m_byKind.emplace_back(control.kind, widget);
    }
    // OnInitDialog runs once every control exists and before any showing; its result is ignored.
    OnInitDialog();
    if (dialog.HasStyle("WS_VISIBLE")) ShowWindow(SW_SHOW);
    return true;
}

// Returns nullptr, before creating anything, for an unknown kind, and Create then skips that
// control. top shifts the control below the caption bar.
QWidget* TemplateDialog::CreateControl(const ControlTemplate& control, int top) {
    const QString text = QString::fromStdString(control.text);
    QWidget* widget = nullptr;
    const std::string& kind = control.kind;
    if (kind == "bitmap") {
        auto* label = new QLabel(this);
        // The control's text holds the image resource number; atoi gives 0 for text that is not a
        // number.
        label->setPixmap(LoadImageResource(std::atoi(control.text.c_str())));
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setObjectName(QStringLiteral("bitmap"));
        widget = label;
    } else if (kind == "static") {
        auto* label = new QLabel(text, this);
        // Statics wrap at word boundaries; one long word (such as a rule
        // drawn with underscores) is clipped instead.
        label->setWordWrap(text.contains(QLatin1Char(' ')));
        // When both styles are present, SS_CENTER wins over SS_RIGHT.
        Qt::Alignment horizontal = control.HasStyle("SS_CENTER")  ? Qt::AlignHCenter
                                   : control.HasStyle("SS_RIGHT") ? Qt::AlignRight
                                                                  : Qt::AlignLeft;
        label->setAlignment(horizontal | Qt::AlignTop);
        // Plain text keeps markup-like template text from being interpreted.
        label->setTextFormat(Qt::PlainText);
        widget = label;
    } else if (kind == "group") {
        auto* group = new QGroupBox(text, this);
        group->setProperty("untitled", text.isEmpty());
        widget = group;
    } else if (kind == "button" || kind == "defbutton") {
        auto* button = new KitButton(text, this);
        if (kind == "defbutton") button->setDefault(true);
        // The id is captured by value, and each press goes through SendCommand, so command
        // blocking applies.
        connect(button, &KitButton::Command, this, [this, id = control.id] { SendCommand(id); });
        widget = button;
    } else if (kind == "radio") {
        auto* radio = new QRadioButton(text, this);
        radio->setAutoExclusive(false);  // each starts a group of its own
        connect(radio, &QRadioButton::clicked, this, [this, id = control.id] { SendCommand(id); });
        widget = radio;
    } else if (kind == "check") {
        auto* check = new QCheckBox(text, this);
        connect(check, &QCheckBox::clicked, this, [this, id = control.id] { SendCommand(id); });
        widget = check;
    } else if (kind == "edit") {
        auto* edit = new QLineEdit(text, this);
        if (control.HasStyle("ES_READONLY")) edit->setReadOnly(true);
        widget = edit;
    } else if (kind == "list") {
        widget = new ListCtrl(control.HasStyle("LVS_ICON") ? ListCtrl::View::Icon : ListCtrl::View::Report,
                              control.HasStyle("LVS_SINGLESEL"), this);
    } else if (kind == "progress") {
        widget = new ProgressCtrl(this);
    } else {
        return nullptr;
    }
    // For example, a control at y = 10 dialog units lands at its converted pixel y plus 26 when
    // the dialog has a caption bar.
    QRect rect = DluRect(control.x, control.y, control.cx, control.cy);
    widget->setGeometry(rect.translated(0, top));
    if (control.id != -1) widget->setProperty("controlId", control.id);
    if (control.HasStyle("WS_DISABLED")) widget->setEnabled(false);
    // This matches the style string "NOT WS_VISIBLE" literally.
    if (control.HasStyle("NOT WS_VISIBLE")) widget->hide();
    return widget;
}

// Returns -1 when the template cannot be loaded, otherwise whatever RunModalLoop returns.
int TemplateDialog::DoModal() {
    if (!Create()) return -1;
    return RunModalLoop();
}

// The window is hidden, not destroyed, so it can be shown again.
void TemplateDialog::EndDialog(int code) {
    EndModalRun(code);
    hide();
}

// The flag makes repeated calls harmless. Iterating over a copy keeps the loop valid if m_owned
// changes while pages are destroyed.
void TemplateDialog::DestroyWindow() {
    if (m_windowDestroyed) return;
    m_windowDestroyed = true;
    std::vector<TemplateDialog*> owned = m_owned;
    for (TemplateDialog* page : owned) page->DestroyWindow();
    hide();
    Unregister();
}

// After DestroyWindow this does nothing. Any command other than SW_HIDE or SW_MINIMIZE, SW_SHOW
// included, shows the window.
void TemplateDialog::ShowWindow(int command) {
    if (m_windowDestroyed) return;
    switch (command) {
        case SW_HIDE: hide(); break;
        case SW_MINIMIZE: showMinimized(); break;
        default: show(); break;
    }
}

// Gives nullptr for unknown ids, which include -1.
QWidget* TemplateDialog::GetDlgItem(int id) const {
    auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}

// The typed accessors also give nullptr when the control with that id is of another class.
KitButton* TemplateDialog::Button(int id) const { return qobject_cast<KitButton*>(GetDlgItem(id)); }
QRadioButton* TemplateDialog::Radio(int id) const { return qobject_cast<QRadioButton*>(GetDlgItem(id)); }
QCheckBox* TemplateDialog::CheckBox(int id) const { return qobject_cast<QCheckBox*>(GetDlgItem(id)); }
QLineEdit* TemplateDialog::Edit(int id) const { return qobject_cast<QLineEdit*>(GetDlgItem(id)); }
QLabel* TemplateDialog::Static(int id) const { return qobject_cast<QLabel*>(GetDlgItem(id)); }
ListCtrl* TemplateDialog::List(int id) const { return qobject_cast<ListCtrl*>(GetDlgItem(id)); }
ProgressCtrl* TemplateDialog::Progress(int id) const { return qobject_cast<ProgressCtrl*>(GetDlgItem(id)); }

// A linear scan in template order.
QWidget* TemplateDialog::FirstOfKind(const std::string& kind) const {
    for (const auto& [widgetKind, widget] : m_byKind)
        if (widgetKind == kind) return widget;
    return nullptr;
}

void TemplateDialog::SendCommand(int id) {
    if (m_nCommandBlock > 0) return;
    OnCommand(id);
}

void TemplateDialog::closeEvent(QCloseEvent* event) {
    // The system's close request is the cancel command; the handler decides.
    event->ignore();
    // After DestroyWindow the close request is ignored without sending a command.
    if (!m_windowDestroyed) SendCommand(IDCANCEL);
}

void TemplateDialog::keyPressEvent(QKeyEvent* event) {
    // Enter and Escape never reach KitDialog's handler, even on the dialog itself.
    if (IsFilteredKey(event->key())) return;
    KitDialog::keyPressEvent(event);
}

// Only presses that no child control took arrive here. The offset is the cursor minus the window's
// corner: a window at (100,100) pressed at (130,110) gives (30,10).
void TemplateDialog::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return KitDialog::mousePressEvent(event);
    m_dragging = true;
    m_dragOffset = event->globalPosition().toPoint() - pos();
}

void TemplateDialog::mouseMoveEvent(QMouseEvent* event) {
    // The window moves so the offset is kept: the cursor at (200,150) puts the window at
    // (170,140). A release outside the window does not reach mouseReleaseEvent, so the held-button
    // test stops a stale drag.
    if (m_dragging && (event->buttons() & Qt::LeftButton))
        move(event->globalPosition().toPoint() - m_dragOffset);
}

void TemplateDialog::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) m_dragging = false;
}

}  // namespace platform::ui
