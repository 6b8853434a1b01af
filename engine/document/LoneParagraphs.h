#pragma once
// Paragraph starts whose end tag was lost. Such a paragraph ends where the
// next tag of the token list begins (the next paragraph at its level, or a
// table), or, after the last token, where the body's closing section
// properties or the body itself end, so that one missing "</w:p>" costs no
// text.
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "engine/document/DocTag.h"

// For each token, whether it is a paragraph start without an end tag of its
// own. Paragraph starts and ends pair by nesting, as brackets pair (a text
// box's paragraphs inside their paragraph); a self-closing start needs no
// end and is never lone.
// The pass reads the part from its end back to its start; doneAbove, when
// given, is called now and then with an offset above which it reads no more
// (so that the caller can give those pages back).
std::vector<bool> LoneParagraphStarts(const std::vector<DocTag>& tags, std::string_view part,
                                      const std::function<void(std::int64_t)>& doneAbove = nullptr);

// The offset at which the lone paragraph whose start token is tags[t] ends.
std::int64_t LoneParagraphEnd(const std::vector<DocTag>& tags, std::size_t t, std::string_view part);
