#pragma once
// Runs a word/document.xml through the engine as the workers do, in either
// mode: Standard (scan, prune, extract, page) or Advanced (scan, prune,
// rebuild into a template package), and gives what came out.
#include <string>

#include "engine/document/PartDecoding.h"
#include "support/TreeFixture.h"

namespace recoverytest {

enum class Mode { Standard, Advanced };

struct Outcome {
    bool tooLarge = false;  // the engine's memory budget ran out
    bool written = false;   // the page, or the rebuilt document part
    std::string output;     // the page, or the rebuilt word/document.xml
    std::size_t peakHeap = 0;  // heap held at most during the run, above what was held before
};

// The template's document: its root declares w, r and v.
std::string TemplateDocument();

// Recovers the part; extraParts are written beside it into the damaged
// package folder, templateParts into the template's. decoding is what the
// workers tell the engine of how the extraction decoded the part.
Outcome Recover(const std::string& documentXml, Mode mode, const testsupport::FileTree& extraParts = {},
                const testsupport::FileTree& templateParts = {}, std::string* templateFolderOut = nullptr,
                PartDecoding decoding = PartDecoding::InStep);

// How many times text occurs in output.
std::size_t Occurrences(const std::string& output, const std::string& text);

}  // namespace recoverytest
