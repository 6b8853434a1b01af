#pragma once
// Points the work folder's private base at test folders: $XDG_RUNTIME_DIR at
// a fresh private folder and $TMPDIR (the fallback's root) at another; both
// variables are restored afterwards.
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
    testsupport::TempDir runtime;  // made 0700 by mkdtemp
    testsupport::TempDir tmp;
    ScopedEnv runtimeVar{"XDG_RUNTIME_DIR"};
    ScopedEnv tmpVar{"TMPDIR"};

    WorkBaseEnv() {
        runtimeVar.Set(runtime.path());
        tmpVar.Set(tmp.path());
    }
    std::string WorkFolder() const { return runtime.path() + "/sRecDocxTmp/"; }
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
