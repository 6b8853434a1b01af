#pragma once
// Guards against a second running instance with a machine-wide lock that
// behaves like a named mutex: the first process creates it, later ones see
// "already exists" and hold it while they run. Constructed before the
// application object and destroyed after it.
#include <memory>

#include "platform/core/InstanceLock.h"

class CSingleInstanceGuard {
public:
    CSingleInstanceGuard();
    ~CSingleInstanceGuard();
    CSingleInstanceGuard(const CSingleInstanceGuard&) = delete;
    CSingleInstanceGuard& operator=(const CSingleInstanceGuard&) = delete;

    // The guard of this process, or null before it exists.
    static CSingleInstanceGuard* Current();

    // ERROR_ALREADY_EXISTS (183) when another instance holds the lock.
    unsigned long m_dwCreateError = 0;
    // The lock; null when it could not be taken and after destruction.
    std::unique_ptr<platform::core::InstanceLock> m_hMutex;
};
