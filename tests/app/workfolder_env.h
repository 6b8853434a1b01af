#pragma once
// Points the work folder's private base at test folders: $XDG_CACHE_HOME at
// a fresh private folder, $HOME at another (its ".cache" is the default) and
// $TMPDIR (the fallback's root) at a third; the variables are restored
// afterwards.
#include <cstdlib>
#include <optional>
#include <string>
#include <unistd.h>

#include "platform/core/ByteFile.h"
#include "platform/core/Paths.h"
#include "support/TempDir.h"

namespace workfoldertest {

class ScopedEnv {
public:
    explicit ScopedEnv(const char* name) : m_name(name) {
        if (const char* value = std::getenv(name)) m_saved = value;
    }
    ~ScopedEnv() {
        if (m_saved) ::setenv(m_name, m_saved->c_str(), 1);
        else ::unsetenv(m_name);
    }
    void Set(const std::string& value) { ::setenv(m_name, value.c_str(), 1); }
    void Unset() { ::unsetenv(m_name); }

private:
    const char* m_name;
    std::optional<std::string> m_saved;
};

struct WorkBaseEnv {
    testsupport::TempDir cache;  // made 0700 by mkdtemp
    testsupport::TempDir home;
    testsupport::TempDir tmp;
    ScopedEnv cacheVar{"XDG_CACHE_HOME"};
    ScopedEnv homeVar{"HOME"};
    ScopedEnv tmpVar{"TMPDIR"};

    WorkBaseEnv() {
        cacheVar.Set(cache.path());
        homeVar.Set(home.path());
        tmpVar.Set(tmp.path());
    }
    // The program's own folder in the cache folder, and the work folder in it.
    std::string CacheBase() const { return cache.path() + "/docx-recovery"; }
    std::string WorkFolder() const { return CacheBase() + "/sRecDocxTmp/"; }
    std::string FallbackBase() const {
        return tmp.path() + "/docx-recovery-" + std::to_string(::geteuid());
    }
};

inline std::string ReadAll(const std::string& path) {
    std::string data;
    platform::core::ReadWholeFile(path, data);
    return data;
}

}  // namespace workfoldertest
