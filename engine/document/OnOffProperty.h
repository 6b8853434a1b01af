#pragma once
// Run properties that are on or off, such as bold ("<w:b/>") and italic
// ("<w:i/>"), however a producer writes them: "<w:b/>", "<w:b />",
// "<w:b w:val="true"/>" and "<w:b></w:b>" all make a run bold.
#include <cstddef>
#include <string_view>

// Whether the byte after an element's name in a start tag ends the name
// (">", "/" or white space), so "<w:b" is not taken for "<w:bCs".
bool EndsElementName(char c);

// Whether the on/off element whose name ends at nameEnd in block is on:
// it has no w:val attribute, or its w:val is "1", "true" or "on". "0",
// "false", "off", any other value and a start tag that cannot be read are
// off.
bool OnOffPropertyIsOn(std::string_view block, std::size_t nameEnd);
