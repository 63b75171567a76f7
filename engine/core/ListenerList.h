#pragma once
// Listeners called in the order they were added, each held by the Connection Add returns; adding
// one callback twice calls it twice. A listener may add or remove listeners while being called:
// the walk covers the list as it was when it began and skips one released meanwhile. The list stays put (no copy, no move):
// connections point back at it.
// A call allocates nothing: entries sit in a deque (adding never moves one being called), and
// those released mid-call are only marked, then dropped when the outermost call ends.
#include "engine/core/Connection.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <utility>

namespace Engine {

template <typename... Args>
class ListenerList {
public:
    using Listener = std::function<void(Args...)>;

    ListenerList() = default;
    ListenerList(const ListenerList&) = delete;
    ListenerList& operator=(const ListenerList&) = delete;

    Connection Add(Listener listener) {
        const std::uint64_t id = ++_nextId;
        _entries.emplace_back(id, std::move(listener));
        return _token.Make([this, id] { Release(id); });
    }
    void Clear() {
        if (_walking == 0) {
            _entries.clear();
            return;
        }
        for (auto& entry : _entries) entry.first = Released;
        _released = true;
    }
    bool Empty() const { return Size() == 0; }
    std::size_t Size() const {
        std::size_t n = 0;
        for (const auto& entry : _entries) n += entry.first != Released;
        return n;
    }

    void operator()(Args... args) const {
        const std::size_t count = _entries.size();
        ++_walking;
        for (std::size_t i = 0; i < count; ++i)
            if (_entries[i].first != Released) _entries[i].second(args...);
        if (--_walking == 0 && _released) {
            std::erase_if(_entries, [](const auto& entry) { return entry.first == Released; });
            _released = false;
        }
    }

private:
    static constexpr std::uint64_t Released = 0;
    void Release(std::uint64_t id) {
        for (auto it = _entries.begin(); it != _entries.end(); ++it) {
            if (it->first != id) continue;
            if (_walking > 0) {
                it->first = Released;
                _released = true;
            } else {
                _entries.erase(it);
            }
            return;
        }
    }

    mutable std::deque<std::pair<std::uint64_t, Listener>> _entries;
    mutable int _walking = 0;
    mutable bool _released = false;
    std::uint64_t _nextId = 0;
    ConnectionToken _token; // last: connections see the list gone before its entries
};

} // namespace Engine
