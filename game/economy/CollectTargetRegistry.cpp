/*
 * Keeps rectangles per collectable in registration order and answers a lookup with the newest. The
 * collectable's address serves purely as a key.
 */
#include "game/economy/CollectTargetRegistry.h"

#include <algorithm>

namespace Frostmere::Runtime::Features::Economy {

void CollectTargetRegistry::RegisterTarget(const ICollectable* collectable, Engine::RectTransform& target) {
    auto& set = _targets[collectable];
    // Registering a rectangle again leaves it in its old place, so it doesn't become the newest.
    if (std::none_of(set.begin(), set.end(), [&](const auto& r) { return r == &target; })) set.emplace_back(&target);
}

void CollectTargetRegistry::UnregisterTarget(const ICollectable* collectable, Engine::RectTransform& target) {
    auto it = _targets.find(collectable);
    if (it == _targets.end()) return;
    auto& set = it->second;
    // An emptied list stays in the map, so TryGetTarget checks for empty before calling back().
    set.erase(std::remove_if(set.begin(), set.end(), [&](const auto& r) { return r == &target; }), set.end());
}

bool CollectTargetRegistry::TryGetTarget(const ICollectable* collectable, Engine::RectTransform*& target) const {
    target = nullptr;
    auto it = _targets.find(collectable);
    if (it == _targets.end() || it->second.empty()) return false;
    target = it->second.back().Get();
    return target != nullptr;
}

} // namespace Frostmere::Runtime::Features::Economy
