#pragma once
// Shared set-up of the save page tests: the page fixture with a fixed stamp
// clock (5 March 2021, 16:07:09), a destination folder "out", inputs built
// in code under "in", and helpers to run a save to its end.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <memory>
#include <string>
#include <vector>

#include "PageFixture.h"
#include "app/pages/CKestrinSaveFilesDlg.h"
#include "app/workers/OutputFolderName.h"
#include "app/texts/SaveTexts.h"
#include "platform/ui/KitControls.h"
#include "support/ZipBuilder.h"

namespace savetest {

namespace core = platform::core;
using Page = CKestrinSaveFilesDlg;

inline constexpr char kSingleStamp[] = "(MAR-05-2021)(04-07-09-PM)";
inline constexpr char kMultipleStamp[] = "MAR-05-2021(04-07-09-PM)";

// A small package: one paragraph of text, and a picture when withImage.
inline std::string SimpleDocx(const std::string& text, bool withImage) {
    testsupport::ZipBuilder zip;
    zip.Add("[Content_Types].xml",
            "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/"
            "content-types\"/>");
    if (withImage) zip.Add("word/media/image1.png", "\x89PNG\r\n\x1a\n" + std::string(64, '\x05'));
    zip.Add("word/document.xml",
            "<?xml version=\"1.0\"?><w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/"
            "2006/main\"><w:body><w:p><w:r><w:t>" +
                text + "</w:t></w:r></w:p>" + std::string(1200, ' ') + "</w:body></w:document>");
    return zip.Build();
}

class SaveFixture : public testsupport::PageFixture {
protected:
    void SetUp() override {
        PageFixture::SetUp();
        app::SetStampClock([] {
            core::LocalTime time;
            time.year = 2021;
            time.month = 3;
            time.day = 5;
            time.hour = 16;
            time.minute = 7;
            time.second = 9;
            return time;
        });
        out = dir / "out";
        ASSERT_TRUE(core::MakeDirectory(out));
        ASSERT_TRUE(core::MakeDirectory(dir / "in"));
    }
    void TearDown() override {
        app::SetStampClock({});
        PageFixture::TearDown();
    }

    // The page opened for fileMode and recoveryMode (no owner page).
    template <class P = Page>
    std::unique_ptr<P> OpenPage(int fileMode, int recoveryMode) {
        app->m_nFileMode = fileMode;
        app->m_nRecoveryMode = recoveryMode;
        auto page = std::make_unique<P>(nullptr);
        page->Create();
        page->ShowWindow(platform::ui::SW_SHOW);
        return page;
    }
    // Writes an input below "in" (sub-folders made); returns its path.
    std::string WriteInput(const std::string& relative, const std::string& bytes) {
        const std::string path = dir / ("in/" + relative);
        EXPECT_TRUE(core::MakeDirectories(core::ParentOf(path)));
        EXPECT_TRUE(core::WriteWholeFile(path, bytes));
        return path;
    }
    // Types destination, presses Save and waits until the worker has ended
    // (its closing notice answered); false when it did not end in time.
    bool RunSave(Page& page, const std::string& destination) {
        page.Edit(Page::IDC_DESTINATION)->setText(QString::fromStdString(destination));
        page.Button(Page::IDC_SAVE)->click();
        return testsupport::WaitUntil([&] { return !page.Worker().IsAlive(); });
    }
    // The names in folder, in name order; a folder that is missing or cannot
    // be listed fails the test (so an empty answer means an empty folder).
    static std::vector<std::string> Names(const std::string& folder) {
        std::vector<core::DirEntry> entries;
        if (!core::ListDirectory(folder, entries)) ADD_FAILURE() << "cannot list the folder " << folder;
        std::vector<std::string> names;
        for (const auto& entry : entries) names.push_back(entry.name);
        return names;
    }
    static std::string Read(const std::string& path) {
        std::string data;
        core::ReadWholeFile(path, data);
        return data;
    }
    static std::string Status(Page& page) { return page.Static(Page::IDC_STATUS)->text().toStdString(); }

    // The page after a save has ended: Save back, Stop, bar and per-file
    // text hidden, edit and box enabled, status shown with text, not busy.
    void ExpectEndedState(Page& page, const std::string& status) {
        EXPECT_FALSE(page.Button(Page::IDC_SAVE)->isHidden());
        EXPECT_TRUE(page.GetDlgItem(Page::IDC_STOP)->isHidden());
        EXPECT_TRUE(page.GetDlgItem(Page::IDC_PROGRESS)->isHidden());
        EXPECT_TRUE(page.GetDlgItem(Page::IDC_FILE_TEXT)->isHidden());
        EXPECT_FALSE(page.GetDlgItem(Page::IDC_STATUS)->isHidden());
        EXPECT_TRUE(page.Edit(Page::IDC_DESTINATION)->isEnabled());
        EXPECT_TRUE(page.CheckBox(Page::IDC_SAVE_IMAGES)->isEnabled());
        EXPECT_EQ(Status(page), status);
        EXPECT_EQ(app->m_bProcessRunning.load(), 0);
    }

    std::string out;
};

}  // namespace savetest
