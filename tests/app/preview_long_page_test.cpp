// A page longer than the browser pane's share in the real preview page: the
// window answers a Stop while the pane loads it, and the pane shows its
// beginning followed by the line that says it is shortened.
#include <QTimer>
#include <atomic>
#include <chrono>
#include <mutex>

#include "PreviewFixture.h"
#include "app/texts/AppTexts.h"
#include "platform/ui/PageShare.h"

using namespace platform;
using namespace testsupport;
using Page = CKestrinFilePreviewDlg;
using Clock = std::chrono::steady_clock;

namespace {

// Notes when the first box is shown and what the pane held then.
class TimingSeam : public ScriptedSeam {
public:
    explicit TimingSeam(std::function<std::string()> paneText) : m_paneText(std::move(paneText)) {}
    std::optional<ui::MessageBoxAnswer> OnMessageBox(const ui::MessageBoxRequest& request) override {
        if (!shown) {
            shownAt = Clock::now();
            paneAtBox = m_paneText();
            shown = true;
        }
        return ScriptedSeam::OnMessageBox(request);  // No: the preview goes on
    }
    bool shown = false;
    Clock::time_point shownAt;
    std::string paneAtBox;

private:
    std::function<std::string()> m_paneText;
};

// Paragraphs whose rendering is several times the pane's share (about 12 MB:
// laid out whole on the UI thread it would hold the window for seconds).
std::vector<std::string> LongDocument() {
    std::vector<std::string> paragraphs;
    for (int i = 0; i < 60000; ++i)
        paragraphs.push_back("Paragraph " + std::to_string(i) +
                             " of a long report, with enough ordinary words to fill a line or two of the page.");
    return paragraphs;
}

class PreviewLongPageTest : public PreviewFixture {
protected:
    void TearDown() override {
        ui::InstallDialogSeam(&seam);  // back from the test's own seam
        PreviewFixture::TearDown();
    }
};

}  // namespace

TEST_F(PreviewLongPageTest, StopIsAnsweredWhileThePaneLoadsAndThePaneEndsWithTheShortenedLine) {
    TimingSeam timing([this] { return PaneText(); });  // replaces the fixture's seam while it lives
    Open(Input("long.docx", PackageBytes(LongDocument())), RECOVERY_STANDARD);
    // The second page the pane loads is the rendering (the first is the
    // busy page). Its start is noted on the loading thread, and the Stop is
    // pressed from the window's event loop.
    std::atomic<int> loads{0};
    std::mutex lock;
    Clock::time_point loadStarted;
    QObject::connect(
        &preview->m_browser, &ui::SimpleBrowser::LoadStarted, preview,
        [&] {
            if (++loads != 2) return;
            {
                std::lock_guard<std::mutex> guard(lock);
                loadStarted = Clock::now();
            }
            QMetaObject::invokeMethod(preview, [&] { preview->Button(kPreviewStop)->click(); }, Qt::QueuedConnection);
        },
        Qt::DirectConnection);
    WaitForEnd();

    ASSERT_TRUE(timing.shown) << "the Stop's question was never shown";
    ASSERT_EQ(timing.boxes.size(), 1u);
    EXPECT_EQ(timing.boxes[0].text, app::kStopQuestion);
    const auto answeredIn = std::chrono::duration_cast<std::chrono::milliseconds>(timing.shownAt - loadStarted);
    EXPECT_LT(answeredIn.count(), 500) << "the window answered the Stop only after " << answeredIn.count() << " ms";
    EXPECT_FALSE(Contains(timing.paneAtBox, "Paragraph 0 ")) << "the question came only after the page was shown";

    EXPECT_EQ(Status(), app::kCompletedStatus);
    const std::string pane = PaneText();
    EXPECT_EQ(pane.rfind("Paragraph 0 of a long report", 0), 0u);
    EXPECT_FALSE(Contains(pane, "Paragraph 59999 "));
    const std::string notice = ui::page::kShortenedNotice;
    ASSERT_GE(pane.size(), notice.size());
    EXPECT_EQ(pane.substr(pane.size() - notice.size()), notice);
    // Cut at an element boundary: the line before the notice is a whole paragraph.
    const std::size_t lastLine = pane.rfind('\n', pane.size() - notice.size() - 2);
    ASSERT_NE(lastLine, std::string::npos);
    EXPECT_TRUE(Contains(pane.substr(lastLine), "a line or two of the page.\n")) << pane.substr(lastLine);
    EXPECT_FALSE(Exists(WorkFolder()));
}
