#pragma once
// A list of listeners for a UI callback (a button's click, a toggle's change). Listeners may
// add or remove listeners while it is being invoked.
#include <functional>
#include <utility>
#include <vector>

namespace Engine {

template <typename... Args>
class UiEvent {
public:
    using Listener = std::function<void(Args...)>;

    int AddListener(Listener listener) {
        _listeners.emplace_back(++_next, std::move(listener));
        return _next;
    }
    void RemoveListener(int id) {
        for (auto& entry : _listeners)
            if (entry.first == id) entry.second = nullptr;
        Compact();
    }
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
    // Removal inside an invocation waits until the outermost one ends.
    void Compact() {
        if (_depth == 0) std::erase_if(_listeners, [](auto& entry) { return !entry.second; });
    }

    std::vector<std::pair<int, Listener>> _listeners;
    int _next = 0;
    int _depth = 0;
};

} // namespace Engine
