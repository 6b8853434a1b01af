// The About box: its texts, keys that do nothing, dragging by any point
// (caption bar and close box included), and closing by OK or the system.
#include <QLabel>
#include <QWindow>

#include "PageFixture.h"
#include "app/texts/AppTexts.h"
#include "app/pages/CKestrinAboutDlg.h"
#include "platform/ui/KitControls.h"
#include "platform/ui/MessageBox.h"

using namespace platform;
using testsupport::RunModalWith;

namespace {
class AboutBoxTest : public testsupport::PageFixture {};
}  // namespace

// Sets the running flag to 1 before Create so that the check after it shows that building the box
// leaves the flag untouched.
TEST_F(AboutBoxTest, ShowsItsTextsAndLeavesTheRunningFlag) {
    app->m_bProcessRunning = 1;
    CKestrinAboutDlg about;
    about.Create();
    EXPECT_EQ(app->m_bProcessRunning.load(), 1);
    EXPECT_EQ(about.Static(1028)->text().toStdString(), app::kAppCaption);
    EXPECT_EQ(about.Static(1026)->text().toStdString(), app::kRightsLine);
    EXPECT_EQ(about.Static(1028)->font().weight(), QFont::DemiBold);
    EXPECT_EQ(about.Button(1)->toolTip(), QStringLiteral("OK"));
    EXPECT_FALSE(about.Button(1)->icon().isNull());
    // Buttons 1081, 1003 and 1010 each carry an address with "example.com"; the next test clicks
    // the same three and expects no box and no close.
    for (int id : {1081, 1003, 1010}) EXPECT_NE(about.Button(id)->text().indexOf("example.com"), -1);
    EXPECT_GT(about.CaptionHeight(), 0);
}

TEST_F(AboutBoxTest, KeysAndAddressButtonsDoNothingOkCloses) {
    CKestrinAboutDlg about;
    bool stillOpen = false;
    // The script runs once DoModal's loop has started; ended is false only if the 10-second guard
    // had to end the run with -1.
    bool ended = RunModalWith(about, [&] {
        QList<QWidget*> targets = about.findChildren<QWidget*>();
        targets.push_back(&about);
        // Every child and the box itself gets Return, Enter and Escape; stillOpen is read before
        // OK, so it proves none of these keys closed the box.
        for (QWidget* target : targets)
            for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
                target->setFocus();
                QTest::keyClick(target, key);
            }
        for (int id : {1081, 1003, 1010}) about.Button(id)->click();
        stillOpen = about.isVisible();
        about.Button(1)->click();
    });
    EXPECT_TRUE(ended);
    EXPECT_TRUE(stillOpen);
    EXPECT_FALSE(about.isVisible());
    EXPECT_TRUE(seam.boxes.empty());
}

TEST_F(AboutBoxTest, EndsWithOkOrTheSystemCloseCommand) {
    {
        CKestrinAboutDlg about;
        // A zero-delay timer queues the click so it runs inside DoModal's loop; the system close
        // below must give IDCANCEL instead.
        QTimer::singleShot(0, [&] { about.Button(1)->click(); });
        EXPECT_EQ(about.DoModal(), ui::IDOK);
    }
    {
        CKestrinAboutDlg about;
        QTimer::singleShot(0, [&] { about.close(); });
        EXPECT_EQ(about.DoModal(), ui::IDCANCEL);
    }
}

TEST_F(AboutBoxTest, DragsByItsCaptionBarCloseBoxAndPicture) {
    CKestrinAboutDlg about;
    about.Create();
    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    const QPoint points[] = {
        {20, about.CaptionHeight() / 2},                 // caption bar
        {about.width() - 20, about.CaptionHeight() / 2},  // its close box
        {40, about.CaptionHeight() + 30},                 // the picture
    };
    for (QPoint from : points) {
        // Each drag starts from 200,200 and moves by (-30,15), so every point must leave the box
        // at 170,215.
        about.move(200, 200);
        // The short wait lets the move reach the window before the press.
        QTest::qWait(20);
        QTest::mousePress(about.windowHandle(), Qt::LeftButton, {}, from);
        QTest::mouseMove(about.windowHandle(), from + QPoint(-30, 15));
        QTest::mouseRelease(about.windowHandle(), Qt::LeftButton, {}, from);
        EXPECT_EQ(about.pos(), QPoint(170, 215)) << from.x() << "," << from.y();
        EXPECT_TRUE(about.isVisible());
    }
}
