#pragma once
// The application base: registers itself as the current application and
// runs the start-up and exit steps that a derived application overrides,
// within a QApplication of its own when none exists yet.
#include <QApplication>

namespace platform::ui {

class CWinApp {
public:
    CWinApp();
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    // InitInstance, then ExitInstance, within a QApplication that is
    // created for them and destroyed before Run returns when none exists;
    // returns ExitInstance's result (the process's status).
    int Run(int argc, char** argv);

    virtual int InitInstance();
    virtual int ExitInstance();

private:
    int RunInstance();
};

// The current application object (the last one constructed and still alive).
CWinApp* AfxGetApp();

// Points Qt's own per-user settings (such as the file dialog's history and
// view) nowhere for this process, so that they are neither read from nor
// written to the user's configuration.
void KeepNoQtUserSettings();

// Applies the program's dark style sheet (a resource path such as
// ":/style/dark.qss"); false when it cannot be read.
bool ApplyStyleSheet(const QString& resourcePath);

}  // namespace platform::ui
