// The save page's "Save recovered images" box, in the program's style,
// shows a check mark when ticked: inside the ticked indicator stand dark
// pixels of the mark as well as the light amber fill (a plain amber square
// has no dark pixel).
#include <QApplication>
#include <QCheckBox>
#include <QStyle>
#include <QStyleOptionButton>

#include "app/pages/CKestrinFilePreviewDlg.h"
#include "app/pages/CKestrinSaveFilesDlg.h"
#include "PageFixture.h"
#include "platform/ui/WinApp.h"

namespace {

class CheckBoxTick : public testsupport::PageFixture {
protected:
    void SetUp() override {
        PageFixture::SetUp();
        savedFont = QApplication::font();
        ASSERT_TRUE(platform::ui::ApplyStyleSheet(QStringLiteral(":/style/dark.qss")));
    }
    void TearDown() override {
        qApp->setStyleSheet(QString());
        QApplication::setFont(savedFont);
        PageFixture::TearDown();
    }
    QFont savedFont;
};

struct Shades {
    int dark = 0;   // the mark
    int light = 0;  // the fill
};

// The dark and the light pixels inside the indicator's border.
Shades ShadesInIndicator(QCheckBox* box) {
    QStyleOptionButton option;
    option.initFrom(box);
    const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    const QImage image = box->grab(indicator).toImage();
    Shades shades;
    for (int y = 2; y < image.height() - 2; ++y)
        for (int x = 2; x < image.width() - 2; ++x) {
            const int gray = qGray(image.pixel(x, y));
            if (gray < 70) ++shades.dark;
            if (gray > 100) ++shades.light;
        }
    return shades;
}

}  // namespace

TEST_F(CheckBoxTick, TickedBoxShowsACheckMark) {
    CKestrinFilePreviewDlg preview(nullptr);
    CKestrinSaveFilesDlg save(&preview);
    save.Create();
    QCheckBox* box = save.CheckBox(CKestrinSaveFilesDlg::IDC_SAVE_IMAGES);
    ASSERT_NE(box, nullptr);
    save.show();
    ASSERT_TRUE(box->isChecked()) << "the page starts with the box ticked";
    for (bool enabled : {true, false}) {  // disabled while a save runs
        box->setEnabled(enabled);
        const Shades shades = ShadesInIndicator(box);
        EXPECT_GE(shades.dark, 8) << "no check mark in the ticked box, enabled " << enabled;
        EXPECT_GE(shades.light, 20) << "no fill around the mark, enabled " << enabled;
    }
}
