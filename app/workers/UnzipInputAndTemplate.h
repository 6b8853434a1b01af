#pragma once
// Extracts a damaged package and the template package for one preview or
// save, reporting progress to the calling page.
#include <string>

#include "engine/document/PartDecoding.h"
#include "platform/core/Messages.h"

// Empties and fills packageFolder from the damaged package, then
// templateFolder from the template package (both always run; both folders
// must exist). page receives the progress (0 for none). Returns 1 when both
// extractions reported 1, else 0; *tooLargeForDisk, when given, tells
// whether an extraction ended for want of free disk space, and
// *documentPart how the package's document part was decoded (see
// Zip::WroteWhole and Zip::WroteInStep; Shifted when unsure).
int UnzipInputAndTemplate(std::string inputPath, std::string templatePath, std::string packageFolder,
                          std::string templateFolder, platform::core::HWND page, bool* tooLargeForDisk = nullptr,
                          PartDecoding* documentPart = nullptr);
