#pragma once
// Paragraph starts whose end tag was lost. Such a paragraph ends where the
// next tag of the token list begins (the next paragraph at its level, or a
// table), or, after the last token, where the body's closing section
// properties or the body itself end, so that one missing "</w:p>" costs no
// text.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/DocTag.h"

// For each token, whether it is a paragraph start without an end tag of its
// own. Paragraph starts and ends pair by nesting, as brackets pair (a text
// box's paragraphs inside their paragraph); a self-closing start needs no
// end and is never lone.
std::vector<bool> LoneParagraphStarts(const std::vector<DocTag>& tags, std::string_view part);

// The offset at which the lone paragraph whose start token is tags[t] ends.
std::int64_t LoneParagraphEnd(const std::vector<DocTag>& tags, std::size_t t, std::string_view part);
