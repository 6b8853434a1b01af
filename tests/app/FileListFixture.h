#pragma once
// Shared set-up of the file-list tests: the page opened through the start
// and recovery-mode pages (several files), files to add, and helpers that
// press a button and wait for the page's worker to end. FileListSteps adds
// them to any page fixture (the save tests' one included).
#include <QLabel>
#include <QRadioButton>

#include "PageFixture.h"
#include "app/texts/AppTexts.h"
#include "app/pages/CKestrinAddMultipleFilesDlg.h"
#include "app/pages/CKestrinRecoveryModeDlg.h"
#include "app/pages/CVeskaroDlg.h"
#include "platform/core/ByteFile.h"
#include "platform/core/Paths.h"
#include "platform/ui/KitControls.h"
#include "platform/ui/MessageBox.h"

namespace testsupport {

template <class Base>
class FileListSteps : public Base {
protected:
    using Page = CKestrinAddMultipleFilesDlg;

    // The start page, Several files, Next, then Next on the recovery-mode page.
    Page* OpenPage() {
        start.Create();
        start.ShowWindow(platform::ui::SW_SHOW);
        start.Radio(1001)->click();
        start.Button(Page::IDC_NEXT)->click();
        mode = start.m_pRecoveryModeDlg;
        mode->Button(Page::IDC_NEXT)->click();
        return mode->m_pAddMultipleFilesDlg;
    }

    // A file below the test's folder "files" (folders made on the way).
    std::string MakeFile(const std::string& relative, const std::string& content = "PK") {
        std::string path = Files() + "/" + relative;
        EXPECT_TRUE(platform::core::MakeDirectories(platform::core::ParentOf(path)));
        EXPECT_TRUE(platform::core::WriteWholeFile(path, content));
        return path;
    }
    std::string Files() const { return this->dir / "files"; }

    static std::vector<std::string> Items(Page* page) {
        std::vector<std::string> items;
        platform::ui::ListCtrl* list = page->List(Page::IDC_LIST);
        for (int i = 0; i < list->GetItemCount(); ++i) items.push_back(list->GetItemText(i));
        return items;
    }
    // Presses command and waits until the worker it started has ended.
    static bool RunWorker(Page* page, int command) {
        page->Button(command)->click();
        return WaitUntil([page] { return !page->Worker().IsAlive(); });
    }
    // Adds paths through Add files (the dialog answered with them).
    bool AddThroughDialog(Page* page, const std::vector<std::string>& paths) {
        this->seam.fileAnswers.push_back(paths);
        return RunWorker(page, Page::IDC_ADD_FILES);
    }
    bool SearchThroughPicker(Page* page, const std::string& folder) {
        this->seam.fileAnswers.push_back({folder});
        return RunWorker(page, Page::IDC_SEARCH_FILES);
    }
    // The count label's text when caption and label are shown, "" when both
    // are hidden, "?" when they disagree.
    static std::string CountShown(Page* page) {
        bool caption = page->GetDlgItem(Page::IDC_COUNT_CAPTION)->isVisibleTo(page);
        QLabel* label = page->Static(Page::IDC_COUNT);
        if (caption != label->isVisibleTo(page)) return "?";
        if (!caption) return label->text().isEmpty() ? "" : "?";
        return label->text().toStdString();
    }
    static bool Shown(Page* page, int id) { return page->GetDlgItem(id)->isVisibleTo(page); }

    CVeskaroDlg start;
    CKestrinRecoveryModeDlg* mode = nullptr;
};

using FileListFixture = FileListSteps<PageFixture>;

}  // namespace testsupport
