#include "app/application/CSingleInstanceGuard.h"

#include <atomic>
#include <cstdlib>

#include "app/workfolder/PrivateBaseFolder.h"
#include "platform/core/Paths.h"
#include "platform/core/PrivateFolder.h"

namespace {
std::atomic<CSingleInstanceGuard*> g_guard{nullptr};

constexpr char kLockFileName[] = "docx-recovery.lock";

// The lock that tests name in the environment, or null.
const char* CustomLockPath() {
    const char* custom = std::getenv("VESKARO_INSTANCE_LOCK");
    return custom && *custom ? custom : nullptr;
}
}  // namespace

std::string InstanceLockPath() {
    if (const char* custom = CustomLockPath()) return custom;
    // The runtime folder lives as long as the user's session and is the
    // user's alone; without one, the program's own cache folder.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/' && platform::core::IsOwnFolder(runtime))
        return platform::core::JoinPath(platform::core::WithoutTrailingSlash(runtime), kLockFileName);
    return WorkFolderLockPath();
}

std::string WorkFolderLockPath() {
    const std::string base = app::PrivateBaseFolder();
    return base.empty() ? std::string() : platform::core::JoinPath(base, kLockFileName);
}

CSingleInstanceGuard::CSingleInstanceGuard() : m_hMutex(new platform::core::InstanceLock) {
    const std::string path = InstanceLockPath();
    m_dwCreateError = m_hMutex->Open(path);
    if (!m_hMutex->IsOpen()) m_hMutex.reset();
    // A session that names another runtime folder (or none) shares the work
    // folder all the same: its lock is taken too, so that two instances
    // never work in one folder.
    const std::string workFolderLock = CustomLockPath() ? std::string() : WorkFolderLockPath();
    if (m_dwCreateError == 0 && !workFolderLock.empty() && workFolderLock != path) {
        m_hWorkFolderLock = std::make_unique<platform::core::InstanceLock>();
        m_dwCreateError = m_hWorkFolderLock->Open(workFolderLock);
        if (!m_hWorkFolderLock->IsOpen()) m_hWorkFolderLock.reset();
    }
    g_guard.store(this);
}

CSingleInstanceGuard::~CSingleInstanceGuard() {
    CSingleInstanceGuard* self = this;
    g_guard.compare_exchange_strong(self, nullptr);
    m_hWorkFolderLock.reset();
    m_hMutex.reset();
}

CSingleInstanceGuard* CSingleInstanceGuard::Current() { return g_guard.load(); }
