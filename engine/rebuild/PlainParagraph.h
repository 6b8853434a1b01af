#pragma once
// The stand-in for a body piece that is not well-formed: its text, kept as
// one plain paragraph.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/document/TextGaps.h"

// "<w:p><w:r><w:t xml:space="preserve">" + the texts one after another as
// character data + "</w:t></w:r></w:p>"; "" when the texts hold nothing.
// The texts are raw bytes of the damaged part: a well-formed reference
// stays as written, "<", ">" and any other "&" are escaped, and bytes that
// are not valid UTF-8 or not XML characters are dropped. A gap between two
// texts that give character data ends the text element and stands as the
// run's "<w:tab/>" or "<w:br/>" before the next one; a gap before the first
// of them or after the last gives nothing.
std::string PlainParagraph(const std::vector<ParagraphPiece>& texts);

// The same paragraph handed to sink a piece at a time, never more than
// about 1 MiB of it held, however long the texts are; nothing when the
// texts hold nothing. True when something was handed over.
bool WritePlainParagraph(const std::vector<ParagraphPiece>& texts,
                         const std::function<void(std::string_view)>& sink);

// Appends text to out as well-formed character data, as PlainParagraph
// takes each text.
void AppendCharacterData(std::string& out, std::string_view text);
