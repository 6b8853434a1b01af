#include "platform/ui/MessageBox.h"

#include <QCheckBox>
#include <QMessageBox>
#include <QPointer>

#include "platform/ui/DialogSeam.h"
#include "platform/ui/UiBridge.h"
#include "platform/ui/WidgetLookup.h"

namespace platform::ui {
namespace {

MessageBoxAnswer RunBox(const MessageBoxRequest& request) {
    if (DialogSeam* seam = CurrentDialogSeam())
        if (auto answer = seam->OnMessageBox(request)) return *answer;

    QWidget* owner = WidgetOf(request.owner);
    QMessageBox box(owner);
    box.setWindowTitle(QString::fromUtf8(request.caption.c_str()));
    box.setText(QString::fromUtf8(request.text.c_str()));
    box.setIcon((request.type & MB_ICONQUESTION) ? QMessageBox::Question : QMessageBox::Information);
    if ((request.type & 0x0F) == MB_YESNO) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    QCheckBox* check = nullptr;
    if (request.hasCheckBox) {
        check = new QCheckBox(QString::fromUtf8(request.checkLabel.c_str()));
        box.setCheckBox(check);  // owned by the box
    }
    box.setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
    int pressed = box.exec();
    MessageBoxAnswer answer;
    switch (pressed) {
        case QMessageBox::Yes: answer.button = IDYES; break;
        case QMessageBox::No: answer.button = IDNO; break;
        default: answer.button = IDOK; break;
    }
    answer.checked = check && check->isChecked();
    return answer;
}

MessageBoxAnswer RunOnUi(const MessageBoxRequest& request) {
    MessageBoxAnswer answer;
    UiBridge::Instance().RunOnUiThread([&] { answer = RunBox(request); });
    return answer;
}

}  // namespace

int KitMessageBox(core::HWND owner, const std::string& text, const std::string& caption,
                  unsigned type) {
    MessageBoxRequest request;
    request.owner = owner;
    request.text = text;
    request.caption = caption;
    request.type = type;
    return RunOnUi(request).button;
}

int KitMessageBoxEx(const std::string& text, const std::string& caption, unsigned type,
                    bool withCheckBox, const std::string& checkLabel, int* checkResult) {
    MessageBoxRequest request;
    request.text = text;
    request.caption = caption;
    request.type = type;
    request.hasCheckBox = withCheckBox;
    request.checkLabel = checkLabel;
    MessageBoxAnswer answer = RunOnUi(request);
    if (checkResult) *checkResult = answer.checked ? answer.button : 0;
    return answer.button;
}

}  // namespace platform::ui
