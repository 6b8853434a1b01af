#pragma once
// Takes out of a body piece what refers to something the repaired package
// does not hold, so that a word processor does not refuse the document.
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/document/XmlCheck.h"

// What the repaired package's document can refer to.
struct PackageTargets {
    std::set<std::string> relationshipIds;  // ids of the document's relationships
    bool footnotes = false;                 // a footnotes part is related
    bool endnotes = false;
    bool comments = false;
};

// Reads the targets from the document's relationship part (its text): an
// internal relationship counts when partExists says its target is there.
PackageTargets TargetsFromRelationships(std::string_view documentRels,
                                        const std::function<bool(const std::string& target)>& partExists);

// Whether any of the references (collected by the check of a piece) names
// something that targets lacks.
bool NeedsPruning(const std::vector<xmlcheck::Reference>& references, const PackageTargets& targets);

// The piece (well-formed, as the check found it) without what names a
// missing target: a footnote, endnote or comment reference element whose
// part is missing; an element whose r:id, r:embed or r:link names no
// relationship - or, inside a drawing, picture or embedded object, that
// whole drawing; a hyperlink loses only its tags and keeps its runs.
// outer: the prefixes that the document's root declares.
std::string PruneReferences(std::string_view piece, const PackageTargets& targets,
                            const std::vector<xmlcheck::NamespaceBinding>& outer);
