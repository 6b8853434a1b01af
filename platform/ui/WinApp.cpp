#include "platform/ui/WinApp.h"

#include <QFile>
#include <QFont>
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
    // The dialog font: the page templates' dialog units are laid out for a
    // face of about 6 by 13 pixels. Set here rather than in the sheet, so a
    // control's own font (such as the About box's lines) still applies.
    QFont font;
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                      QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    QApplication::setFont(font);
    return true;
}

}  // namespace platform::ui
