#pragma once
// The application base: owns the QApplication when the program runs,
// registers itself as the current application, and runs the start-up and
// exit steps that a derived application overrides.
#include <QApplication>
#include <memory>

namespace platform::ui {

class CWinApp {
public:
    CWinApp();
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    // Creates the QApplication when none exists, then InitInstance, then
    // ExitInstance; returns ExitInstance's result (the process's status).
    int Run(int argc, char** argv);

    virtual int InitInstance();
    virtual int ExitInstance();

private:
    std::unique_ptr<QApplication> m_ownedApplication;
};

// The current application object (the last one constructed and still alive).
CWinApp* AfxGetApp();

// Applies the program's dark style sheet (a resource path such as
// ":/style/dark.qss"); false when it cannot be read.
bool ApplyStyleSheet(const QString& resourcePath);

}  // namespace platform::ui
