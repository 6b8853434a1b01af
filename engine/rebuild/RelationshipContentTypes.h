#pragma once
// The content type that a part must have for the relationship that names it
// (a strict reader refuses a footnotes part typed only as application/xml).
#include <string_view>

// The content type that a relationship of this type requires of its target,
// or "" when the type asks for none in particular (a picture, a hyperlink)
// or is not known.
std::string_view RequiredContentType(std::string_view relationshipType);
