#pragma once
// Window-message contract: a message target has a handle; SendMessage is
// synchronous from any thread, PostMessage queues on the target's thread.
#include <cstdint>
#include <functional>

namespace platform::core {

using UINT = unsigned int;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

// Opaque window handle; 0 is "no window". Handles are never reused, so a
// stale handle simply finds nothing.
using HWND = std::uint64_t;

constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_USER = 0x0400;
// Progress of the recovery engine: range (wParam low, lParam high) and
// position (wParam position, lParam 0).
constexpr UINT WM_PROGRESS_RANGE = WM_USER + 0x97;
constexpr UINT WM_PROGRESS_POS = WM_USER + 0x98;

// Runs calls on the thread that owns a set of targets (the UI thread).
class ThreadDispatcher {
public:
    virtual ~ThreadDispatcher() = default;
    virtual bool IsOwnerThread() const = 0;
    // Runs fn on the owner thread and waits; returns 0 when it could not run
    // (owner shutting down).
    virtual LRESULT CallBlocking(const std::function<LRESULT()>& fn) = 0;
    // Queues fn on the owner thread; false when it cannot be queued.
    virtual bool Post(std::function<void()> fn) = 0;
};

// Something that receives messages. Registers itself on construction and
// unregisters on destruction; derived classes call Unregister() first in
// their own destructor so no message reaches a half-destroyed object.
class MessageTarget {
public:
    explicit MessageTarget(ThreadDispatcher* dispatcher = nullptr);
    virtual ~MessageTarget();
    MessageTarget(const MessageTarget&) = delete;
    MessageTarget& operator=(const MessageTarget&) = delete;

    HWND GetSafeHwnd() const { return m_hWnd; }
    ThreadDispatcher* Dispatcher() const { return m_dispatcher; }

    virtual LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) = 0;

protected:
    void Unregister();

private:
    HWND m_hWnd;
    ThreadDispatcher* m_dispatcher;
};

// The target of a handle, or null. Only meaningful on the target's own
// thread (another thread may destroy it at any time).
MessageTarget* LookupTarget(HWND hWnd);

// Delivers msg and returns the handler's result; 0 for a null or destroyed
// target. From a foreign thread it waits for the owner thread.
LRESULT SendMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Queues msg on the target's thread. WM_QUIT is handed to the target's
// WindowProc like any other message; the UI layer's pages end the loop.
bool PostMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace platform::core
