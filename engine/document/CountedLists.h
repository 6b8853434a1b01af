#pragma once
// Lists held outside the engine's own lists whose memory counts against the
// engine's budget all the same (TakeBytes and GiveBackBytes).
#include <algorithm>
#include <vector>

#include "engine/document/CDocxParser.h"

// Appends item to list, counting the list's growth against the engine's
// budget; false when it does not fit.
template <class T>
bool PushCounted(std::vector<T>& list, const T& item, CDocxParser& engine) {
    if (list.size() == list.capacity()) {
        const std::size_t grown = std::max<std::size_t>(16, list.capacity() * 2);
        if (!engine.TakeBytes(grown * sizeof(T))) return false;
        const std::size_t old = list.capacity() * sizeof(T);
        list.reserve(grown);
        engine.GiveBackBytes(old);
    }
    list.push_back(item);
    return true;
}

// Gives back what list holds and empties it.
template <class T>
void ReleaseCounted(std::vector<T>& list, CDocxParser& engine) {
    engine.GiveBackBytes(list.capacity() * sizeof(T));
    std::vector<T>().swap(list);
}
