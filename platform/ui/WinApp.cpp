#include "platform/ui/WinApp.h"

#include <QFile>
#include <atomic>

#include "platform/ui/UiBridge.h"

namespace platform::ui {
namespace {
std::atomic<CWinApp*> g_currentApp{nullptr};
}

CWinApp::CWinApp() { g_currentApp.store(this); }

CWinApp::~CWinApp() {
    CWinApp* self = this;
    g_currentApp.compare_exchange_strong(self, nullptr);
}

int CWinApp::Run(int argc, char** argv) {
    if (!QCoreApplication::instance()) {
        static int storedArgc;  // QApplication keeps references to these
        storedArgc = argc;
        m_ownedApplication = std::make_unique<QApplication>(storedArgc, argv);
    }
    UiBridge::Instance();  // created on the UI thread before any worker runs
    InitInstance();
    return ExitInstance();
}

int CWinApp::InitInstance() { return 0; }
int CWinApp::ExitInstance() { return 0; }

CWinApp* AfxGetApp() { return g_currentApp.load(); }

bool ApplyStyleSheet(const QString& resourcePath) {
    QFile file(resourcePath);
    if (!file.open(QIODevice::ReadOnly)) return false;
    qApp->setStyleSheet(QString::fromUtf8(file.readAll()));
    return true;
}

}  // namespace platform::ui
