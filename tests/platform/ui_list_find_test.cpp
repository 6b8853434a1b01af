// Finding a list item by its text without regard to ASCII letter case.
#include <gtest/gtest.h>

#include "platform/ui/KitControls.h"

using namespace platform;

TEST(KitControls, FindItemNoCaseFoldsAsciiLettersOnly) {
    for (ui::ListCtrl::View view : {ui::ListCtrl::View::Report, ui::ListCtrl::View::Icon}) {
        ui::ListCtrl list(view, false);
        list.InsertColumn(0, "File Name", 700);
        EXPECT_EQ(list.FindItemNoCase("/a.docx"), -1) << "empty list";
        for (const char* text : {"/Dir/Report.docx", "/dir/x.docx", "/Dir/\xC3\xA9t\xC3\xA9.docx", "/dir/X.DOCX"})
            list.InsertItem(list.GetItemCount(), text, 0);
        struct Case {
            const char* text;
            int index;
        };
        const Case cases[] = {
            {"/dir/report.DOCX", 0},                 // letters in another case
            {"/DIR/X.docx", 1},                      // the first of two equal items
            {"/Dir/\xC3\xA9t\xC3\xA9.docx", 2},      // the same bytes
            {"/Dir/\xC3\x89T\xC3\x89.docx", -1},     // É is not é: only A-Z fold
            {"/Dir/Report.docx ", -1},               // one character longer
            {"/Dir/Report.doc", -1},
            {"", -1},
        };
        for (const Case& c : cases) EXPECT_EQ(list.FindItemNoCase(c.text), c.index) << c.text;
    }
}
