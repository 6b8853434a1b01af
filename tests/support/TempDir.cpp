/*
 * Makes a uniquely named folder under TMPDIR (or /tmp when TMPDIR is unset or empty) and deletes
 * its whole tree on destruction.
 */
#include "support/TempDir.h"

#include <cstdlib>
#include <stdexcept>

#include "platform/core/Paths.h"

namespace testsupport {

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/docxrec-test-XXXXXX";
    // mkdtemp replaces the X's in place, so pattern becomes the created path.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

TempDir::~TempDir() { platform::core::RemoveTree(m_path); }

std::string TempDir::operator/(const std::string& name) const {
    return platform::core::JoinPath(m_path, name);
}

}  // namespace testsupport
