#pragma once
// The file-list page's two workers: one adds the files picked in an
// open-file dialog, one every .docx file below a picked folder. Each runs on
// the page's worker thread with the page as its parameter.
class CKestrinAddMultipleFilesDlg;

int RunAddFiles(CKestrinAddMultipleFilesDlg* page);
int RunSearchFolder(CKestrinAddMultipleFilesDlg* page);
