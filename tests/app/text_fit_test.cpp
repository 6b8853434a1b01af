// Every text that a wizard page or the About box shows fits its control,
// measured in the program's own font and style sheet: push buttons with
// their image, radio buttons and check boxes with their indicator and
// spacing, statics (wrapped where they wrap), group titles, list headings.
#include <QCheckBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTreeView>
#include <functional>
#include <sstream>

#include "PageFixture.h"
#include "app/pages/CKestrinAboutDlg.h"
#include "app/pages/CKestrinAddMultipleFilesDlg.h"
#include "app/pages/CKestrinFilePreviewDlg.h"
#include "app/pages/CKestrinRecoveryModeDlg.h"
#include "app/pages/CKestrinSaveFilesDlg.h"
#include "app/pages/CVeskaroDlg.h"
#include "platform/ui/WinApp.h"

using namespace platform;

namespace {

// What a control needs to show its whole text and what it has, in pixels.
struct Fit {
    QString text;
    int need = 0;
    int room = 0;
    int needHeight = 0;
    int roomHeight = 0;
    bool Fits() const { return need <= room && needHeight <= roomHeight; }
};

// A rule drawn with underscores is meant to run past its control's edge.
bool IsDrawnRule(const QString& text) { return !text.isEmpty() && text.count(QLatin1Char('_')) == text.size(); }

// Returns nothing for a button without text, so it is never reported; otherwise the width the text
// and image need against the width of the style's contents area.
std::optional<Fit> PushButtonFit(QPushButton* button) {
    if (button->text().isEmpty()) return {};
    // The option carries the button's state, text, image, image size and flatness, so the style
    // works out the contents area from the same inputs it paints with.
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    if (button->isFlat()) option.features |= QStyleOptionButton::Flat;
    const QRect contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    const QFontMetrics metrics = button->fontMetrics();
    // The image stands left of the text with the style's fixed gap of 4.
    const int image = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
    // The need is the image, its gap and the text's advance: a 16-pixel icon beside text 60 pixels
    // wide needs 16 + 4 + 60 = 80 pixels.
    return Fit{button->text(), image + metrics.horizontalAdvance(button->text()), contents.width(),
               metrics.height(), contents.height()};
}

// Shared by radio buttons and check boxes; contentsElement names the style sub-element that gives
// the text area beside the indicator.
std::optional<Fit> IndicatorButtonFit(QAbstractButton* button, QStyle::SubElement contentsElement) {
    if (button->text().isEmpty()) return {};
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    // The room left of the text by the indicator and its spacing.
    const QRect contents = button->style()->subElementRect(contentsElement, &option, button);
    const QFontMetrics metrics = button->fontMetrics();
    return Fit{button->text(), metrics.horizontalAdvance(button->text()), contents.width(), metrics.height(),
               contents.height()};
}

std::optional<Fit> LabelFit(QLabel* label) {
    // Empty labels and underscore rules are left out, so they never show up in the report.
    if (label->text().isEmpty() || IsDrawnRule(label->text())) return {};
    // The label's inside, without its frame and contents margins.
    const QRect room = label->contentsRect();
    const QFontMetrics metrics = label->fontMetrics();
    // A label that does not wrap needs its whole text advance on one line and one line's height.
    if (!label->wordWrap())
        return Fit{label->text(), metrics.horizontalAdvance(label->text()), room.width(), metrics.height(),
                   room.height()};
    // The bounding box is taken at the room's width but 10000 pixels high, so the height never
    // clips the wrapping; the wrapped height is then held against the room's real height.
    const QRect wrapped =
        metrics.boundingRect(QRect(0, 0, room.width(), 10000), Qt::TextWordWrap | label->alignment(), label->text());
    return Fit{label->text(), wrapped.width(), room.width(), wrapped.height(), room.height()};
}

std::optional<Fit> GroupTitleFit(QGroupBox* group) {
    if (group->title().isEmpty()) return {};
    QStyleOptionGroupBox option;
    option.initFrom(group);
    option.text = group->title();
    option.textAlignment = group->alignment();
    // Both the frame and the label sub-controls are set, so the style places the label as it would
    // when drawing the box.
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    option.lineWidth = 1;
    const QRect label = group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
    const QFontMetrics metrics = group->fontMetrics();
    // The title must end inside the group: the label's left edge plus the title's advance. A label
    // at x 8 with a 120-pixel title needs 128 of the group's width. Heights are left at 0, so only
    // widths count.
    return Fit{group->title(), label.x() + metrics.horizontalAdvance(group->title()), group->width(), 0, 0};
}

// Every text shown by the widgets of one window, with where it stands.
std::vector<std::pair<std::string, Fit>> FitsOf(QWidget& window, const std::string& name) {
    // One entry for each measured text, named by window and control; texts that fit are kept too,
    // so the caller can count them.
    std::vector<std::pair<std::string, Fit>> fits;
    // findChildren searches recursively, so controls inside group boxes and other nested widgets
    // are measured as well.
    QList<QWidget*> widgets = window.findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
        // Polishing first applies the style sheet to the widget, so the font and padding measured
        // are the ones it shows.
        widget->ensurePolished();
        std::optional<Fit> fit;
        if (auto* button = qobject_cast<QPushButton*>(widget))
            fit = PushButtonFit(button);
        else if (auto* radio = qobject_cast<QRadioButton*>(widget))
            fit = IndicatorButtonFit(radio, QStyle::SE_RadioButtonContents);
        else if (auto* check = qobject_cast<QCheckBox*>(widget))
            fit = IndicatorButtonFit(check, QStyle::SE_CheckBoxContents);
        else if (auto* label = qobject_cast<QLabel*>(widget))
            fit = LabelFit(label);
        else if (auto* group = qobject_cast<QGroupBox*>(widget))
            fit = GroupTitleFit(group);
        // Each entry is named by the window and the control's controlId property, so a report line
        // points at its control.
        const std::string where = name + " control " + widget->property("controlId").toString().toStdString();
        if (fit) fits.emplace_back(where, *fit);
        // A tree view is none of the kinds above; each column heading is measured on its own, its
        // size hint against the section's current width.
        if (auto* tree = qobject_cast<QTreeView*>(widget)) {
            QHeaderView* header = tree->header();
            for (int i = 0; i < header->count(); ++i) {
                const QString heading = tree->model()->headerData(i, Qt::Horizontal).toString();
                // Blank headings show nothing that could be cut.
                if (heading.trimmed().isEmpty()) continue;
                fits.emplace_back(name + " list heading",
                                  Fit{heading, header->sectionSizeHint(i), header->sectionSize(i), 0, 0});
            }
        }
    }
    return fits;
}

class TextFitTest : public testsupport::PageFixture {
protected:
    // The font is saved before the dark style sheet is applied; a failed ApplyStyleSheet stops the
    // test before any window is made.
    void SetUp() override {
        PageFixture::SetUp();
        savedFont = QApplication::font();
        ASSERT_TRUE(ui::ApplyStyleSheet(QStringLiteral(":/style/dark.qss")));
    }
    void TearDown() override {
        // Clearing the style sheet and restoring the font keeps later tests in this process from
        // being measured in this test's look.
        qApp->setStyleSheet(QString());
        QApplication::setFont(savedFont);
        PageFixture::TearDown();
    }
    QFont savedFont;
};

}  // namespace

TEST_F(TextFitTest, EveryPageAndTheAboutBoxShowTheirTextsWhole) {
    // Each later page is created with an earlier page as its parent.
    CVeskaroDlg start;
    start.Create();
    CKestrinRecoveryModeDlg mode(&start);
    mode.Create();
    CKestrinAddMultipleFilesDlg fileList(&mode);
    fileList.Create();
    CKestrinFilePreviewDlg preview(&mode);
    preview.Create();
    CKestrinSaveFilesDlg save(&preview);
    save.Create();
    CKestrinAboutDlg about;
    about.Create();
    const std::pair<QWidget*, const char*> windows[] = {
        {&start, "start page"},   {&mode, "recovery-mode page"}, {&fileList, "file-list page"},
        {&preview, "preview page"}, {&save, "save page"},          {&about, "About box"},
    };

    // The measure is the program's own font, not a stand-in.
    ASSERT_EQ(QFontInfo(start.Button(2)->font()).family(), QStringLiteral("Liberation Sans"))
        << "the program's font (Debian fonts-liberation2, installed by tools/install-deps.sh) is missing";

    // Every cut text is gathered here, so one failure lists all of them.
    std::ostringstream cut;
    int measured = 0;
    for (const auto& [window, name] : windows) {
        // Shown so the layouts give the controls their real sizes before measuring, and hidden
        // again before the next window.
        window->show();
        for (const auto& [where, fit] : FitsOf(*window, name)) {
            ++measured;
            if (!fit.Fits())
                cut << where << " \"" << fit.text.toStdString() << "\": needs " << fit.need << "x" << fit.needHeight
                    << " px, has " << fit.room << "x" << fit.roomHeight << "\n";
        }
        window->hide();
    }
    // The floor on the count keeps the test from passing when the search finds few or no texts.
    EXPECT_GE(measured, 30) << "every page's texts were found";
    EXPECT_EQ(cut.str(), "") << "texts cut off";
}
