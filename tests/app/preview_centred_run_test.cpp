// A centred run in the Standard preview's pane: centred in its line, with
// its own size and highlight, like the paragraph after it keeps its own.
#include <QTextBlock>
#include <QTextDocument>

#include "PreviewFixture.h"

using namespace testsupport;

namespace {

class PreviewCentredRun : public PreviewFixture {};

TEST_F(PreviewCentredRun, PaneShowsACentredRunWithItsStyle) {
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
        "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>"
        "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:rPr><w:color w:val=\"FF0000\"/>"
        "<w:highlight w:val=\"yellow\"/><w:sz w:val=\"36\"/></w:rPr><w:t>Centred title</w:t></w:r></w:p>"
        "<w:p><w:r><w:rPr><w:sz w:val=\"24\"/></w:rPr><w:t>Body text</w:t></w:r></w:p>"
        "<w:sectPr/></w:body></w:document>";
    ZipBuilder zip;
    zip.Add("word/document.xml", xml);
    Run(Input("centred.docx", zip.Build()), RECOVERY_STANDARD);
    QTextBrowser* browser = preview->m_browser.Browser();
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return browser->toPlainText().contains(QStringLiteral("Body text")); }));

    struct Expected {
        const char* text;
        bool centred;
        double points;
        bool highlighted;
    };
    const Expected expected[] = {{"Centred title", true, 18, true}, {"Body text", false, 12, false}};
    for (const Expected& want : expected) {
        QTextBlock block = browser->document()->begin();
        while (block.isValid() && !block.text().startsWith(QString::fromUtf8(want.text))) block = block.next();
        ASSERT_TRUE(block.isValid()) << want.text;
        EXPECT_EQ((block.blockFormat().alignment() & Qt::AlignHorizontal_Mask) == Qt::AlignHCenter, want.centred)
            << want.text;
        const QTextCharFormat format = block.begin().fragment().charFormat();
        EXPECT_DOUBLE_EQ(format.fontPointSize(), want.points) << want.text;
        EXPECT_EQ(format.background().color() == QColor(Qt::yellow), want.highlighted) << want.text;
        // The centred run keeps its colour; the plain one keeps the page's.
        EXPECT_EQ(format.foreground().color() == QColor(255, 0, 0), want.centred) << want.text;
    }
}

}  // namespace
