#pragma once
// The per-file saves that both save workers call. Each extracts the input
// and the template package into the work folder and writes its output into
// outputFolder (an existing folder, path ending in "/"): "output.html"
// (Standard) or the rebuilt package under the input's own name (Advanced),
// and the package's images into "Images" when the page's box is ticked.
// They run on the worker's thread, reach the page through page and return
// 1 when the output was written, 0 when the file could not be recovered.
#include <string>

class SavePageCalls;

int SaveStandard(const SavePageCalls& page, std::string inputPath, std::string outputFolder);
int SaveAdvanced(const SavePageCalls& page, std::string inputPath, std::string outputFolder);

// The save page's two workers (one input, or every input of the list), run
// on the page's worker thread.
int RunSaveSingleFile(const SavePageCalls& page);
int RunSaveMultipleFiles(const SavePageCalls& page);
