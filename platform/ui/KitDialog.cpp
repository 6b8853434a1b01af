#include "platform/ui/KitDialog.h"

#include <QEventLoop>
#include <algorithm>
#include <vector>

#include "platform/ui/UiBridge.h"

namespace platform::ui {
namespace {
// Every modal run in progress, outermost first (UI thread only).
std::vector<QEventLoop*> g_modalLoops;
// Runs a call of CallOnWindow (lParam: the call) on the dialog's thread.
constexpr core::UINT WM_CALL_ON_WINDOW = core::WM_USER + 0x200;
}  // namespace

KitDialog::KitDialog(QWidget* parent) : QDialog(parent), core::MessageTarget(&UiBridge::Instance()) {}

KitDialog::~KitDialog() {
    Unregister();  // no message may reach a half-destroyed page
    if (m_modalLoop) m_modalLoop->exit(0);
}

int KitDialog::RunModalLoop() {
    QEventLoop loop;
    m_modalLoop = &loop;
    m_modalResult = 0;
    g_modalLoops.push_back(&loop);
    show();
    loop.exec();
    g_modalLoops.erase(std::remove(g_modalLoops.begin(), g_modalLoops.end(), &loop), g_modalLoops.end());
    m_modalLoop = nullptr;
    return m_modalResult;
}

void KitDialog::EndModalRun(int code) {
    m_modalResult = code;
    if (m_modalLoop) m_modalLoop->exit(code);
}

core::LRESULT KitDialog::WindowProc(core::UINT msg, core::WPARAM wParam, core::LPARAM lParam) {
    if (msg == core::WM_QUIT) {
        // Ends the start page's run (the application's main loop) and every
        // modal run nested in it. Qt's own quit is not used: it would also
        // stop every later event loop of the process from running.
        for (QEventLoop* loop : g_modalLoops) loop->exit(0);
        return 0;
    }
    if (msg == WM_CALL_ON_WINDOW && lParam)
        return (*reinterpret_cast<const std::function<core::LRESULT()>*>(lParam))();
    return OnWindowMessage(msg, wParam, lParam);
}

core::LRESULT KitDialog::OnWindowMessage(core::UINT, core::WPARAM, core::LPARAM) { return 0; }

core::LRESULT CallOnWindow(core::HWND window, const std::function<core::LRESULT()>& fn) {
    return core::SendMessage(window, WM_CALL_ON_WINDOW, 0, reinterpret_cast<core::LPARAM>(&fn));
}

}  // namespace platform::ui
