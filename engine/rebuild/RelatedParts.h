#pragma once
// Completes a rebuilt package after its parts were moved in: every part that
// a relationship file of the package names must be there.
#include <string>
#include <vector>

// Starting from the package relationships (_rels/.rels) of the rebuilt
// package folder, follows every internal relationship: a target that the
// rebuilt folder lacks is moved in from the damaged package folder (with the
// relationship file of that part, when the damaged package has one), and a
// relationship whose target is in neither folder is dropped from its file.
// Relationship files of the parts reached are followed the same way.
// Targets that would lie outside the package count as missing. Part names
// are matched without regard to ASCII letter case, and only a whole part
// (IsWholePart) is moved.
// reached, when given, receives every part that a followed relationship
// names and the rebuilt folder holds, with that relationship's type.
struct RelatedPart {
    std::string part;              // package path, no leading "/"
    std::string relationshipType;  // the Type attribute
};
void MoveRelatedParts(const std::string& damagedFolder, const std::string& rebuiltFolder,
                      std::vector<RelatedPart>* reached = nullptr);

// Drops from the content types ([Content_Types].xml) of the package folder
// every Override whose part the folder does not hold.
void DropMissingOverrides(const std::string& packageFolder);

// Adds to the content types of the package folder an Override for each of
// parts that the folder holds, whose relationship requires a content type
// (RequiredContentType) and that no Override names yet; the parts that the
// rebuild moved in would otherwise be typed only by their extension's
// Default (application/xml), which a strict reader refuses.
void AddRequiredOverrides(const std::string& packageFolder, const std::vector<RelatedPart>& parts);

// The package path (no leading "/") that target names from a part in
// baseFolder ("" for the package root, else without trailing "/"); "" when
// the target leaves the package or names no file.
std::string ResolvePartTarget(const std::string& baseFolder, const std::string& target);
