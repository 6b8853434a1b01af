/*
 * Lays out a damaged package and a template package in one folder kept for the whole program, then
 * runs the engine on the damaged word/document.xml in Standard or Advanced mode. It reports
 * whether the page or the rebuilt part was written, whether the memory budget ran out, the heap
 * peak, and the written text. Occurrences then counts a text in that output.
 */
#include "recovery_harness.h"

#include "engine/document/CDocxParser.h"
#include "engine/document/HtmlPreviewWriter.h"
#include "engine/rebuild/PackageRebuild.h"
#include "heap_meter.h"
#include "parser_test_util.h"
#include "platform/core/ByteFile.h"
#include "platform/core/Paths.h"
#include "support/TempDir.h"

namespace recoverytest {

std::string TemplateDocument() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
           "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
           "xmlns:v=\"urn:schemas-microsoft-com:vml\"><w:body><w:p/><w:sectPr/></w:body></w:document>";
}

Outcome Recover(const std::string& documentXml, Mode mode, const testsupport::FileTree& extraParts,
                const testsupport::FileTree& templateParts, std::string* templateFolderOut, PartDecoding decoding) {
    static testsupport::TempDir dir;  // one folder for the program, emptied per run
    const std::string damaged = dir / "damaged";
    const std::string templ = dir / "Sample docx";
    // Both package folders are removed first so that no file from an earlier call leaks into this
    // one.
    platform::core::RemoveTree(damaged);
    platform::core::RemoveTree(templ);
    testsupport::FileTree damagedTree = extraParts;
    // An extraParts entry named word/document.xml is overwritten by documentXml, while emplace
    // below lets templateParts supply its own template document.
    damagedTree["word/document.xml"] = documentXml;
    testsupport::FileTree templateTree = templateParts;
    templateTree.emplace("word/document.xml", TemplateDocument());
    Outcome outcome;
    if (!testsupport::WriteTree(damaged, damagedTree) || !testsupport::WriteTree(templ, templateTree)) return outcome;
    if (templateFolderOut) *templateFolderOut = templ;

    parsertest::RunningFlag running;
    // before is taken and the peak reset before the engine exists, so peakHeap counts only what
    // this run adds.
    const std::size_t before = heapmeter::HeldBytes();
    heapmeter::ResetPeak();
    {
        CDocxParser engine;
        if (engine.OpenDocumentXml(damaged + "/word/document.xml") != 1) return outcome;
        engine.SetPartDecoding(decoding);
        engine.ScanTags();
        engine.PruneTableTags();
        const std::string page = dir / "output.html";
        if (mode == Mode::Standard) {
            engine.ExtractRuns();
            if (!engine.MemoryBudgetExceeded()) outcome.written = WriteHtmlPreview(engine, page) == 1;
        } else if (!engine.MemoryBudgetExceeded()) {
            outcome.written = RebuildDocxFolder(engine, damaged, templ) == 1;
        }
        outcome.tooLarge = engine.MemoryBudgetExceeded();
        outcome.peakHeap = heapmeter::PeakBytes() - before;
        engine.ReleaseBuffers();
        engine.Close();
        if (outcome.written)
            platform::core::ReadWholeFile(mode == Mode::Standard ? page : templ + "/word/document.xml", outcome.output);
        // The page is deleted each time, but the template folder stays until the next call, so a
        // caller given templateFolderOut can inspect it.
        platform::core::RemoveFile(page);
    }
    return outcome;
}

std::size_t Occurrences(const std::string& output, const std::string& text) {
    std::size_t count = 0;
    // The search resumes after each match, so matches never overlap: aa occurs once in aaa.
    for (std::size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + text.size())) ++count;
    return count;
}

}  // namespace recoverytest
