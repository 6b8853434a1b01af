#pragma once
// Content that a part gives twice. "mc:AlternateContent" holds one object
// as a Choice (a text box drawn as a drawing, say) and as a Fallback (the
// same box as a picture) for readers that lack the Choice; a text box's
// paragraphs stand in both. Their text counts once: a Fallback's text is
// left out when its Choice gave text, and stands when damage cost the
// Choice its text (or the Choice itself), so that nothing is lost.
//
// A pass over a paragraph's tags hands the alternate-content tags over in
// order (Tag) and asks where each text stands (Here, Stands) and tells
// which gave text (GaveText). A text box's paragraphs are parsed on their
// own, after the paragraph that holds them: that paragraph's pass notes
// each of them that lies inside an alternative (NoteParagraph), and the
// token walk asks where each later token stands (PlaceOf).
#include <cstdint>
#include <string_view>
#include <vector>

class AlternateContent {
public:
    // Where a text or a tag stands: inside which Choice or Fallback of
    // which alternate content, nested as the part nests them.
    using Place = std::uint32_t;
    static constexpr Place kOutside = ~Place(0);

    // Forgets everything.
    void Clear();
    // The walk has passed every noted paragraph (or none was noted): what
    // was learnt is not asked about again.
    bool Passed() const { return m_next == m_noted.size() && m_holding.empty(); }
    bool HasNoted() const { return !m_noted.empty(); }

    // A pass over a paragraph whose every tag stands at base begins.
    void BeginPass(Place base);
    // Applies the tag at pos when it is one of alternate content's start or
    // end tags ("<mc:AlternateContent", "<mc:Choice", "<mc:Fallback" and
    // their end tags); false for every other tag.
    bool Tag(std::string_view data, std::int64_t pos);
    // Where the pass stands now.
    Place Here() const { return m_open.empty() ? m_base : m_open.back(); }
    // Whether a text at place counts: not inside a Fallback whose Choice
    // gave text.
    bool Stands(Place place) const;
    // A text at place was kept: every Choice around it gave text.
    void GaveText(Place place);

    // The pass found a paragraph or table nested in its own (a text box's),
    // which the walk parses later, whose start tag is at from, standing at
    // the current place.
    void NoteParagraph(std::int64_t from);
    // The last noted one's end tag ends just before to.
    void EndParagraph(std::int64_t to);
    // Hands the paragraphs that this pass noted to the walk; one whose end
    // tag the pass did not find ends at passEnd.
    void EndPass(std::int64_t passEnd);
    // Where the token whose tag begins at pos stands, for tokens asked
    // about in increasing order: the place of the innermost noted paragraph
    // that holds it, kOutside when none does.
    Place PlaceOf(std::int64_t pos);

private:
    struct Frame {
        Place parent;
        std::uint32_t block;  // its alternate content
        bool fallback;        // a Fallback, else a Choice
    };
    struct Noted {
        std::int64_t from;
        std::int64_t to;
        Place place;
    };
    Place Push(bool fallback);
    void PopFrames(std::uint32_t block);

    std::vector<Frame> m_frames;
    std::vector<bool> m_choiceGaveText;  // per alternate content
    // The pass: where it began, the open alternate contents (their block
    // numbers) and the open Choice and Fallback frames, innermost last.
    Place m_base = kOutside;
    std::vector<std::uint32_t> m_blocks;
    std::vector<Place> m_open;
    // The noted paragraphs in order of their start tags; the walk's next
    // one and the ones that hold its position, innermost last.
    std::vector<Noted> m_noted;
    std::vector<Noted> m_passNoted;
    std::size_t m_next = 0;
    std::vector<std::size_t> m_holding;
};
