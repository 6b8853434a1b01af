#pragma once
// Shared set-up of the page tests: an application object, a scripted
// dialog seam, a private temporary folder that holds the work folder, and
// helpers to drive real menus and modal runs from the event loop.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <memory>

#include "app/application/CVeskaroApp.h"
#include "platform/core/ByteFile.h"
#include "platform/core/Paths.h"
#include "support/QtWait.h"
#include "support/ScriptedSeam.h"
#include "support/TempDir.h"

namespace testsupport {

class PageFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The work folder goes below a folder of this test only.
        ::setenv("TMPDIR", dir.path().c_str(), 1);
        ::setenv("XDG_CACHE_HOME", dir.path().c_str(), 1);
        app = std::make_unique<CVeskaroApp>();
    }
    void TearDown() override {
        app.reset();
        ::unsetenv("TMPDIR");
        ::unsetenv("XDG_CACHE_HOME");
    }

    // The work folder's path (without a trailing "/").
    std::string WorkFolder() const { return dir / "docx-recovery/sRecDocxTmp"; }
    // Plants a file in the work folder; returns its path.
    std::string PlantInWorkFolder() {
        std::string marker = app->GetTempWorkFolder() + "marker.txt";
        EXPECT_TRUE(platform::core::WriteWholeFile(marker, "x"));
        return marker;
    }
    static bool Exists(const std::string& path) {
        return platform::core::PathExists(path);
    }

    TempDir dir;
    ScriptedSeam seam;
    std::unique_ptr<CVeskaroApp> app;
};

// While the next menu pops up, chooses the item with command id `command`
// (0 dismisses the menu). Call before the press that opens the menu.
inline void AnswerNextMenu(int command) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, command] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible()) return;
        poll->stop();
        poll->deleteLater();
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions())
            if (action->data().toInt() == command) chosen = action;
        if (chosen) {
            menu->setActiveAction(chosen);
            QTest::keyClick(menu, Qt::Key_Return);
        } else {
            QTest::keyClick(menu, Qt::Key_Escape);
        }
    });
    poll->start(10);
}

// Runs `script` from the event loop and then whenever `until` is false keeps
// the loop running; a safety timer ends a run that hangs.
template <class Dialog>
bool RunModalWith(Dialog& dialog, const std::function<void()>& script, int timeoutMs = 10000) {
    bool timedOut = false;
    QTimer::singleShot(0, script);
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        timedOut = true;
        dialog.EndModalRun(-1);
    });
    guard.start(timeoutMs);
    dialog.DoModal();
    return !timedOut;
}

}  // namespace testsupport
