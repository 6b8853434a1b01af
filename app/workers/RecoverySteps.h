#pragma once
// The recovery steps that the previews and the saves share, each written
// once: the work folders of one input, the engine's Standard and Advanced
// steps with the test of what they found, and the writing of an output that
// is removed when it could not be written whole. Where a caller shows its
// step texts around them, and how it reports what they found, stays with
// the caller; the texts that differ between callers are parameters.
#include <functional>
#include <string>

#include "app/workers/DeleteEngine.h"
#include "platform/core/Messages.h"

class CDocxParser;
class CVeskaroApp;

// The folders of one input inside the work folder, and the template package.
struct InputFolders {
    std::string name;             // the input's file name
    std::string package;          // the damaged package extracted, ending in "/"
    std::string templ;            // the template package extracted, ending in "/"
    std::string templatePackage;  // the template package written ("" when that failed)
};

// Makes the package folder (named like the input) and the template folder,
// then writes the template package; the extraction into them is the
// caller's next step.
InputFolders MakeInputFolders(CVeskaroApp& theApp, const std::string& workFolder, const std::string& inputPath);

// The engine for one input: a leftover engine in slot (the page's) is
// deleted first; the new one is stored there and reports its progress to
// notify.
CDocxParser& NewEngine(OwnedEngine& slot, platform::core::HWND notify);

// Shows a step text on the caller's status line.
using StepStatus = std::function<void(const char* text)>;

// What the engine's steps found.
struct StepResult {
    bool tooLarge = false;  // the document outgrew the engine's memory budget
    bool found = false;     // text, or a picture of the package
    bool Recovered() const { return !tooLarge && found; }
};

// Standard, with the document part open: the tag scan (afterScan, when
// given, shown right after it), then, only when the scan filled the tag
// list, the pruning and the run extraction under their step texts.
StepResult ExtractText(CDocxParser& engine, bool hasPictures, const StepStatus& status, const char* afterScan);

// Advanced, with the document part open: the tag scan (afterScan shown
// right after it), the pruning under its step text and then, only when the
// tags fit the memory budget and hold text or the package a picture, the
// rebuild of the template folder from them (beforeRebuild shown right
// before it). *rebuilt is the rebuild's result, 0 when it did not run.
// tooLarge also tells that the rebuild's own arrays outgrew the budget.
StepResult RebuildDocument(CDocxParser& engine, bool hasPictures, const InputFolders& folders,
                           const StepStatus& status, const char* afterScan, const char* beforeRebuild,
                           int* rebuilt);

// The rendering of the engine's runs written to path. 1 when written whole;
// else 0, and no page cut short is left behind.
int WriteRendering(const CDocxParser& engine, const std::string& path);
// The template folder packed into a new package at path. 1 when written
// whole; else 0, and no package cut short is left behind.
int WritePackage(const std::string& path, const std::string& templateFolder);
