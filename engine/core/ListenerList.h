#pragma once
// Listeners called in the order they were added, each held by the Connection Add returns; adding
// one callback twice calls it twice. A listener may add or remove listeners while being called:
// the walk covers the list as it was when it began and skips one released meanwhile. The list stays put (no copy, no move):
// connections point back at it.
#include "engine/core/Connection.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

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
        return _token.Make([this, id] {
            std::erase_if(_entries, [id](const auto& entry) { return entry.first == id; });
        });
    }
    void Clear() { _entries.clear(); }
    bool Empty() const { return _entries.empty(); }
    std::size_t Size() const { return _entries.size(); }

    void operator()(Args... args) const {
        const auto entries = _entries;
        for (const auto& [id, listener] : entries)
            if (Contains(id)) listener(args...);
    }

private:
    bool Contains(std::uint64_t id) const {
        return std::any_of(_entries.begin(), _entries.end(), [id](const auto& entry) { return entry.first == id; });
    }
    std::vector<std::pair<std::uint64_t, Listener>> _entries;
    std::uint64_t _nextId = 0;
    ConnectionToken _token; // last: connections see the list gone before its entries
};

} // namespace Engine
