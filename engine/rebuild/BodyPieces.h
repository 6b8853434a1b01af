#pragma once
// The body pieces that the rebuild copies from the damaged document part,
// and the verdict on each: copied as it is, copied less the references to
// what the repaired package lacks, or replaced by its text.
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "engine/document/DocTag.h"
#include "engine/document/XmlCheck.h"
#include "engine/rebuild/ReferencePruning.h"

class CDocxParser;
class MemoryAllowance;

struct BodyPiece {
    std::uint32_t start = 0;  // index of its start token
    std::uint32_t end = 0;    // index of its own end token (a lone paragraph: start)
    enum Verdict : std::uint8_t { Copy, Prune, Replace } verdict = Copy;
    // A paragraph whose end tag was lost: it ends where the next token's tag
    // begins (LoneParagraphEnd), and the rebuild closes it.
    bool lone = false;
};

// The pieces of the engine's token list in token order: a ParaStart with
// its own ParaEnd (text box paragraphs inside it), a TableStart with its own
// TableEnd (nested tables inside it); the walk goes on after that end. A
// paragraph start without an end of its own is a lone piece; a table start
// without one gives nothing, and the tokens after it are taken as they come.
// The arrays it builds count against the engine's memory budget; the
// pieces' own stay counted until the caller gives them back (PiecesBytes).
// Empty, with the budget marked exceeded, when they do not fit.
std::vector<BodyPiece> PlanBodyPieces(CDocxParser& engine);
// The bytes that PlanBodyPieces counted for pieces.
inline std::size_t PiecesBytes(const std::vector<BodyPiece>& pieces) { return pieces.capacity() * sizeof(BodyPiece); }

// The bytes of a piece from its start tag through its own end tag ("</w:p>"
// or "</w:tbl>", none for a lone piece); empty when they do not lie inside
// the part.
std::string_view PieceBytes(const BodyPiece& piece, const std::vector<DocTag>& tags, std::string_view part);
// The end tag that the rebuild writes for a piece instead of its own:
// " </w:p>" for a paragraph, "</w:tbl>" for a table.
std::string_view WrittenEndTag(const BodyPiece& piece, const std::vector<DocTag>& tags);
// The length of a piece's own end tag (0 for a lone piece).
std::size_t OwnEndTagLength(const BodyPiece& piece, const std::vector<DocTag>& tags);
// For a paragraph piece, the end offset that the run extraction takes for
// it: 12 bytes before where its "</w:p>" is, or would be.
std::int64_t ParagraphEndOffset(const BodyPiece& piece, const std::vector<DocTag>& tags, std::string_view part);

// Judges every piece in the form in which it would be copied (its bytes up
// to its own end tag, then WrittenEndTag): well-formed in a document whose
// root declares rootBindings, and naming nothing that targets lacks; and
// calls write for each piece, in order, as soon as its verdict is in, until
// write returns false (the pieces after it are neither judged nor written).
// The pieces are judged on a few threads, ahead of the writing; what the
// checks hold is taken from allowance, and a piece whose check cannot have
// the memory it needs is judged as one that is not well-formed. With
// checkTexts (a part not known whole), a well-formed piece whose texts hold
// markup is judged as debris too (replaced by its plain text).
void JudgeAndWriteBodyPieces(std::vector<BodyPiece>& pieces, const std::vector<DocTag>& tags, std::string_view part,
                             const std::vector<xmlcheck::NamespaceBinding>& rootBindings,
                             const PackageTargets& targets, MemoryAllowance& allowance, bool checkTexts,
                             const std::function<bool(const BodyPiece&)>& write);
