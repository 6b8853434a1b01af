#pragma once
// A fresh private folder for one test, removed with everything in it.
#include <string>

namespace testsupport {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return m_path; }
    // path()/name
    std::string operator/(const std::string& name) const;

private:
    std::string m_path;
};

}  // namespace testsupport
