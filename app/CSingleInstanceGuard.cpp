#include "app/CSingleInstanceGuard.h"

#include <atomic>

namespace {
std::atomic<CSingleInstanceGuard*> g_guard{nullptr};
}

CSingleInstanceGuard::CSingleInstanceGuard() : m_hMutex(new platform::core::InstanceLock) {
    m_dwCreateError = m_hMutex->Open(platform::core::DefaultInstanceLockPath());
    if (!m_hMutex->IsOpen()) m_hMutex.reset();
    g_guard.store(this);
}

CSingleInstanceGuard::~CSingleInstanceGuard() {
    CSingleInstanceGuard* self = this;
    g_guard.compare_exchange_strong(self, nullptr);
    m_hMutex.reset();
}

CSingleInstanceGuard* CSingleInstanceGuard::Current() { return g_guard.load(); }
