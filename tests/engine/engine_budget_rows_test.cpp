// One memory budget for the whole engine, shown on small generated parts
// under a lowered budget: a long run's text, an unterminated CDATA section
// and a flood of empty paragraphs, in the mode in which each once went past
// it. Each stays within the budget plus a small constant, or is reported too
// large. A long run's text is held by the Standard run list only; the
// Advanced rebuild copies it through without holding it.
#include <gtest/gtest.h>

#include "engine/document/CDocxParser.h"
#include "engine/document/XmlCheck.h"
#include "recovery_harness.h"

using namespace recoverytest;

namespace {

constexpr std::size_t kMiB = std::size_t(1) << 20;
// What the engine may hold besides its budget: the page writer's and the
// rebuild's output buffers, one checker's longest construct, the plain
// paragraph being made.
constexpr std::size_t kConstant = 8 * kMiB;

const std::string kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>";
const std::string kTail = "<w:sectPr/></w:body></w:document>";

std::string Repeated(const std::string& piece, std::size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
}

struct Row {
    const char* name;
    std::string document;
    std::size_t budget;
    bool tooLargeStandard;
    bool tooLargeAdvanced;
    bool marked;  // a recovered document shows the text's first and last words once
};

// A run whose text takes most of the budget, and then some.
const std::string kLongText = "FIRSTWORD" + std::string(kConstant + 12 * kMiB, 'x') + "LASTWORD";

std::vector<Row> Rows() {
    return {
        {"long run within the budget", kHead + "<w:p><w:r><w:t>" + kLongText + "</w:t></w:r></w:p>" + kTail,
         kLongText.size() + 2 * kMiB, false, false, true},
        {"long run beyond the budget", kHead + "<w:p><w:r><w:t>" + kLongText + "</w:t></w:r></w:p>" + kTail,
         kLongText.size() / 2, true, false, false},
        // Not well-formed: the run is debris and gives no text in either
        // mode; its check reads on to the run's end without holding it.
        {"run in an unterminated CDATA section",
         kHead + "<w:p><w:r><w:t><![CDATA[" + kLongText + "</w:t></w:r></w:p>" + kTail, kLongText.size() + 2 * kMiB,
         false, false, false},
        // Checking the run needs its open elements' names, more than the
        // budget (Standard); the rebuild copies the piece, whole, as it is.
        {"a run nested deep",
         kHead + "<w:p><w:r>" + Repeated("<w:x>", 100000) + Repeated("</w:x>", 100000) + "<w:t>deep</w:t></w:r></w:p>" +
             kTail,
         256 * 1024, true, false, false},
        // Their tokens fit the budget; the run records (Standard) and the
        // rebuild's pieces (Advanced) do not.
        {"many empty paragraphs", kHead + Repeated("<w:p></w:p>", 2000) + kTail, 64 * 1024, true, true, false},
    };
}

class BudgetOverride {
public:
    explicit BudgetOverride(std::size_t bytes) { CDocxParser::SetMemoryBudgetOverride(bytes); }
    ~BudgetOverride() { CDocxParser::SetMemoryBudgetOverride(0); }
};

}  // namespace

TEST(EngineBudget, EveryRowStaysWithinTheBudgetOrIsTooLargeInBothModes) {
    for (const Row& row : Rows()) {
        for (const Mode mode : {Mode::Standard, Mode::Advanced}) {
            SCOPED_TRACE(std::string(row.name) + (mode == Mode::Standard ? " (Standard)" : " (Advanced)"));
            const BudgetOverride budget(row.budget);
            const Outcome out = Recover(row.document, mode);
            const bool tooLarge = mode == Mode::Standard ? row.tooLargeStandard : row.tooLargeAdvanced;
            EXPECT_EQ(out.tooLarge, tooLarge);
            EXPECT_EQ(out.written, !tooLarge);
            EXPECT_LE(out.peakHeap, row.budget + kConstant);
            if (row.marked) {
                EXPECT_EQ(Occurrences(out.output, "FIRSTWORD"), 1u);
                EXPECT_EQ(Occurrences(out.output, "LASTWORD"), 1u);
            }
            if (out.written && mode == Mode::Advanced) {
                EXPECT_TRUE(xmlcheck::IsWellFormedDocument(out.output));
            }
        }
    }
}
