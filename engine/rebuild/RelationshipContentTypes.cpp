/*
 * Gives the content type that a relationship's Type attribute requires of the part it names. A
 * type that begins with the office relationships namespace is looked up in kOfficeTypes by the
 * name after that namespace. Any other type is compared whole with kOtherTypes. An unknown type
 * gives an empty view. The tables are constexpr arrays of string_view pairs, so the view that is
 * returned points into static storage and stays valid after the call.
 */
#include "engine/rebuild/RelationshipContentTypes.h"

namespace {

// The prefix keeps its final "/", so the name after it is exactly the last segment:
// ".../relationships/styles" leaves "styles".
constexpr std::string_view kOfficeRelationships = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

struct TypePair {
    std::string_view relationship;
    std::string_view contentType;
};

// Relationship types of kOfficeRelationships, less that namespace.
constexpr TypePair kOfficeTypes[] = {
    {"officeDocument", "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"},
    {"styles", "application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"},
    {"numbering", "application/vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml"},
    {"footnotes", "application/vnd.openxmlformats-officedocument.wordprocessingml.footnotes+xml"},
    {"endnotes", "application/vnd.openxmlformats-officedocument.wordprocessingml.endnotes+xml"},
    {"comments", "application/vnd.openxmlformats-officedocument.wordprocessingml.comments+xml"},
    {"settings", "application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml"},
    {"webSettings", "application/vnd.openxmlformats-officedocument.wordprocessingml.webSettings+xml"},
    {"fontTable", "application/vnd.openxmlformats-officedocument.wordprocessingml.fontTable+xml"},
    {"header", "application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml"},
    {"footer", "application/vnd.openxmlformats-officedocument.wordprocessingml.footer+xml"},
    {"glossaryDocument", "application/vnd.openxmlformats-officedocument.wordprocessingml.document.glossary+xml"},
    {"theme", "application/vnd.openxmlformats-officedocument.theme+xml"},
    {"extended-properties", "application/vnd.openxmlformats-officedocument.extended-properties+xml"},
    {"custom-properties", "application/vnd.openxmlformats-officedocument.custom-properties+xml"},
    {"customXmlProps", "application/vnd.openxmlformats-officedocument.customXmlProperties+xml"},
};

// Relationship types of other namespaces, in full.
constexpr TypePair kOtherTypes[] = {
    {"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties",
     "application/vnd.openxmlformats-package.core-properties+xml"},
    {"http://schemas.microsoft.com/office/2007/relationships/stylesWithEffects",
     "application/vnd.ms-word.stylesWithEffects+xml"},
    {"http://schemas.microsoft.com/office/2011/relationships/people",
     "application/vnd.openxmlformats-officedocument.wordprocessingml.people+xml"},
    {"http://schemas.microsoft.com/office/2011/relationships/commentsExtended",
     "application/vnd.openxmlformats-officedocument.wordprocessingml.commentsExtended+xml"},
};

}  // namespace

std::string_view RequiredContentType(std::string_view relationshipType) {
    // substr(0, n) of a shorter string is that whole string, which cannot equal the prefix, so a
    // short type cannot go out of range here.
    if (relationshipType.substr(0, kOfficeRelationships.size()) == kOfficeRelationships) {
        const std::string_view name = relationshipType.substr(kOfficeRelationships.size());
        for (const TypePair& pair : kOfficeTypes)
            if (pair.relationship == name) return pair.contentType;
        // A type inside the namespace that is missing from the table (an image, for example) ends
        // here without looking in kOtherTypes. None of kOtherTypes begins with this namespace, so
        // nothing is lost.
        return {};
    }
    // Matching is exact and case-sensitive, and the first pair that matches wins.
    for (const TypePair& pair : kOtherTypes)
        if (pair.relationship == relationshipType) return pair.contentType;
    return {};
}
