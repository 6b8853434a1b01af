#include "engine/document/AlternateContent.h"

#include <algorithm>

#include "engine/document/XmlBytes.h"

using docxml::BytesAt;

namespace {

constexpr std::string_view kAlternateStart = "<mc:AlternateContent";
constexpr std::string_view kAlternateEnd = "</mc:AlternateContent>";
constexpr std::string_view kChoiceStart = "<mc:Choice";
constexpr std::string_view kChoiceEnd = "</mc:Choice>";
constexpr std::string_view kFallbackStart = "<mc:Fallback";
constexpr std::string_view kFallbackEnd = "</mc:Fallback>";

}  // namespace

void AlternateContent::Clear() {
    m_frames.clear();
    m_choiceGaveText.clear();
    m_base = kOutside;
    m_blocks.clear();
    m_open.clear();
    m_noted.clear();
    m_passNoted.clear();
    m_next = 0;
    m_holding.clear();
}

void AlternateContent::BeginPass(Place base) {
    m_base = base;
    m_blocks.clear();
    m_open.clear();
    m_passNoted.clear();
}

AlternateContent::Place AlternateContent::Push(bool fallback) {
    // A Choice or Fallback outside any alternate content (its start tag
    // was lost) is one of its own.
    if (m_blocks.empty()) {
        m_blocks.push_back(static_cast<std::uint32_t>(m_choiceGaveText.size()));
        m_choiceGaveText.push_back(false);
    }
    const Place place = static_cast<Place>(m_frames.size());
    m_frames.push_back(Frame{Here(), m_blocks.back(), fallback});
    m_open.push_back(place);
    return place;
}

void AlternateContent::PopFrames(std::uint32_t block) {
    while (!m_open.empty() && m_frames[m_open.back()].block == block) m_open.pop_back();
}

bool AlternateContent::Tag(std::string_view data, std::int64_t pos) {
    if (docxml::ByteAt(data, pos + 1) == '/') {
        if (BytesAt(data, pos, kChoiceEnd) || BytesAt(data, pos, kFallbackEnd)) {
            const bool fallback = docxml::ByteAt(data, pos + 5) == 'F';
            if (!m_open.empty() && m_frames[m_open.back()].fallback == fallback) m_open.pop_back();
            return true;
        }
        if (BytesAt(data, pos, kAlternateEnd)) {
            if (!m_blocks.empty()) {
                PopFrames(m_blocks.back());
                m_blocks.pop_back();
            }
            return true;
        }
        return false;
    }
    if (docxml::StartTagAt(data, pos, kAlternateStart, true)) {
        m_blocks.push_back(static_cast<std::uint32_t>(m_choiceGaveText.size()));
        m_choiceGaveText.push_back(false);
        // What stands before the first Choice or Fallback is a Choice whose
        // start tag was lost (nothing else may stand there).
        Push(false);
        return true;
    }
    const bool choice = docxml::StartTagAt(data, pos, kChoiceStart, true);
    if (!choice && !docxml::StartTagAt(data, pos, kFallbackStart, true)) return false;
    // A Choice or Fallback that lost its end tag ends where the next of
    // its alternate content begins.
    if (!m_blocks.empty()) PopFrames(m_blocks.back());
    Push(!choice);
    return true;
}

bool AlternateContent::Stands(Place place) const {
    for (; place != kOutside; place = m_frames[place].parent)
        if (m_frames[place].fallback && m_choiceGaveText[m_frames[place].block]) return false;
    return true;
}

void AlternateContent::GaveText(Place place) {
    for (; place != kOutside; place = m_frames[place].parent)
        if (!m_frames[place].fallback) m_choiceGaveText[m_frames[place].block] = true;
}

void AlternateContent::NoteParagraph(std::int64_t from) { m_passNoted.push_back(Noted{from, -1, Here()}); }

void AlternateContent::EndParagraph(std::int64_t to) {
    if (!m_passNoted.empty() && m_passNoted.back().to < 0) m_passNoted.back().to = to;
}

void AlternateContent::EndPass(std::int64_t passEnd) {
    for (Noted& n : m_passNoted)
        if (n.to < 0) n.to = passEnd;
    // The pass's paragraphs lie after every token the walk has passed and,
    // when the pass's own paragraph is a noted one, inside it: before the
    // next noted paragraph not yet reached.
    m_noted.insert(m_noted.begin() + static_cast<std::ptrdiff_t>(m_next), m_passNoted.begin(), m_passNoted.end());
    m_passNoted.clear();
}

AlternateContent::Place AlternateContent::PlaceOf(std::int64_t pos) {
    while (!m_holding.empty() && m_noted[m_holding.back()].to <= pos) m_holding.pop_back();
    for (; m_next < m_noted.size() && m_noted[m_next].from <= pos; ++m_next) {
        const Noted& n = m_noted[m_next];
        if (n.to <= pos) continue;
        while (!m_holding.empty() && m_noted[m_holding.back()].to <= n.from) m_holding.pop_back();
        m_holding.push_back(m_next);
    }
    return m_holding.empty() ? kOutside : m_noted[m_holding.back()].place;
}
