#pragma once
// When a balance goes down, a few of its icons drop away from its label in the currency bar and
// fade: the player sees what the purchase took. At most eight icons, all from a pool.
#include "engine/core/Component.h"
#include "engine/core/Connection.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

#include <vector>

namespace Frostmere {

class Currency;

class CurrencySpendAnimation final : public Engine::Component {
public:
    static constexpr int MaxIcons = 8;
    static constexpr std::size_t PoolCapacity = 10;
    // The currency to follow, and the transform the icons are made under.
    void Setup(Currency* currency, Engine::GameObject* canvas);
    // Icons now on their way (for tests and the pool's bookkeeping).
    int Flying() const;
    void OnDestroy() override;
    const char* TypeName() const override { return "CurrencySpendAnimation"; }

private:
    void OnDecreased(int newValue, bool immediately);
    Engine::GameObject* Take();
    void Drop(int index, int count);

    Currency* _currency = nullptr;
    Engine::Ref<Engine::GameObject> _canvas;
    std::vector<Engine::Ref<Engine::GameObject>> _pool;
    std::vector<Engine::Connection> _returns;
    Engine::Connection _decreased;
};

} // namespace Frostmere
