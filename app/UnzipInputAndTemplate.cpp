/*
 * Clears the package and template folders, then extracts the input file and the template into them
 * with one extractor that is given page. Both extractions always run, and the result is 1 only
 * when each of them returns 1, otherwise 0.
 */
#include "app/UnzipInputAndTemplate.h"

#include "engine/Zip.h"
#include "platform/core/Paths.h"

int UnzipInputAndTemplate(std::string inputPath, std::string templatePath, std::string packageFolder,
                          std::string templateFolder, platform::core::HWND page) {
    // Nothing from an earlier file may be mixed into this one's folders.
    platform::core::RemoveContents(packageFolder);
    platform::core::RemoveContents(templateFolder);

    Zip extractor;
    extractor.m_hNotifyWnd = page;
    int packageResult = extractor.ExtractAll(inputPath, packageFolder);
    int templateResult = extractor.ExtractAll(templatePath, templateFolder);
    return packageResult == 1 && templateResult == 1 ? 1 : 0;
}
