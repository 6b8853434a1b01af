#pragma once
// The body pieces that the rebuild copies from the damaged document part,
// and the verdict on each: copied as it is, copied less the references to
// what the repaired package lacks, or replaced by its text.
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "engine/DocTag.h"
#include "engine/ReferencePruning.h"
#include "engine/XmlCheck.h"

struct BodyPiece {
    std::size_t start = 0;  // index of its start token
    std::size_t end = 0;    // index of its own end token
    enum Verdict : std::uint8_t { Copy, Prune, Replace } verdict = Copy;
};

// The pieces in token order: a ParaStart with its own ParaEnd (text box
// paragraphs inside it), a TableStart with its own TableEnd (nested tables
// inside it); the walk goes on after that end. A start without an end of
// its own gives nothing, and the tokens after it are taken as they come.
std::vector<BodyPiece> PlanBodyPieces(const std::vector<DocTag>& tags, std::string_view part);

// The bytes of a piece from its start tag through its own end tag ("</w:p>"
// or "</w:tbl>"); empty when they do not lie inside the part.
std::string_view PieceBytes(const BodyPiece& piece, const std::vector<DocTag>& tags, std::string_view part);
// The end tag that the rebuild writes for a piece instead of its own:
// " </w:p>" for a paragraph, "</w:tbl>" for a table.
std::string_view WrittenEndTag(const BodyPiece& piece, const std::vector<DocTag>& tags);
// The length of a piece's own end tag.
std::size_t OwnEndTagLength(const BodyPiece& piece, const std::vector<DocTag>& tags);

// Judges every piece in the form in which it would be copied (its bytes up
// to its own end tag, then WrittenEndTag): well-formed in a document whose
// root declares rootBindings, and naming nothing that targets lacks; and
// calls write for each piece, in order, as soon as its verdict is in. The
// pieces are judged on a few threads, ahead of the writing.
void JudgeAndWriteBodyPieces(std::vector<BodyPiece>& pieces, const std::vector<DocTag>& tags, std::string_view part,
                             const std::vector<xmlcheck::NamespaceBinding>& rootBindings,
                             const PackageTargets& targets, const std::function<void(const BodyPiece&)>& write);
