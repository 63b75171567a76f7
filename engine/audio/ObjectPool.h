#pragma once
// A pool of reusable items (pooled sound players, movers): creation, take, return and destroy
// callbacks, an initial capacity and a cap on the idle items kept. T is a handle type (a pointer
// or a Ref); the pool does not own what the handle points to, the destroy callback does.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace Engine {

template <typename T>
class ObjectPool {
public:
    using Create = std::function<T()>;
    using Action = std::function<void(T&)>;

    explicit ObjectPool(Create create, Action onTake = {}, Action onReturn = {}, Action onDestroy = {},
                        bool collectionCheck = true, std::size_t defaultCapacity = 10, std::size_t maxSize = 10000)
        : _create(std::move(create)), _onTake(std::move(onTake)), _onReturn(std::move(onReturn)),
          _onDestroy(std::move(onDestroy)), _collectionCheck(collectionCheck), _maxSize(maxSize) {
        if (!_create) throw std::invalid_argument("ObjectPool needs a create function");
        if (maxSize == 0) throw std::invalid_argument("ObjectPool: maxSize must be at least 1");
        _idle.reserve(std::min(defaultCapacity, maxSize));
    }
    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;
    ~ObjectPool() { Clear(); }

    // The most recently returned idle item, or a new one.
    T Take() {
        T item;
        if (_idle.empty()) {
            item = _create();
            ++_countAll;
        } else {
            item = std::move(_idle.back());
            _idle.pop_back();
        }
        if (_onTake) _onTake(item);
        return item;
    }

    // Beyond maxSize idle items, the returned one is destroyed instead of kept.
    void Return(T item) {
        if (_collectionCheck && std::find(_idle.begin(), _idle.end(), item) != _idle.end())
            throw std::logic_error("ObjectPool: an item was returned twice; return each taken item once");
        if (_onReturn) _onReturn(item);
        if (_idle.size() < _maxSize) {
            _idle.push_back(std::move(item));
        } else {
            --_countAll;
            if (_onDestroy) _onDestroy(item);
        }
    }

    // Destroys the idle items; taken ones stay with their users.
    void Clear() {
        auto idle = std::move(_idle);
        _idle.clear();
        for (auto& item : idle)
            if (_onDestroy) _onDestroy(item);
        _countAll -= idle.size();
    }

    std::size_t CountInactive() const { return _idle.size(); }
    std::size_t CountAll() const { return _countAll; }
    std::size_t CountActive() const { return _countAll - _idle.size(); }

private:
    Create _create;
    Action _onTake, _onReturn, _onDestroy;
    bool _collectionCheck;
    std::size_t _maxSize;
    std::vector<T> _idle;
    std::size_t _countAll = 0;
};

} // namespace Engine
