#include "platform/ui/KitDialog.h"

#include <QEventLoop>
#include <algorithm>
#include <vector>

#include "platform/ui/UiBridge.h"

namespace platform::ui {
namespace {
// Every modal run in progress, outermost first (UI thread only).
std::vector<QEventLoop*> g_modalLoops;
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
    return OnWindowMessage(msg, wParam, lParam);
}

core::LRESULT KitDialog::OnWindowMessage(core::UINT, core::WPARAM, core::LPARAM) { return 0; }

}  // namespace platform::ui
