/*
 * Holds fixed markup pieces and small builders that a caller concatenates into a document part and
 * its relationship part. The document start comes first, then text and picture paragraphs, then
 * the document end, with one image relationship per picture. Text is inserted as given, so callers
 * pass text without markup characters.
 */
#include "PictureMarkup.h"

const char kPictureDocumentStart[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
    "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><w:body>";
const char kPictureDocumentEnd[] = "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr></w:body></w:document>";
const char kRelationshipsStart[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
const char kRelationshipsEnd[] = "</Relationships>";

std::string TextParagraph(const std::string& text) {
    return "<w:p w:rsidR=\"00A1B2C3\"><w:r><w:t>" + text + "</w:t></w:r></w:p>";
}

// The number i appears in the caption, in both drawing ids and in the name image<i>.png. The
// picture itself is reached only through relationshipId, so a caller pairs this paragraph with an
// ImageRelationship of the same id.
std::string PictureParagraph(int i, const std::string& relationshipId) {
    const std::string n = std::to_string(i);
    return "<w:p w:rsidR=\"00A1B2C3\"><w:r><w:t xml:space=\"preserve\">Picture " + n +
           " </w:t></w:r><w:r><w:drawing><wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\">"
           "<wp:extent cx=\"952500\" cy=\"952500\"/><wp:docPr id=\"" + n + "\" name=\"Picture " + n +
           "\"/><a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
           "<pic:pic><pic:nvPicPr><pic:cNvPr id=\"" + n + "\" name=\"image" + n +
           ".png\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed=\"" + relationshipId +
           "\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/>"
           "<a:ext cx=\"952500\" cy=\"952500\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>"
           "</pic:spPr></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>";
}

// id and picture are independent: the benchmark pairs rId<i+10> with image<i>, so the id need not
// follow the number.
std::string ImageRelationship(const std::string& id, int picture) {
    return "<Relationship Id=\"" + id +
           "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
           "Target=\"media/image" + std::to_string(picture) + ".png\"/>";
}
