#pragma once
// Paragraphs that hold other paragraphs: a text box's paragraphs stand
// inside the paragraph that anchors the box (and, in a damaged part, a
// paragraph that lost its end tag pairs with a later end and so holds the
// paragraphs in between).
#include <cstdint>
#include <vector>

class CDocxParser;

struct HostParagraph {
    std::uint32_t start;  // index of its start token
    std::uint32_t end;    // index of its own end token
};

// From the paragraph start engine.m_arrTags[first], which has an end of its
// own, up to that end: every paragraph start (itself included) whose own
// end token is not the token right after it, with that end, in token order.
// Starts and ends pair by nesting, as brackets pair (LoneParagraphStarts);
// a self-closing start has no end. The lists count against the engine's
// budget; hosts is given back with ReleaseCounted. False when they do not
// fit.
bool FindHostParagraphs(CDocxParser& engine, std::size_t first, std::vector<HostParagraph>& hosts);
