#pragma once
// The markup of a document that shows pictures through its relationships,
// as a word processor writes it, for the benchmarks' generated packages.
#include <string>

// The document part's start (declaration, root with the namespaces the
// pictures need, "<w:body>") and end (section properties and closing tags).
extern const char kPictureDocumentStart[];
extern const char kPictureDocumentEnd[];
// A relationship part's start (declaration and root) and end.
extern const char kRelationshipsStart[];
extern const char kRelationshipsEnd[];

// A paragraph of plain text.
std::string TextParagraph(const std::string& text);
// A paragraph showing picture i (its caption, then the picture) through the
// relationship relationshipId.
std::string PictureParagraph(int i, const std::string& relationshipId);
// A relationship id of the image type whose target is media/image<i>.png.
std::string ImageRelationship(const std::string& id, int picture);
