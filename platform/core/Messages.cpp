/*
 * Emulates window handles. Each MessageTarget takes a fresh number from a global counter and
 * registers itself under it in a mutex-guarded map, and messages find their target by that number.
 * SendMessage calls WindowProc directly on the owner thread, or blocks on the dispatcher
 * otherwise; PostMessage queues the call. Both look the handle up again at delivery, so a target
 * destroyed meanwhile gets no message.
 */
#include "platform/core/Messages.h"

#include <atomic>
#include <mutex>
#include <unordered_map>

namespace platform::core {
namespace {

struct Registry {
    std::mutex lock;
    std::unordered_map<HWND, MessageTarget*> targets;
    // Starts at 1, so 0 is never issued and SendMessage treats it as no target.
    std::atomic<HWND> next{1};
};

Registry& TheRegistry() {
    static Registry* registry = new Registry;  // never destroyed: targets may outlive statics
    return *registry;
}

struct Resolved {
    MessageTarget* target = nullptr;
    ThreadDispatcher* dispatcher = nullptr;
};

Resolved Resolve(HWND hWnd) {
    Registry& reg = TheRegistry();
    std::lock_guard<std::mutex> guard(reg.lock);
    auto it = reg.targets.find(hWnd);
    if (it == reg.targets.end()) return {};
    // The dispatcher is read under the lock, while the map still holds the target.
    return {it->second, it->second->Dispatcher()};
}

}  // namespace

MessageTarget::MessageTarget(ThreadDispatcher* dispatcher)
    : m_hWnd(TheRegistry().next.fetch_add(1)), m_dispatcher(dispatcher) {
    Registry& reg = TheRegistry();
    std::lock_guard<std::mutex> guard(reg.lock);
    reg.targets[m_hWnd] = this;
}

MessageTarget::~MessageTarget() { Unregister(); }

void MessageTarget::Unregister() {
    Registry& reg = TheRegistry();
    std::lock_guard<std::mutex> guard(reg.lock);
    reg.targets.erase(m_hWnd);
}

MessageTarget* LookupTarget(HWND hWnd) { return Resolve(hWnd).target; }

LRESULT SendMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (hWnd == 0) return 0;
    Resolved found = Resolve(hWnd);
    if (!found.target) return 0;
    if (!found.dispatcher || found.dispatcher->IsOwnerThread())
        return found.target->WindowProc(msg, wParam, lParam);
    // Look the handle up again on the owner thread: the target may have been
    // destroyed while the call was queued.
    return found.dispatcher->CallBlocking([hWnd, msg, wParam, lParam]() -> LRESULT {
        MessageTarget* target = LookupTarget(hWnd);
        return target ? target->WindowProc(msg, wParam, lParam) : 0;
    });
}

bool PostMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Resolved found = Resolve(hWnd);
    if (!found.target) return false;
    auto deliver = [hWnd, msg, wParam, lParam]() {
        if (MessageTarget* target = LookupTarget(hWnd)) target->WindowProc(msg, wParam, lParam);
    };
    if (!found.dispatcher) {
        // With no dispatcher, the message is delivered at once on the calling thread rather than
        // queued.
        deliver();
        return true;
    }
    return found.dispatcher->Post(deliver);
}

}  // namespace platform::core
