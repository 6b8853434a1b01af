#pragma once
// A lenient reader of start tags and their attributes in XML that may be
// damaged: names and values are taken as they are written, without checking
// them (XmlCheck decides whether XML is well-formed).
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace docxml {

struct TagAttribute {
    std::string_view name;   // as written, with its prefix
    std::string_view value;  // as written, between the quotes
    std::size_t from = 0;    // offset of the white space before it
    std::size_t to = 0;      // offset just past its closing quote
};

// The part of a qualified name before its colon; empty without one.
std::string_view PrefixOf(std::string_view qname);
// The part after its colon; the whole name without one.
std::string_view LocalOf(std::string_view qname);

struct StartTag {
    std::string_view name;  // as written, with its prefix
    std::vector<TagAttribute> attributes;
    std::size_t end = 0;  // offset just past its ">"
    bool empty = false;   // it ends with "/>"
};

// Reads the start tag whose "<" is at xml[at]: its name (up to white space,
// "/" or ">"), then attributes - each a name, "=" and a value in double or
// single quotes, white space allowed around the "=" - up to ">" or "/>".
// False when the end of xml cuts the tag, or something else stands where an
// attribute or the tag's end should; tag then holds the attributes read
// before that. Offsets are offsets into xml.
bool ReadStartTag(std::string_view xml, std::size_t at, StartTag& tag);

// One complete element of a given name: from its "<" to past its end tag
// (or its "/>"), with its attributes' values decoded (DecodeXmlText).
struct ElementSpan {
    std::size_t begin = 0, end = 0;
    std::vector<std::pair<std::string, std::string>> attributes;
    // The value of the attribute written with this name; empty when none.
    const std::string& Attribute(std::string_view name) const;
};

// Calls visit for each complete element of this name in xml, in order
// (their contents are not looked into); reading stops at the first one that
// is cut off or whose start tag ReadStartTag cannot read.
void ForEachElement(std::string_view xml, std::string_view elementName,
                    const std::function<void(const ElementSpan&)>& visit);
// The same elements in a list.
std::vector<ElementSpan> ParseElements(std::string_view xml, std::string_view elementName);

// An attribute value with the XML entity and character references decoded;
// an unknown reference is kept as written.
std::string DecodeXmlText(std::string_view value);
// The same, written over out.
void DecodeXmlText(std::string_view value, std::string& out);

}  // namespace docxml
