#pragma once
// Guards against a second running instance of this user with a lock that
// behaves like a named mutex: the first process creates it, later ones see
// "already exists" and hold it while they run. Constructed before the
// application object and destroyed after it.
#include <memory>
#include <string>

#include "platform/core/InstanceLock.h"

// Where the lock lives: $VESKARO_INSTANCE_LOCK when set (tests), else
// "docx-recovery.lock" in the user's runtime folder ($XDG_RUNTIME_DIR, when it
// is a folder of this user that no one else may write into), else in the
// program's private cache folder; "" when there is none of these.
std::string InstanceLockPath();
// "docx-recovery.lock" in the private folder that holds the work folder
// (see CVeskaroApp::GetTempWorkFolder); "" when there is none.
std::string WorkFolderLockPath();

class CSingleInstanceGuard {
public:
    CSingleInstanceGuard();
    ~CSingleInstanceGuard();
    CSingleInstanceGuard(const CSingleInstanceGuard&) = delete;
    CSingleInstanceGuard& operator=(const CSingleInstanceGuard&) = delete;

    // The guard of this process, or null before it exists.
    static CSingleInstanceGuard* Current();

    // 0 when this is the only instance; ERROR_ALREADY_EXISTS (183) when
    // another instance holds the lock; another code when the lock could not
    // be taken (the program then refuses to start).
    unsigned long m_dwCreateError = 0;
    // The lock; null when it could not be taken and after destruction.
    std::unique_ptr<platform::core::InstanceLock> m_hMutex;
    // The work folder's lock, taken besides a lock in the runtime folder;
    // null otherwise.
    std::unique_ptr<platform::core::InstanceLock> m_hWorkFolderLock;
};
