/*
 * Hands out UI items from a free list and builds one through the factory only when that list has
 * no live item. Get moves an item from free to active, Release and ReleaseAll move it back, and
 * Prewarm goes through both to fill the free list.
 */
#include "engine/ui/UiObjectPool.h"

#include "engine/core/GameObject.h"

#include <algorithm>
#include <stdexcept>

namespace Engine {

UiObjectPool::UiObjectPool(GameObject& parent, Factory factory) : _parent(&parent), _factory(std::move(factory)) {
    if (!_factory) throw std::invalid_argument("UiObjectPool: give it a factory that builds one item");
}

GameObject& UiObjectPool::Get() {
    // Items destroyed while pooled test false here; dropping them first means back() below is a
    // live one.
    std::erase_if(_free, [](const Ref<GameObject>& r) { return !r; });
    GameObject* item = nullptr;
    if (!_free.empty()) {
        item = _free.back().Get();
        _free.pop_back();
    } else {
        GameObject* parent = _parent.Get();
        if (!parent) throw std::logic_error("UiObjectPool: the pool's parent is gone");
        item = &_factory(*parent);
    }
    item->SetActive(true);
    _active.emplace_back(item);
    return *item;
}

void UiObjectPool::Release(GameObject& item) {
    // An item that is not active, such as one released twice, is ignored, so it can't enter the
    // free list again.
    auto it = std::find(_active.begin(), _active.end(), Ref<GameObject>(&item));
    if (it == _active.end()) return;
    _active.erase(it);
    item.SetActive(false);
    _free.emplace_back(&item);
}

void UiObjectPool::ReleaseAll() {
    for (auto& r : _active)
        if (GameObject* o = r.Get()) {
            o->SetActive(false);
            _free.push_back(r);
        }
    _active.clear();
}

void UiObjectPool::Prewarm(int count) {
    // All are taken before any is released, or each Get would hand back the same item. With 3
    // free, a count of 5 builds 2.
    std::vector<GameObject*> made;
    for (int i = 0; i < count; ++i) made.push_back(&Get());
    for (GameObject* o : made) Release(*o);
}

std::size_t UiObjectPool::ActiveCount() const {
    return static_cast<std::size_t>(std::count_if(_active.begin(), _active.end(), [](auto& r) { return bool(r); }));
}

std::size_t UiObjectPool::PooledCount() const {
    return static_cast<std::size_t>(std::count_if(_free.begin(), _free.end(), [](auto& r) { return bool(r); }));
}

} // namespace Engine
