// Real documents written by other programs (tests/fixtures, see its README),
// cut to their first half: the Standard preview still shows their text.
#include "PreviewFixture.h"
#include "support/TestData.h"

using namespace platform;
using namespace testsupport;
using Page = CKestrinFilePreviewDlg;

namespace {

class PreviewDocumentsTest : public PreviewFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(PreviewDocumentsTest, TruncatedDocumentShowsItsText) {
    std::string bytes;
    ASSERT_TRUE(core::ReadWholeFile(FixturePath(GetParam()), bytes)) << FixturePath(GetParam());
    // The first half keeps the document part; the pictures, styles and the
    // central directory are cut off or lost.
    Run(Input("cut.docx", Truncated(bytes, bytes.size() / 2)), RECOVERY_STANDARD);
    EXPECT_EQ(Status(), app::kCompletedStatus);
    const std::string text = PaneText();
    for (const char* part :
         {"Harbour survey notes for the northern pier.", "The tide gauge was read every hour from dawn until dusk.",
          "Three pilings show cracks below the waterline and need repair.",
          "The next inspection is planned for the first week of spring.", "Piling", "Condition", "P-12", "cracked",
          "P-17", "sound", "Report closed by the harbour office."})
        EXPECT_TRUE(Contains(text, part)) << part << "\n--- pane:\n" << text;
    EXPECT_FALSE(Exists(WorkFolder()));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, PreviewDocumentsTest, ::testing::Values("libreoffice.docx", "python-docx.docx"),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                             return std::string(param.param[0] == 'l' ? "LibreOffice" : "PythonDocx");
                         });

}  // namespace
