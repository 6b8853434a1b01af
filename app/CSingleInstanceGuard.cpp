/*
 * Chooses the path of the instance lock and holds that lock for the life of one guard object,
 * which it publishes process-wide for Current. The constructor stores the lock's open result in
 * m_dwCreateError and drops the lock object when it did not open.
 */
#include "app/CSingleInstanceGuard.h"

#include <atomic>
#include <cstdlib>

#include "app/PrivateFolder.h"
#include "platform/core/Paths.h"

namespace {
std::atomic<CSingleInstanceGuard*> g_guard{nullptr};

constexpr char kLockFileName[] = "docx-recovery.lock";
}  // namespace

// An empty VESKARO_INSTANCE_LOCK counts as unset; a relative XDG_RUNTIME_DIR, or one IsOwnFolder
// rejects, falls through to the private base folder, and an empty base gives "".
std::string InstanceLockPath() {
    if (const char* custom = std::getenv("VESKARO_INSTANCE_LOCK"); custom && *custom) return custom;
    // The runtime folder lives as long as the user's session and is the
    // user's alone; without one, the program's own cache folder.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/' && app::IsOwnFolder(runtime))
        return platform::core::JoinPath(platform::core::WithoutTrailingSlash(runtime), kLockFileName);
    const std::string base = app::PrivateBaseFolder();
    return base.empty() ? std::string() : platform::core::JoinPath(base, kLockFileName);
}

CSingleInstanceGuard::CSingleInstanceGuard() : m_hMutex(new platform::core::InstanceLock) {
    m_dwCreateError = m_hMutex->Open(InstanceLockPath());
    if (!m_hMutex->IsOpen()) m_hMutex.reset();
    g_guard.store(this);
}

CSingleInstanceGuard::~CSingleInstanceGuard() {
    CSingleInstanceGuard* self = this;
    // Clears the global only while it still names this guard, so a newer guard's registration
    // survives.
    g_guard.compare_exchange_strong(self, nullptr);
    m_hMutex.reset();
}

CSingleInstanceGuard* CSingleInstanceGuard::Current() { return g_guard.load(); }
