// TEMPORARY stand-ins for the work-folder helpers, so the pages build and
// their tests run until the real helpers land; delete this file (and the
// marked block in CVeskaroApp.h) then.
#include <unistd.h>

#include <cstdlib>

#include "app/CVeskaroApp.h"
#include "platform/core/Paths.h"

std::string CVeskaroApp::GetTempWorkFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string folder = platform::core::JoinPath(base && *base ? base : "/tmp",
                                                  "sRecDocxTmp-" + std::to_string(::getuid()));
    platform::core::MakeDirectory(folder, 0700);
    return folder + "/";
}

void CVeskaroApp::DeleteTempFolder() {
    std::string folder = GetTempWorkFolder();
    folder.pop_back();
    platform::core::RemoveTree(folder);
}
