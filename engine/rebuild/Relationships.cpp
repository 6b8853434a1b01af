/*
 * Turns each Relationship element that docxml::ForEachElement finds into a RelationshipElement.
 * The same object is handed to every visit, so a caller copies what it keeps. ParseRelationships
 * does this by pushing copies into a vector.
 */
#include "engine/rebuild/Relationships.h"

#include "engine/rebuild/StartTags.h"

void ForEachRelationship(std::string_view xml, const std::function<void(const RelationshipElement&)>& visit) {
    // One element is reused, so its strings are written over for each match instead of being made
    // anew.
    RelationshipElement element;
    docxml::ForEachElement(xml, "Relationship", [&](const docxml::ElementSpan& span) {
        element.begin = span.begin;
        element.end = span.end;
        element.target = span.Attribute("Target");
        // Only the exact value "External" counts; any other value, or no TargetMode at all, leaves
        // the target internal.
        element.external = span.Attribute("TargetMode") == "External";
        element.id = span.Attribute("Id");
        element.type = span.Attribute("Type");
        visit(element);
    });
}

std::vector<RelationshipElement> ParseRelationships(std::string_view xml) {
    std::vector<RelationshipElement> out;
    ForEachRelationship(xml, [&out](const RelationshipElement& element) { out.push_back(element); });
    return out;
}
