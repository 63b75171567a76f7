#pragma once
// Reuses UI items (list rows, reward cells) instead of destroying and building them again.
// Released items are deactivated under their parent and handed out again by Get.
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

#include <functional>
#include <vector>

namespace Engine {

class UiObjectPool {
public:
    using Factory = std::function<GameObject&(GameObject& parent)>;

    UiObjectPool(GameObject& parent, Factory factory);

    // An active item: a released one if there is one, else a new one.
    GameObject& Get();
    void Release(GameObject& item);
    void ReleaseAll();
    // Makes items ahead of need (a screen's first show).
    void Prewarm(int count);
    std::size_t ActiveCount() const;
    std::size_t PooledCount() const;

private:
    Ref<GameObject> _parent;
    Factory _factory;
    std::vector<Ref<GameObject>> _active;
    std::vector<Ref<GameObject>> _free;
};

} // namespace Engine
