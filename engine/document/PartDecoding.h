#pragma once
// What the extraction of a package can tell about how it decoded the
// document part: it decides which debris the part may hold.
#include <cstdint>

enum class PartDecoding : std::uint8_t {
    // Decoded to its end, with the CRC-32 that the package records for it:
    // it holds exactly the bytes it was packed with, so no debris.
    Whole,
    // Decoded in one pass to the length its records give, but not known
    // whole: a changed byte decoded into wrong bytes where it stands, and
    // what follows was decoded from the right place. Debris stays where the
    // damage is.
    InStep,
    // Cut short, restarted after an error, or of a length other than the
    // recorded one. Once a deflate stream loses its step, every later copy
    // it makes from its window comes from the wrong place, so everything it
    // decodes after that point is debris, however well-formed it looks.
    Shifted,
};

// The decoding of a part that its extraction wrote whole (decoded to its
// end with its recorded CRC-32) or in step (see Zip::WroteInStep).
inline PartDecoding DecodingFrom(bool whole, bool inStep) {
    return whole ? PartDecoding::Whole : inStep ? PartDecoding::InStep : PartDecoding::Shifted;
}
