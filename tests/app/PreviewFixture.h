#pragma once
// Shared set-up of the preview page tests: the start and recovery-mode pages
// the preview page hangs under, packages built in code, and readers of what
// the page shows.
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QTextBrowser>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "PageFixture.h"
#include "app/pages/CKestrinFilePreviewDlg.h"
#include "app/pages/CKestrinRecoveryModeDlg.h"
#include "app/pages/CKestrinSaveFilesDlg.h"
#include "app/pages/CVeskaroDlg.h"
#include "app/texts/WorkerTexts.h"
#include "platform/ui/KitControls.h"
#include "support/ZipBuilder.h"

namespace testsupport {

constexpr int kPreviewNext = 1008, kPreviewBack = 1010, kPreviewHome = 1031, kPreviewStop = 1033,
              kPreviewCloseIcon = 1007;

// word/document.xml with one paragraph per text.
inline std::string DocumentXml(const std::vector<std::string>& paragraphs) {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
        "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>";
    for (const std::string& text : paragraphs)
        xml += "<w:p><w:r><w:rPr><w:sz w:val=\"24\"/></w:rPr><w:t>" + text + "</w:t></w:r></w:p>";
    return xml + "<w:sectPr/></w:body></w:document>";
}

// A small picture of one colour in the given format ("PNG", "JPG", "BMP", "GIF").
inline std::string PictureBytes(const QColor& colour, const char* format = "PNG", int width = 24,
                                int height = 16) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes.toStdString();
}

// A package with a document part holding paragraphs, then the pictures given
// as (name, bytes) pairs.
inline std::string PackageBytes(const std::vector<std::string>& paragraphs,
                                const std::vector<std::pair<std::string, std::string>>& parts = {}) {
    ZipBuilder zip;
    zip.Add("[Content_Types].xml",
            "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/"
            "content-types\"/>");
    zip.Add("word/document.xml", DocumentXml(paragraphs));
    for (const auto& [name, bytes] : parts) zip.Add(name, bytes, ZipMethod::Stored);
    return zip.Build();
}

class PreviewFixture : public PageFixture {
protected:
    void TearDown() override {
        if (preview) {
            preview->WaitForWorkers();
            delete preview->m_pSaveFilesDlg;
        }
        if (mode) mode->m_pFilePreviewDlg = nullptr;
        delete preview;
        delete mode;
        PageFixture::TearDown();
    }

    // Writes the damaged input as `name` in the test's folder.
    std::string Input(const std::string& name, const std::string& bytes) {
        std::string path = dir / name;
        EXPECT_TRUE(platform::core::WriteWholeFile(path, bytes));
        return path;
    }

    // Opens a new preview page for file as the recovery-mode page's Next
    // does; its worker starts at once but makes no step until the event loop
    // runs.
    CKestrinFilePreviewDlg* Open(const std::string& file, int recoveryMode) {
        app->m_nFileMode = FILE_MODE_SINGLE;
        app->m_nRecoveryMode = recoveryMode;
        app->m_strSelectedFile = file;
        start.Create();
        start.ShowWindow(platform::ui::SW_HIDE);  // as after the start page's Next
        if (!mode) {
            mode = new CKestrinRecoveryModeDlg(&start);
            mode->Create();
        }
        if (preview) {  // a fresh page, as a second Next of the mode page makes
            preview->WaitForWorkers();
            delete preview;
        }
        preview = new CKestrinFilePreviewDlg(mode);
        mode->m_pFilePreviewDlg = preview;
        preview->Create();
        preview->ShowWindow(platform::ui::SW_SHOW);
        return preview;
    }
    // Runs the event loop until the worker has ended; the page takes
    // commands meanwhile (a page's own wait would refuse them).
    void WaitForEnd() { preview->Worker().WaitForEnd(); }
    CKestrinFilePreviewDlg* Run(const std::string& file, int recoveryMode) {
        Open(file, recoveryMode);
        WaitForEnd();
        return preview;
    }

    // Runs fn on the UI thread each time an item is inserted into list id
    // (while the worker waits for that insertion), with the item's index.
    void OnItemInserted(int id, std::function<void(int)> fn) {
        QAbstractItemModel* model = preview->List(id)->ItemView()->model();
        QObject::connect(model, &QAbstractItemModel::rowsInserted, model,
                         [fn](const QModelIndex&, int first, int) { fn(first); });
    }

    std::string Status() const { return preview->Static(CKestrinFilePreviewDlg::IDC_STATUS)->text().toStdString(); }
    bool Shown(int id) const { return !preview->GetDlgItem(id)->isHidden(); }
    platform::ui::ProgressCtrl* Bar() const { return preview->Progress(CKestrinFilePreviewDlg::IDC_PROGRESS); }
    std::vector<std::string> Items(int id) const {
        std::vector<std::string> items;
        platform::ui::ListCtrl* list = preview->List(id);
        for (int i = 0; i < list->GetItemCount(); ++i) items.push_back(list->GetItemText(i));
        return items;
    }
    std::vector<std::string> Thumbnails() const { return Items(CKestrinFilePreviewDlg::IDC_THUMBNAILS); }
    std::vector<std::string> Log() const { return Items(CKestrinFilePreviewDlg::IDC_LOG); }
    std::string PaneText() const {
        QTextBrowser* browser = preview->m_browser.Browser();
        return browser ? browser->toPlainText().toStdString() : std::string();
    }
    static std::vector<std::string> Labels(int count) {
        std::vector<std::string> labels;
        for (int i = 1; i <= count; ++i) labels.push_back("Image" + std::to_string(i));
        return labels;
    }
    static bool Contains(const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos;
    }

    CVeskaroDlg start;
    CKestrinRecoveryModeDlg* mode = nullptr;
    CKestrinFilePreviewDlg* preview = nullptr;
};

}  // namespace testsupport
