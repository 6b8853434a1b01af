#pragma once
// Completes a rebuilt package after its parts were moved in: every part that
// a relationship file of the package names must be there.
#include <string>
#include <vector>

class PartTree;
class StopSignal;

// Starting from the package relationships (_rels/.rels) of the rebuilt
// package folder, follows every internal relationship: a target that the
// rebuilt folder lacks is moved in from the damaged package folder (with the
// relationship file of that part, when the damaged package has one), and a
// relationship whose target is in neither folder is dropped from its file.
// Relationship files of the parts reached are followed the same way.
// Targets that would lie outside the package count as missing. Part names
// are matched without regard to ASCII letter case (see PartTree), and only
// a whole part (IsWholePart) is moved. After a Stop (stop, when given)
// nothing more is moved: the walk only drops the relationships whose targets
// the rebuilt folder lacks.
// reached, when given, receives every part that a followed relationship
// names and the rebuilt folder holds, with that relationship's type.
struct RelatedPart {
    std::string part;              // package path, no leading "/"
    std::string relationshipType;  // the Type attribute
};
void MoveRelatedParts(PartTree& damaged, PartTree& rebuilt, std::vector<RelatedPart>* reached = nullptr,
                      const StopSignal* stop = nullptr);

// Drops from the content types ([Content_Types].xml) of the package every
// Override whose part the package does not hold.
void DropMissingOverrides(PartTree& package);

// Adds to the content types of the package an Override for each of parts
// that the package holds, whose relationship requires a content type
// (RequiredContentType) and that no Override names yet; the parts that the
// rebuild moved in would otherwise be typed only by their extension's
// Default (application/xml), which a strict reader refuses.
void AddRequiredOverrides(PartTree& package, const std::vector<RelatedPart>& parts);

// The package path (no leading "/") that target names from a part in
// baseFolder ("" for the package root, else without trailing "/"); "" when
// the target leaves the package or names no file.
std::string ResolvePartTarget(const std::string& baseFolder, const std::string& target);
