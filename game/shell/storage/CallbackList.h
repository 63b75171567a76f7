#pragma once
#include "engine/core/Connection.h"
// A list of callbacks called in subscription order. Adding the same callback twice calls it twice;
// each Add returns its own connection, and dropping it takes away that one entry. Callbacks may
// add or remove entries while being called; the call walks the list as it was when it began, and
// skips an entry removed meanwhile. The list stays where it is (no copy, no move): connections
// point back at it. A call allocates nothing: entries sit in a deque (adding never moves one
// being called) and those removed mid-call are only marked, then dropped when the call ends.

#include <cstdint>
#include <deque>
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
    void Clear() {
        if (_walking == 0) {
            _entries.clear();
            return;
        }
        for (auto& entry : _entries) entry.id = Removed;
        _removed = true;
    }
    bool Empty() const { return Size() == 0; }
    std::size_t Size() const {
        std::size_t n = 0;
        for (const auto& entry : _entries) n += entry.id != Removed;
        return n;
    }

    void operator()(Args... args) const {
        const std::size_t count = _entries.size();
        ++_walking;
        for (std::size_t i = 0; i < count; ++i)
            if (_entries[i].id != Removed) _entries[i].callback(args...);
        if (--_walking == 0 && _removed) {
            std::erase_if(_entries, [](const Entry& e) { return e.id == Removed; });
            _removed = false;
        }
    }

private:
    using Id = std::uint64_t;
    static constexpr Id Removed = 0;
    void Remove(Id id) {
        for (auto it = _entries.begin(); it != _entries.end(); ++it)
            if (it->id == id) {
                if (_walking > 0) {
                    it->id = Removed;
                    _removed = true;
                } else {
                    _entries.erase(it);
                }
                return;
            }
    }

    struct Entry {
        Id id;
        Callback callback;
    };
    mutable std::deque<Entry> _entries;
    mutable int _walking = 0;
    mutable bool _removed = false;
    Id _nextId = 0;
    Engine::ConnectionToken _token; // last: connections see the list gone before its entries
};

} // namespace Frostmere
