// Runs in the Standard preview's pane: a centred run is centred in its line,
// with its own size and highlight, like the paragraph after it keeps its own;
// the runs of one paragraph share one line, each with its own weight.
#include <QTextBlock>
#include <QTextDocument>

#include "PreviewFixture.h"

using namespace testsupport;

namespace {

class PreviewCentredRun : public PreviewFixture {
protected:
    // Runs the Standard preview of a package whose document holds body and
    // returns the pane once it shows lastText (null when it never does).
    QTextBrowser* PaneOf(const std::string& body, const QString& lastText) {
        ZipBuilder zip;
        zip.Add("word/document.xml",
                "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
                "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" +
                    body + "<w:sectPr/></w:body></w:document>");
        Run(Input("runs.docx", zip.Build()), RECOVERY_STANDARD);
        QTextBrowser* browser = preview->m_browser.Browser();
        if (!browser || !WaitUntil([&] { return browser->toPlainText().contains(lastText); })) return nullptr;
        return browser;
    }
};

TEST_F(PreviewCentredRun, PaneShowsACentredRunWithItsStyle) {
    QTextBrowser* browser =
        PaneOf("<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:rPr><w:color w:val=\"FF0000\"/>"
               "<w:highlight w:val=\"yellow\"/><w:sz w:val=\"36\"/></w:rPr><w:t>Centred title</w:t></w:r></w:p>"
               "<w:p><w:r><w:rPr><w:sz w:val=\"24\"/></w:rPr><w:t>Body text</w:t></w:r></w:p>",
               QStringLiteral("Body text"));
    ASSERT_NE(browser, nullptr);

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

// A paragraph of bold, plain and italic runs is one block of the pane whose
// pieces keep their own weight and slant; the plain paragraph after a bold
// paragraph mark is plain.
TEST_F(PreviewCentredRun, PaneShowsTheRunsOfAParagraphInOneBlock) {
    QTextBrowser* browser = PaneOf(
        "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">Bold </w:t></w:r>"
        "<w:r><w:t xml:space=\"preserve\">plain </w:t></w:r><w:r><w:rPr><w:i/></w:rPr><w:t>italic</w:t></w:r></w:p>"
        "<w:p><w:pPr><w:rPr><w:b/></w:rPr></w:pPr><w:r><w:t>After a bold mark</w:t></w:r></w:p>",
        QStringLiteral("After a bold mark"));
    ASSERT_NE(browser, nullptr);

    QTextBlock block = browser->document()->begin();
    while (block.isValid() && !block.text().startsWith(QStringLiteral("Bold"))) block = block.next();
    ASSERT_TRUE(block.isValid());
    EXPECT_EQ(block.text(), QStringLiteral("Bold plain italic"));
    struct Piece {
        QString text;
        bool bold;
        bool italic;
    };
    std::vector<Piece> pieces;
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it)
        pieces.push_back({it.fragment().text(), it.fragment().charFormat().fontWeight() >= QFont::Bold,
                          it.fragment().charFormat().fontItalic()});
    ASSERT_EQ(pieces.size(), 3u);
    const Piece expected[] = {{QStringLiteral("Bold "), true, false},
                              {QStringLiteral("plain "), false, false},
                              {QStringLiteral("italic"), false, true}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(pieces[i].text, expected[i].text);
        EXPECT_EQ(pieces[i].bold, expected[i].bold) << expected[i].text.toStdString();
        EXPECT_EQ(pieces[i].italic, expected[i].italic) << expected[i].text.toStdString();
    }

    block = block.next();
    while (block.isValid() && block.text().isEmpty()) block = block.next();
    ASSERT_TRUE(block.isValid());
    EXPECT_EQ(block.text(), QStringLiteral("After a bold mark"));
    EXPECT_LT(block.begin().fragment().charFormat().fontWeight(), QFont::Bold);
}

}  // namespace
