#include "platform/ui/WinApp.h"

#include <QFile>
#include <QFont>
#include <QSettings>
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
    if (QCoreApplication::instance()) return RunInstance();
    // The QApplication lives only within this call: it is gone before main
    // returns and the static objects (this application among them) are
    // destroyed, so nothing of Qt outlives its own clean-up.
    QApplication application(argc, argv);
    return RunInstance();
}

int CWinApp::RunInstance() {
    UiBridge::Instance();  // created on the UI thread before any worker runs
    InitInstance();
    return ExitInstance();
}

int CWinApp::InitInstance() { return 0; }
int CWinApp::ExitInstance() { return 0; }

CWinApp* AfxGetApp() { return g_currentApp.load(); }

void KeepNoQtUserSettings() {
    // A folder path that can never be a folder: every settings file below it
    // fails to open, so nothing is read and nothing is written (Qt reports
    // the failure only to the settings object, which nobody asks).
    const QString nowhere = QStringLiteral("/dev/null");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, nowhere);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, nowhere);
}

bool ApplyStyleSheet(const QString& resourcePath) {
    QFile file(resourcePath);
    if (!file.open(QIODevice::ReadOnly)) return false;
    qApp->setStyleSheet(QString::fromUtf8(file.readAll()));
    // The dialog font's size: the page templates' dialog units are laid out
    // for an 8-point face (11 pixels). Its family is named by the sheet, so
    // that one face serves the whole program; a control's own size and
    // weight (such as the About box's lines) still apply.
    QFont font = QApplication::font();
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    QApplication::setFont(font);
    return true;
}

}  // namespace platform::ui
