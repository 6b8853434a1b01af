/*
 * Empties both target folders, then runs one Zip over the damaged package and then the template,
 * with progress sent to page. It returns 1 only when both extractions returned 1.
 */
#include "app/workers/UnzipInputAndTemplate.h"

#include "engine/rebuild/PartNames.h"
#include "engine/salvage/Zip.h"
#include "platform/core/Paths.h"

int UnzipInputAndTemplate(std::string inputPath, std::string templatePath, std::string packageFolder,
                          std::string templateFolder, platform::core::HWND page, bool* tooLargeForDisk,
                          PartDecoding* documentPart) {
    // Nothing from an earlier file may be mixed into this one's folders.
    platform::core::RemoveContents(packageFolder);
    platform::core::RemoveContents(templateFolder);

    Zip extractor;
    extractor.m_hNotifyWnd = page;
    int packageResult = extractor.ExtractAll(inputPath, packageFolder);
    bool diskFull = extractor.TooLargeForDisk();
    // Asked before the next extraction, which forgets what this one wrote.
    if (documentPart) {
        // A package extraction that did not return 1 gives Shifted, whatever was recorded for the
        // part.
        const std::string part = DocumentPartPath(packageFolder);
        *documentPart = packageResult == 1 ? DecodingFrom(extractor.WroteWhole(part), extractor.WroteInStep(part))
                                           : PartDecoding::Shifted;
    }
    int templateResult = extractor.ExtractAll(templatePath, templateFolder);
    // Running out of disk space in either extraction sets the flag.
    diskFull = diskFull || extractor.TooLargeForDisk();
    if (tooLargeForDisk) *tooLargeForDisk = diskFull;
    return packageResult == 1 && templateResult == 1 ? 1 : 0;
}
