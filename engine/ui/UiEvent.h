#pragma once
// A list of listeners for a UI callback (a button's click, a toggle's change). Listeners may
// add or remove listeners while it is being invoked; a listener removed meanwhile is not called.
// Each listener is held by the connection AddListener returns.
#include "engine/core/Connection.h"

#include <functional>
#include <utility>
#include <vector>

namespace Engine {

template <typename... Args>
class UiEvent {
public:
    using Listener = std::function<void(Args...)>;

    Connection AddListener(Listener listener) {
        const int id = ++_next;
        _listeners.emplace_back(id, std::move(listener));
        return _token.Make([this, id] { RemoveListener(id); });
    }
    // For a listener that lives exactly as long as the event's owner: the owner itself, or the
    // scene wiring built with it. It stays until RemoveAllListeners.
    void AddPersistentListener(Listener listener) { _listeners.emplace_back(++_next, std::move(listener)); }
    void RemoveAllListeners() {
        for (auto& entry : _listeners) entry.second = nullptr;
        Compact();
    }
    std::size_t ListenerCount() const {
        std::size_t n = 0;
        for (auto& entry : _listeners) n += entry.second ? 1 : 0;
        return n;
    }
    void Invoke(Args... args) {
        ++_depth;
        // Index loop: listeners added during the call are kept for the next invocation.
        std::size_t count = _listeners.size();
        for (std::size_t i = 0; i < count; ++i)
            if (auto listener = _listeners[i].second) listener(args...);
        --_depth;
        Compact();
    }

private:
    void RemoveListener(int id) {
        for (auto& entry : _listeners)
            if (entry.first == id) entry.second = nullptr;
        Compact();
    }
    // Removal inside an invocation waits until the outermost one ends.
    void Compact() {
        if (_depth == 0) std::erase_if(_listeners, [](auto& entry) { return !entry.second; });
    }

    std::vector<std::pair<int, Listener>> _listeners;
    int _next = 0;
    int _depth = 0;
    ConnectionToken _token; // last: connections see the event gone before its listeners
};

} // namespace Engine
