#pragma once
// Where a collectable flies to on screen: the rectangles registered for it, the last one wins.
#include "engine/core/Ref.h"
#include "engine/ui/RectTransform.h"

#include <map>
#include <vector>

namespace Frostmere::Runtime::Features::Economy {

class ICollectable {
public:
    virtual ~ICollectable() = default;
    virtual void Collect() = 0;
};

class ICollectTargetRegistry {
public:
    virtual ~ICollectTargetRegistry() = default;
    virtual void RegisterTarget(const ICollectable* collectable, Engine::RectTransform& target) = 0;
    virtual void UnregisterTarget(const ICollectable* collectable, Engine::RectTransform& target) = 0;
    virtual bool TryGetTarget(const ICollectable* collectable, Engine::RectTransform*& target) const = 0;
};

class CollectTargetRegistry final : public ICollectTargetRegistry {
public:
    void RegisterTarget(const ICollectable* collectable, Engine::RectTransform& target) override;
    void UnregisterTarget(const ICollectable* collectable, Engine::RectTransform& target) override;
    bool TryGetTarget(const ICollectable* collectable, Engine::RectTransform*& target) const override;

private:
    // Insertion order; a rectangle that was destroyed reads as null through its handle.
    std::map<const ICollectable*, std::vector<Engine::Ref<Engine::RectTransform>>> _targets;
};

} // namespace Frostmere::Runtime::Features::Economy
