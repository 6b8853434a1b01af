#pragma once
// The namespace prefixes that a run of a document part is checked with.
// Runs use prefixes that elements around them declare: the part's root
// element, most of all, and at times an element between the root and the
// run (a paragraph, table or hyperlink written with declarations of its
// own). Damage to those declarations is not damage to the runs, so the
// prefixes are read as far as the damage lets them be read.
#include <cstdint>
#include <string_view>
#include <vector>

namespace xmlcheck {

struct NamespaceBinding;

// The prefixes declared around the runs of part. When its root start tag
// is whole: what it declares. When damage spoiled it: the declarations that
// can still be read from it, and, for every other prefix that producers of
// WordprocessingML declare there, its standard namespace; never none.
// bodyFrom is set to where the content after the root start tag begins
// (0 when no root start tag was found).
std::vector<NamespaceBinding> RunOuterBindings(std::string_view part, std::int64_t& bodyFrom);

// The prefixes that the start tags still open at pos declare (the inner
// declaration of a prefix over the outer), read from at most the 64 KiB
// before pos and not before from; empty when none declares any.
std::vector<NamespaceBinding> EnclosingDeclarations(std::string_view part, std::int64_t from, std::int64_t pos);

// Where a part declares prefixes past its root ("xmlns:"), read forward as
// runs are asked about in part order, so that asking about every run of a
// part reads it about once.
class DeclarationSightings {
public:
    // Starts over for a part whose content after the root begins at from.
    void Reset(std::int64_t from) {
        m_from = m_searchedTo = from;
        m_last = -1;
    }
    // Whether part holds a declaration in the window that
    // EnclosingDeclarations reads before pos.
    bool NearBefore(std::string_view part, std::int64_t pos);

private:
    std::int64_t m_from = 0;
    std::int64_t m_searchedTo = 0;
    std::int64_t m_last = -1;  // the last declaration found before m_searchedTo
};

// outer with each of inner's prefixes added or, when outer has it already,
// bound to inner's namespace instead.
std::vector<NamespaceBinding> WithInner(std::vector<NamespaceBinding> outer,
                                        const std::vector<NamespaceBinding>& inner);

}  // namespace xmlcheck
