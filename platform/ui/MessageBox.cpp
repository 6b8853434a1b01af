#include "platform/ui/MessageBox.h"

#include <QCheckBox>
#include <QMessageBox>
#include <QPointer>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "platform/ui/DialogPlacement.h"
#include "platform/ui/DialogSeam.h"
#include "platform/ui/UiBridge.h"
#include "platform/ui/WidgetLookup.h"

namespace platform::ui {
namespace {

// A box built from the request (its check box, if any, owned by the box).
void SetUpBox(QMessageBox& box, const MessageBoxRequest& request) {
    box.setWindowTitle(QString::fromUtf8(request.caption.c_str()));
    box.setText(QString::fromUtf8(request.text.c_str()));
    box.setIcon((request.type & MB_ICONQUESTION) ? QMessageBox::Question : QMessageBox::Information);
    if ((request.type & 0x0F) == MB_YESNO) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    if (request.hasCheckBox) box.setCheckBox(new QCheckBox(QString::fromUtf8(request.checkLabel.c_str())));
}

MessageBoxAnswer AnswerOf(const QMessageBox& box, int pressed) {
    MessageBoxAnswer answer;
    switch (pressed) {
        case QMessageBox::Yes: answer.button = IDYES; break;
        case QMessageBox::No: answer.button = IDNO; break;
        default: answer.button = IDOK; break;
    }
    answer.checked = box.checkBox() && box.checkBox()->isChecked();
    return answer;
}

MessageBoxAnswer RunBox(const MessageBoxRequest& request) {
    if (DialogSeam* seam = CurrentDialogSeam())
        if (auto answer = seam->OnMessageBox(request)) return *answer;

    QWidget* owner = WidgetOf(request.owner);
    CentredOverOwner<QMessageBox> box(owner);
    SetUpBox(box, request);
    box.setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
    int pressed = box.exec();
    return AnswerOf(box, pressed);
}

MessageBoxAnswer RunOnUi(const MessageBoxRequest& request) {
    MessageBoxAnswer answer;
    UiBridge::Instance().RunOnUiThread([&] { answer = RunBox(request); });
    return answer;
}

// The answer to a box that a worker shows without an owner. The worker waits
// here, not the UI thread: such a box belongs to no page and blocks none, and
// the UI thread runs no nested loop for it that a later wait of its own
// (for the very worker that shows the box) could trap.
struct PendingBox {
    std::mutex lock;
    std::condition_variable done;
    bool finished = false;
    MessageBoxAnswer answer;

    void Finish(const MessageBoxAnswer& given) {
        std::lock_guard<std::mutex> guard(lock);
        if (finished) return;
        answer = given;
        finished = true;
        done.notify_all();
    }
};

// Finishes the box with no button pressed once nothing refers to it any more
// (the queued call discarded, or the box deleted unanswered).
struct FinishWhenReleased {
    explicit FinishWhenReleased(std::shared_ptr<PendingBox> box) : pending(std::move(box)) {}
    ~FinishWhenReleased() { pending->Finish(MessageBoxAnswer{}); }
    FinishWhenReleased(const FinishWhenReleased&) = delete;
    FinishWhenReleased& operator=(const FinishWhenReleased&) = delete;
    std::shared_ptr<PendingBox> pending;
};

MessageBoxAnswer RunOwnerlessForWorker(const MessageBoxRequest& request) {
    auto pending = std::make_shared<PendingBox>();
    auto release = std::make_shared<FinishWhenReleased>(pending);
    UiBridge::Instance().Post([request, release] {
        if (DialogSeam* seam = CurrentDialogSeam()) {
            if (auto answer = seam->OnMessageBox(request)) {
                release->pending->Finish(*answer);
                return;
            }
        }
        auto* box = new CentredOverOwner<QMessageBox>(nullptr);
        SetUpBox(*box, request);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::NonModal);
        QObject::connect(box, &QDialog::finished, box,
                         [box, release](int pressed) { release->pending->Finish(AnswerOf(*box, pressed)); });
        box->show();
    });
    release.reset();  // from here only the queued call, then the box, holds it
    std::unique_lock<std::mutex> lock(pending->lock);
    pending->done.wait(lock, [&] { return pending->finished; });
    return pending->answer;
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
    MessageBoxAnswer answer = IsUiThread() ? RunOnUi(request) : RunOwnerlessForWorker(request);
    if (checkResult) *checkResult = answer.checked ? answer.button : 0;
    return answer.button;
}

}  // namespace platform::ui
