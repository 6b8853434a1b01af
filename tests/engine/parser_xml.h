#pragma once
// Small builders of word/document.xml text for the engine tests.
#include <string>

namespace parsertest {

// A part around body; its preamble holds a font attribute outside any
// paragraph, which no run may pick up.
inline std::string Doc(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
           "<w:document xmlns:w=\"x\"><w:fonts w:rFonts w:ascii=\"Preamble\"/><w:body>" +
           body + "<w:sectPr/></w:body></w:document>";
}

// A run with an optional properties block.
inline std::string R(const std::string& text, const std::string& rPr = "") {
    return "<w:r>" + (rPr.empty() ? "" : "<w:rPr>" + rPr + "</w:rPr>") + "<w:t>" + text + "</w:t></w:r>";
}

// A paragraph with optional paragraph properties.
inline std::string P(const std::string& runs, const std::string& pPr = "") {
    return "<w:p w:rsidR=\"00A1\" w:rsidRDefault=\"00A1\">" + (pPr.empty() ? "" : "<w:pPr>" + pPr + "</w:pPr>") +
           runs + "</w:p>";
}

inline std::string Cell(const std::string& content) { return "<w:tc><w:tcPr><w:tcW w:w=\"1\"/></w:tcPr>" + content + "</w:tc>"; }
inline std::string Row(const std::string& cells) { return "<w:tr w:rsidR=\"00B2\">" + cells + "</w:tr>"; }
inline std::string Table(const std::string& rows) {
    return "<w:tbl><w:tblPr><w:tblW w:w=\"0\"/></w:tblPr><w:tblGrid><w:gridCol/></w:tblGrid>" + rows + "</w:tbl>";
}

// A part around a body that real word processors would write, its root
// declaring the w, r and v prefixes, and its end from the body's section
// properties on.
inline const std::string kPartHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:v=\"urn:schemas-microsoft-com:vml\"><w:body>";
inline const std::string kPartTail = "<w:sectPr><w:pgSz w:w=\"11906\"/></w:sectPr></w:body></w:document>";

// A run without its end tag.
inline std::string OpenRun(const std::string& text) { return "<w:r><w:rPr><w:b/></w:rPr><w:t>" + text + "</w:t>"; }
// A paragraph without its end tag.
inline std::string OpenP(const std::string& runs) { return "<w:p w:rsidR=\"00A1\">" + runs; }
// A paragraph holding a text box whose one paragraph holds text.
inline std::string TextBoxP(const std::string& text) {
    return "<w:p><w:r><w:pict><v:shape><v:textbox><w:txbxContent>" + P(R(text)) +
           "</w:txbxContent></v:textbox></v:shape></w:pict></w:r></w:p>";
}

}  // namespace parsertest
