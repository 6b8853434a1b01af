#include "engine/rebuild/Relationships.h"

#include "engine/rebuild/StartTags.h"

std::vector<RelationshipElement> ParseRelationships(std::string_view xml) {
    std::vector<RelationshipElement> out;
    for (const docxml::ElementSpan& span : docxml::ParseElements(xml, "Relationship")) {
        RelationshipElement element;
        element.begin = span.begin;
        element.end = span.end;
        element.target = span.Attribute("Target");
        element.external = span.Attribute("TargetMode") == "External";
        element.id = span.Attribute("Id");
        element.type = span.Attribute("Type");
        out.push_back(std::move(element));
    }
    return out;
}
