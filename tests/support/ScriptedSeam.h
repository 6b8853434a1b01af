/*
 * Installs itself as the dialog seam for as long as it lives. Each message box, file dialog and
 * address request is appended to a public log. Boxes and file dialogs are answered from the front
 * of a queue that tests fill beforehand, with a fixed answer when that queue is empty. Every
 * member function takes the one mutex, so calls from several threads do not interleave.
 */
#pragma once
// A dialog seam for tests: records every box and dialog the program shows
// and answers them from scripted queues (OK / the first button by default).
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ui/DialogSeam.h"
#include "platform/ui/MessageBox.h"

namespace testsupport {

class ScriptedSeam : public platform::ui::DialogSeam {
public:
    ScriptedSeam() { platform::ui::InstallDialogSeam(this); }
    ~ScriptedSeam() override { platform::ui::InstallDialogSeam(nullptr); }

    std::optional<platform::ui::MessageBoxAnswer> OnMessageBox(
        const platform::ui::MessageBoxRequest& request) override {
        std::lock_guard<std::mutex> guard(m_lock);
        boxes.push_back(request);
        platform::ui::MessageBoxAnswer answer;
        if (!boxAnswers.empty()) {
            answer = boxAnswers.front();
            boxAnswers.pop_front();
        } else {
            // The low four bits of the type pick the button set: a yes/no box gets IDNO and any
            // other box gets IDOK.
            answer.button = (request.type & 0x0F) == platform::ui::MB_YESNO ? platform::ui::IDNO
                                                                           : platform::ui::IDOK;
        }
        return answer;
    }

    std::optional<std::vector<std::string>> OnFileDialog(
        const platform::ui::FileDialogRequest& request) override {
        std::lock_guard<std::mutex> guard(m_lock);
        fileDialogs.push_back(request);
        std::vector<std::string> chosen;
        if (!fileAnswers.empty()) {
            chosen = fileAnswers.front();
            fileAnswers.pop_front();
        }
        // With no queued answer the result is an empty list, not an empty optional.
        return chosen;
    }

    bool OnOpenAddress(const std::string& address) override {
        std::lock_guard<std::mutex> guard(m_lock);
        openedAddresses.push_back(address);
        // Only records the address and reports success.
        return true;
    }

    // Queued answers are used in order, one per box; e.g. AnswerBox(IDYES) then AnswerBox(IDNO)
    // answers the next two boxes.
    void AnswerBox(int button, bool checked = false) {
        std::lock_guard<std::mutex> guard(m_lock);
        boxAnswers.push_back({button, checked});
    }
    std::vector<std::string> BoxTexts() {
        std::lock_guard<std::mutex> guard(m_lock);
        std::vector<std::string> texts;
        for (const auto& box : boxes) texts.push_back(box.text);
        return texts;
    }

    std::vector<platform::ui::MessageBoxRequest> boxes;
    std::deque<platform::ui::MessageBoxAnswer> boxAnswers;
    std::vector<platform::ui::FileDialogRequest> fileDialogs;
    std::deque<std::vector<std::string>> fileAnswers;
    std::vector<std::string> openedAddresses;

private:
    std::mutex m_lock;
};

}  // namespace testsupport
