#pragma once
// The package rebuild of Advanced mode: turns the extracted template package
// into a repaired package by giving its word/document.xml the paragraphs and
// tables that the document engine found in the damaged word/document.xml, and
// by moving the damaged package's own parts over the template's.
#include <string>

class CDocxParser;

// Rebuilds the template folder from the damaged package folder (both
// extracted packages) and the engine's token list, which it empties:
//  - first the damaged package's content types, package relationships,
//    document properties, settings, styles, document relationships, media,
//    font table, theme, numbering and web settings replace the template's
//    where the damaged package has them whole (an XML part non-empty and
//    well-formed, any other part non-empty; in a folder each file that is
//    not whole gives way to the template's copy); so do the parts that the
//    moved relationship files name (see MoveRelatedParts); content-type
//    overrides of parts the package lacks are dropped. Part names are
//    matched without regard to ASCII letter case (PartTree: each folder of
//    the two packages is listed once for the whole rebuild).
//  - then word/document.xml becomes the template document's text before its
//    first "<w:body>", "<w:body>", the paragraphs (each ending in " </w:p>")
//    and tables (a nested table whole) copied from the engine's part, and
//    "</w:body></w:document>". A piece that is not well-formed in the
//    template's document is replaced by its text (one plain paragraph per
//    paragraph), and references to relationships, notes or comments that
//    the package lacks are taken out. The document is checked whole as it
//    is written to a temporary file, which is renamed over the old one.
// After a Stop that comes while it runs, no more related parts are moved in
// and no more pieces are written: the package stays whole, with what was
// done before the Stop. (A Stop before it began has already cut the scan
// short; the rebuild then runs to its end on what the scan found.)
// Returns 0 when the template document cannot be read, holds no "<w:body>"
// or does not start a well-formed document (nothing changed then), or when
// the new document cannot be written or is not well-formed (the old one is
// kept; the parts have been moved). When the damaged package has no
// word/document.xml the template document stays as it is, the parts are
// moved and the result is 1.
int RebuildDocxFolder(CDocxParser& engine, const std::string& damagedFolder, const std::string& templateFolder);
