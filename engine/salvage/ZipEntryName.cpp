#include "engine/salvage/ZipEntryName.h"

bool SplitEntryName(const std::string& rawName, std::vector<std::string>& parts, bool& makeFolders) {
    parts.clear();
    makeFolders = false;
    const std::string name = rawName.substr(0, rawName.find('\0'));
    if (name.empty()) return false;

    std::string part;
    for (std::size_t i = 0; i <= name.size(); ++i) {
        const bool end = i == name.size();
        if (end || name[i] == '/' || name[i] == '\\') {
            // An empty part is a leading separator (an absolute name), a
            // doubled one or a trailing one (a folder entry).
            if (part.empty() || part == "." || part == "..") {
                parts.clear();
                return false;
            }
            parts.push_back(part);
            part.clear();
        } else {
            part += name[i];
        }
    }
    makeFolders = name.find('/') != std::string::npos;
    return true;
}
