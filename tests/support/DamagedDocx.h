#pragma once
// A damaged .docx package as a current word processor writes it, for the
// Advanced recovery tests: w14 paragraph ids, a picture (word/media/
// image1.png), a text box shape with its fallback, a footnote reference, a
// nested table, a header, styles, a relationship to a part the package lost,
// an external hyperlink; document part last, no central directory.
//
// The body's whole paragraphs include "First &amp; bold", "<w:t>inner</w:t>",
// "<w:t>after inner</w:t>" and "<w:t>Last whole</w:t>"; the last paragraph
// ("Cut off in the mi...") is cut.
#include <string>
#include <vector>

namespace testsupport {

// cutInsideData: the whole document is stored in the package and the
// package is cut inside the document's data (nothing of it survives);
// otherwise the document part itself is cut inside its last paragraph.
std::string ModernDamagedDocx(bool cutInsideData);
// The parts a recovered package of it must hold (the template supplies the
// theme and settings).
std::vector<std::string> ModernDocxPartNames();

}  // namespace testsupport
