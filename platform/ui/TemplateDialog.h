#pragma once
// A dialog built from one of our template tables: every control is created
// at its converted rectangle and found by its numeric id; a press of a
// button, radio button or check box reaches OnCommand(id), and a close
// request from the system becomes the cancel command (IDCANCEL).
// Enter and Escape are swallowed for the dialog and every control in it;
// pressing the mouse on any point that no control takes drags the dialog.
// A dialog may own others (the pages it opened); destroying its window
// destroys theirs too.
#include <QPoint>
#include <map>
#include <string>
#include <vector>

#include "platform/ui/DialogTemplate.h"
#include "platform/ui/KitDialog.h"

class QLabel;
class QLineEdit;
class QRadioButton;
class QCheckBox;
class QGroupBox;

namespace platform::ui {

class KitButton;
class ListCtrl;
class ProgressCtrl;

constexpr int IDCANCEL = 2;
constexpr int SW_HIDE = 0;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;

class TemplateDialog : public KitDialog {
    Q_OBJECT
public:
    // owner: the dialog whose window owns this one (none for top-level pages).
    TemplateDialog(int templateId, TemplateDialog* owner);
    ~TemplateDialog() override;

    // Builds the window and its controls from the template, then runs
    // OnInitDialog. False when the template cannot be read.
    bool Create();
    // Creates the window when needed and runs it as a modal run.
    int DoModal();
    // Ends a modal run with code, or hides a modeless dialog.
    void EndDialog(int code);
    // Hides the window and the windows of the dialogs it owns for good;
    // messages sent to it from then on find nothing.
    void DestroyWindow();
    bool IsWindowDestroyed() const { return m_windowDestroyed; }
    void ShowWindow(int command);

    TemplateDialog* GetParent() const { return m_owner; }
    // Height in pixels of the caption bar that a template with WS_CAPTION
    // gets (drawn by us; 0 without one).
    int CaptionHeight() const { return m_captionHeight; }
    int TemplateId() const { return m_templateId; }

    QWidget* GetDlgItem(int id) const;
    KitButton* Button(int id) const;
    QRadioButton* Radio(int id) const;
    QCheckBox* CheckBox(int id) const;
    QLineEdit* Edit(int id) const;
    QLabel* Static(int id) const;
    ListCtrl* List(int id) const;
    ProgressCtrl* Progress(int id) const;
    // The first control of a kind, in template order (for controls without id).
    QWidget* FirstOfKind(const std::string& kind) const;

    // What a press of control id does; the pages' message map.
    void SendCommand(int id);

protected:
    virtual bool OnInitDialog() { return true; }
    virtual void OnCommand(int id) { (void)id; }

    // Commands are ignored while this count is above 0 (a handler that
    // waits in a nested event loop keeps its page from re-entering).
    int m_nCommandBlock = 0;

    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QWidget* CreateControl(const ControlTemplate& control, int top);

    int m_templateId;
    TemplateDialog* m_owner;
    std::vector<TemplateDialog*> m_owned;
    bool m_created = false;
    bool m_windowDestroyed = false;
    std::map<int, QWidget*> m_controls;
    std::vector<std::pair<std::string, QWidget*>> m_byKind;
    int m_captionHeight = 0;
    bool m_dragging = false;
    QPoint m_dragOffset;
};

// True for the keys that pages and the About box swallow (Enter, Escape).
bool IsFilteredKey(int key);

}  // namespace platform::ui
