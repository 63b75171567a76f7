#pragma once
#include "engine/core/Connection.h"
// A list of callbacks called in subscription order. Adding the same callback twice calls it twice;
// each Add returns its own connection, and dropping it takes away that one entry. Callbacks may
// add or remove entries while being called; the call walks the list as it was when it began, and
// skips an entry removed meanwhile. The list stays where it is (no copy, no move): connections
// point back at it.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace Frostmere {

template <typename... Args>
class CallbackList {
public:
    using Callback = std::function<void(Args...)>;

    CallbackList() = default;
    CallbackList(const CallbackList&) = delete;
    CallbackList& operator=(const CallbackList&) = delete;

    Engine::Connection Add(Callback callback) {
        const Id id = ++_nextId;
        _entries.push_back({id, std::move(callback)});
        return _token.Make([this, id] { Remove(id); });
    }
    void Clear() { _entries.clear(); }
    bool Empty() const { return _entries.empty(); }
    std::size_t Size() const { return _entries.size(); }

    void operator()(Args... args) const {
        const auto entries = _entries;
        for (const auto& entry : entries)
            if (Contains(entry.id)) entry.callback(args...);
    }

private:
    using Id = std::uint64_t;
    void Remove(Id id) {
        for (auto it = _entries.begin(); it != _entries.end(); ++it)
            if (it->id == id) {
                _entries.erase(it);
                return;
            }
    }

    struct Entry {
        Id id;
        Callback callback;
    };
    bool Contains(Id id) const {
        for (const auto& entry : _entries)
            if (entry.id == id) return true;
        return false;
    }
    std::vector<Entry> _entries;
    Id _nextId = 0;
    Engine::ConnectionToken _token; // last: connections see the list gone before its entries
};

} // namespace Frostmere
