#pragma once
// Reads the Relationship elements of a relationship part (a ".rels" file).
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// One Relationship element of a relationship file.
struct RelationshipElement {
    std::size_t begin = 0;  // offset of its "<"
    std::size_t end = 0;    // offset just past its end
    std::string target;     // the Target attribute, entities decoded
    bool external = false;  // TargetMode="External"
    std::string id;         // the Id attribute, entities decoded
    std::string type;       // the Type attribute, entities decoded
};

// Calls visit for each complete Relationship element of a relationship
// file, in order, without holding them all.
void ForEachRelationship(std::string_view xml, const std::function<void(const RelationshipElement&)>& visit);
// The complete Relationship elements of a relationship file, in order.
std::vector<RelationshipElement> ParseRelationships(std::string_view xml);
