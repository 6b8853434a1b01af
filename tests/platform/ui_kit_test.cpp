// The kit layer: template tables, dialog units, controls by id, the
// clamping progress bar, the list control, the image list's mask, the
// worker tracker and the dialogs reached from a worker through the seam.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QRadioButton>
#include <QScrollBar>
#include <QTreeWidget>
#include <atomic>
#include <set>
#include <thread>

#include "platform/ui/DialogTemplate.h"
#include "platform/ui/KitControls.h"
#include "platform/ui/KitServices.h"
#include "platform/ui/TemplateDialog.h"
#include "platform/ui/UiBridge.h"
#include "platform/ui/WorkerTracker.h"
#include "support/QtWait.h"
#include "support/ScriptedSeam.h"

using namespace platform;

TEST(DialogTemplate, ParsesControlsAndRejectsMalformedLines) {
    const std::string text =
        "# comment\n"
        "dialog\t500\t301\tWS_POPUP|WS_VISIBLE\n"
        "-1\tbitmap\t0\t0\t520\t49\tSS_BITMAP\t172\n"
        "1000\tradio\t43\t130\t67\t10\tBS_AUTORADIOBUTTON | WS_GROUP\tSelect single file\r\n"
        "1004\tedit\t52\t146\t388\t16\n";
    ui::DialogTemplate dialog;
    std::string error;
    ASSERT_TRUE(ui::ParseDialogTemplate(text, &dialog, &error)) << error;
    EXPECT_EQ(dialog.cx, 500);
    EXPECT_TRUE(dialog.HasStyle("WS_VISIBLE"));
    ASSERT_EQ(dialog.controls.size(), 3u);
    EXPECT_EQ(dialog.controls[0].id, -1);
    EXPECT_EQ(dialog.controls[0].text, "172");
    EXPECT_EQ(dialog.controls[1].kind, "radio");
    EXPECT_TRUE(dialog.controls[1].HasStyle("WS_GROUP"));
    EXPECT_EQ(dialog.controls[1].text, "Select single file");
    EXPECT_EQ(dialog.controls[2].cy, 16);

    for (const char* bad : {"1\tbutton\t0\t0\n", "dialog\t500\t301\nx\tbutton\t0\t0\t1\t1\n", "-1\tstatic\t0\t0\t1\t1\n"})
        EXPECT_FALSE(ui::ParseDialogTemplate(bad, &dialog, &error)) << bad;

    std::vector<ui::MenuPopup> menu;
    ASSERT_TRUE(ui::LoadMenuTemplate(173, &menu));
    ASSERT_EQ(menu.size(), 1u);
    EXPECT_EQ(menu[0].name, "Menu_Help");
    EXPECT_EQ(menu[0].items, (std::vector<std::pair<int, std::string>>{{32771, "Help"}, {32773, "About"}}));
}

TEST(DialogTemplate, DialogUnitsConvertAtOneAndAHalfByOneAndFiveEighths) {
    EXPECT_EQ(ui::DluRect(0, 0, 500, 301), QRect(0, 0, 750, 489));
    EXPECT_EQ(ui::DluRect(52, 146, 388, 16), QRect(78, 237, 582, 26));
    // Neighbours stay flush: the right edge of one is the left of the next.
    QRect left = ui::DluRect(377, 278, 55, 18), right = ui::DluRect(432, 278, 5, 18);
    EXPECT_EQ(left.x() + left.width(), right.x());
}

TEST(TemplateDialog, BuildsEveryControlOfAPageAtItsRectangle) {
    ui::TemplateDialog page(102, nullptr);
    ASSERT_TRUE(page.Create());
    EXPECT_EQ(page.size(), QSize(750, 489));
    ASSERT_NE(page.Edit(1004), nullptr);
    EXPECT_EQ(page.Edit(1004)->geometry(), ui::DluRect(52, 146, 388, 16));
    EXPECT_EQ(page.Button(2)->text(), QStringLiteral("Close"));
    EXPECT_EQ(page.Radio(1001)->text(), QStringLiteral("Select multiple files"));
    auto* banner = qobject_cast<QLabel*>(page.FirstOfKind("bitmap"));
    ASSERT_NE(banner, nullptr);
    EXPECT_FALSE(banner->pixmap().isNull());
    EXPECT_EQ(page.GetDlgItem(4242), nullptr);
    EXPECT_EQ(page.Edit(2), nullptr) << "a control of another kind";
    ui::TemplateDialog missing(4242, nullptr);
    EXPECT_FALSE(missing.Create());
}

TEST(KitControls, ProgressPositionIsClampedToItsRange) {
    ui::ProgressCtrl bar;
    bar.SetRange32(0, 10);
    for (auto [set, expected] : {std::pair{5, 5}, {25, 10}, {-3, 0}}) {
        bar.SetPos(set);
        EXPECT_EQ(bar.GetPos(), expected) << set;
    }
}

TEST(KitControls, ListKeepsOrderAndFindsSelections) {
    ui::ListCtrl list(ui::ListCtrl::View::Report, false);
    list.InsertColumn(0, "File Name", 700);
    for (const char* path : {"/a.docx", "/b.docx", "/c.docx"}) list.InsertItem(list.GetItemCount(), path, 0);
    list.SetItemSelected(0, true);
    list.SetItemSelected(2, true);
    EXPECT_EQ(list.GetNextSelectedItem(-1), 0);
    EXPECT_EQ(list.GetNextSelectedItem(0), 2);
    EXPECT_TRUE(list.DeleteItem(0));
    EXPECT_EQ(list.GetItemText(0), "/b.docx");
    EXPECT_EQ(list.GetNextSelectedItem(-1), 1);
    EXPECT_FALSE(list.DeleteItem(5));
    list.DeleteAllItems();
    EXPECT_EQ(list.GetItemCount(), 0);

    ui::ImageList images(4, 4);
    QPixmap picture(4, 4);
    picture.fill(Qt::white);
    images.Add(picture, Qt::white);
    EXPECT_TRUE(images.Image(0).toImage().pixelColor(1, 1).alpha() == 0) << "the mask colour is transparent";
}

// Grid lines as the list control draws them: under every row and right of
// every column, across the whole view (below the last item too); none
// without the style.
TEST(KitControls, ReportGridLinesRunBetweenRowsAndColumns) {
    for (bool grid : {false, true}) {
        ui::ListCtrl list(ui::ListCtrl::View::Report, false);
        list.InsertColumn(0, "A", 100);
        list.InsertColumn(1, "B", 80);
        list.SetGridLines(grid);
        for (int i = 0; i < 3; ++i) list.InsertItem(i, "a");
        list.resize(400, 300);
        list.show();
        QCoreApplication::processEvents();
        auto* view = qobject_cast<QTreeWidget*>(list.ItemView());
        ASSERT_NE(view, nullptr);
        const int h = view->visualItemRect(view->topLevelItem(0)).height();
        ASSERT_GT(h, 0);
        ASSERT_LT(6 * h, view->viewport()->height());
        const QImage image = view->viewport()->grab().toImage();
        const QPoint points[] = {
            {99, h / 2},      {179, h / 2},      {99, 5 * h + h / 2},  // column edges, beside and below items
            {50, h - 1},      {150, 2 * h - 1},  {300, 3 * h - 1},     // under the rows, past the last column
            {50, 5 * h - 1},                                           // below the last item
        };
        for (const QPoint& point : points)
            EXPECT_EQ(image.pixelColor(point) == QColor(0xd0, 0xd0, 0xd4), grid)
                << "grid " << grid << " at " << point.x() << "," << point.y();
        EXPECT_NE(image.pixelColor(50, h / 2), QColor(0xd0, 0xd0, 0xd4)) << "inside a cell";
    }
}

// A column that follows its text: the list's width while every line fits
// (also once a vertical scroll bar narrows the list), the longest line's
// width once one does not.
TEST(KitControls, FittedColumnIsTheListsWidthOrItsLongestLine) {
    ui::ListCtrl list(ui::ListCtrl::View::Report, false);
    list.InsertColumn(0, " ", 0);
    list.FitColumnToText(0);
    list.resize(300, 120);
    list.show();
    auto* view = qobject_cast<QTreeWidget*>(list.ItemView());
    ASSERT_NE(view, nullptr);
    for (int i = 0; i < 30; ++i) list.InsertItem(list.GetItemCount(), "Image" + std::to_string(i + 1) + " recovered...");
    ASSERT_TRUE(testsupport::WaitUntil([&] { return view->verticalScrollBar()->isVisible(); }));
    EXPECT_EQ(view->columnWidth(0), view->viewport()->width());
    EXPECT_FALSE(view->horizontalScrollBar()->isVisible());

    const std::string longLine(120, 'W');
    list.InsertItem(list.GetItemCount(), longLine);
    EXPECT_GE(view->columnWidth(0), view->fontMetrics().horizontalAdvance(QString::fromStdString(longLine)));
    EXPECT_TRUE(testsupport::WaitUntil([&] { return view->horizontalScrollBar()->isVisible(); }));
}

// A log filled one line at a time, with the events served between lines as
// a worker's calls are: every line is there at once, and once the lines
// stop the last one is in view and the list draws again.
TEST(KitControls, LogFilledLineByLineEndsWithItsLastLineInView) {
    ui::ListCtrl list(ui::ListCtrl::View::Report, false);
    list.InsertColumn(0, " ", 200);
    list.resize(300, 120);
    list.show();
    auto* view = qobject_cast<QTreeWidget*>(list.ItemView());
    ASSERT_NE(view, nullptr);
    constexpr int kLines = 400;
    for (int i = 0; i < kLines; ++i) {
        EXPECT_EQ(list.AppendFollowing("Image" + std::to_string(i + 1) + " recovered..."), i);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(list.GetItemCount(), kLines);
    EXPECT_EQ(list.GetItemText(kLines - 1), "Image400 recovered...");
    const auto lastInView = [&] {
        const QRect last = view->visualItemRect(view->topLevelItem(kLines - 1));
        return list.updatesEnabled() && last.isValid() && view->viewport()->rect().contains(last);
    };
    EXPECT_TRUE(testsupport::WaitUntil(lastInView));
}

// An icon grid filled one item at a time, with the events served between
// insertions as a worker's calls are: every item is there at once, and once
// the insertions stop the grid is laid out whole, each item in a cell of
// its own (the layout is only put off while items keep coming).
TEST(KitControls, IconGridFilledItemByItemEndsLaidOutWhole) {
    ui::ListCtrl list(ui::ListCtrl::View::Icon, false);
    list.resize(300, 200);
    list.show();
    auto* view = qobject_cast<QListView*>(list.ItemView());
    ASSERT_NE(view, nullptr);
    view->setGridSize(QSize(60, 40));
    view->setUniformItemSizes(true);
    constexpr int kItems = 400;
    for (int i = 0; i < kItems; ++i) {
        list.InsertItem(list.GetItemCount(), "Image" + std::to_string(i + 1));
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(list.GetItemCount(), kItems);
    const auto cellOf = [&](int row) { return view->visualRect(view->model()->index(row, 0)).topLeft(); };
    ASSERT_TRUE(testsupport::WaitUntil([&] { return cellOf(kItems - 1).y() > cellOf(0).y(); }));
    std::set<std::pair<int, int>> cells;
    for (int row = 0; row < kItems; ++row) cells.insert({cellOf(row).x(), cellOf(row).y()});
    EXPECT_EQ(cells.size(), std::size_t(kItems));
}

TEST(WorkerTracker, WaitServesTheWorkersCallsUntilItEnds) {
    ui::WorkerTracker tracker;
    tracker.WaitForEnd();  // none alive: returns at once
    std::atomic<int> calls{0};
    ASSERT_TRUE(tracker.Start([&] {
        for (int i = 0; i < 20; ++i) ui::UiBridge::Instance().RunOnUiThread([&] { ++calls; });
    }));
    tracker.WaitForEnd();
    EXPECT_FALSE(tracker.IsAlive());
    EXPECT_EQ(calls.load(), 20);
    EXPECT_TRUE(tracker.Start([] {})) << "a new worker once the last has ended";
}

TEST(KitServices, DialogsAndAddressesGoThroughTheSeamFromAnyThread) {
    testsupport::ScriptedSeam seam;
    seam.fileAnswers.push_back({"/x/one.docx", "/x/two.docx"});
    std::vector<std::string> chosen;
    bool opened = false;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        ui::FileDialogRequest request;
        request.multiple = true;
        request.filter = "Docx File(s) (*.Docx)|*.Docx||";
        chosen = ui::KitFileDialog(request);
        opened = ui::OpenAddress("https://www.example.com/");
        done = true;
    });
    EXPECT_TRUE(testsupport::WaitUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(chosen, (std::vector<std::string>{"/x/one.docx", "/x/two.docx"}));
    ASSERT_EQ(seam.fileDialogs.size(), 1u);
    EXPECT_TRUE(seam.fileDialogs[0].multiple);
    EXPECT_TRUE(opened);
    EXPECT_EQ(seam.openedAddresses, std::vector<std::string>{"https://www.example.com/"});
}

// A page's wait cursor is lifted while a file dialog is open (the user
// points and clicks there) and comes back, in its place, afterwards.
TEST(KitServices, FileDialogShowsAnOrdinaryPointerAndRestoresTheWaitCursor) {
    struct CursorSeam : testsupport::ScriptedSeam {
        std::optional<std::vector<std::string>> OnFileDialog(const ui::FileDialogRequest& request) override {
            overrideAtDialog = QApplication::overrideCursor() != nullptr;
            return ScriptedSeam::OnFileDialog(request);
        }
        bool overrideAtDialog = true;
    } seam;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    {
        ui::WaitCursor wait;
        ui::FileDialogRequest request;
        request.folder = true;
        ui::KitFileDialog(request);
        EXPECT_FALSE(seam.overrideAtDialog);
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
    QApplication::restoreOverrideCursor();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(KitControls, ButtonShowsItsHotImageWhilePointedAt) {
    ui::KitButton button(QStringLiteral("Next"));
    button.SetImage(159, 160, 0);
    const qint64 normal = button.icon().cacheKey();
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(&button, &enter);
    EXPECT_TRUE(button.IsHot());
    EXPECT_NE(button.icon().cacheKey(), normal);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    EXPECT_FALSE(button.IsHot());
    EXPECT_EQ(button.icon().cacheKey(), normal);
}
