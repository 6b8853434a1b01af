#pragma once
// The file-list page's two workers: one adds the files picked in an
// open-file dialog, one every .docx file below a picked folder. Each runs on
// the page's worker thread and reaches the page through page.
class FileListPageCalls;

int RunAddFiles(const FileListPageCalls& page);
int RunSearchFolder(const FileListPageCalls& page);
