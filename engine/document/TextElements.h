#pragma once
// Text elements ("<w:t>" ... "</w:t>") as the run extraction reads them,
// lexically, and whether what it reads from one is plain text.
#include <cstdint>
#include <string_view>

// The text of a text element begins this many bytes after its "<": past
// "<w:t" and the ">" or space that follows.
inline constexpr std::int64_t kTextSkew = 5;
inline constexpr std::string_view kTextEndTag = "</w:t>";

// "<w:t" followed by ">" or a space.
bool IsTextStartAt(std::string_view data, std::int64_t pos);

// The text of a text element whose start tag's "<" is at textStart and
// whose "</w:t>" is at endTag: everything after the 5-byte window, up to a
// zero byte, less the xml:space attribute's 21 bytes when the text mentions
// one.
std::string_view ElementText(std::string_view data, std::int64_t textStart, std::int64_t endTag);

// Whether text, read by ElementText from the element at textStart, is the
// element's own text: it begins past the element's start tag (a start tag
// with attributes other than xml:space would leave bytes of itself in it)
// and holds no markup but whole CDATA sections (a "<" cannot stand in
// character data).
bool IsPlainText(std::string_view data, std::int64_t textStart, std::string_view text);

// Whether every text element that starts in data[from, to) gives plain text.
bool TextsArePlain(std::string_view data, std::int64_t from, std::int64_t to);
// Whether a text element with text starts in data[from, to).
bool HoldsTextElement(std::string_view data, std::int64_t from, std::int64_t to);
