#pragma once
// Flies the icons of a currency grant from where it was granted to the currency's label in the
// bar; with updateCurrency the label catches up by itself once the icons are in.
#include "engine/core/Component.h"
#include "engine/di/IInjectable.h"

#include <functional>

namespace Engine {
class RectTransform;
class SpriteAtlas;
} // namespace Engine

namespace Frostmere::Runtime::Features::Rewards {
class IRewardFlights;
}

namespace Frostmere {

class Currency;

class RewardProcessingScreen final : public Engine::Component, public Engine::IInjectable {
public:
    const char* TypeName() const override { return "RewardProcessingScreen"; }
    void Inject(Engine::Container& container) override;
    void Construct(Runtime::Features::Rewards::IRewardFlights& flights, const Engine::SpriteAtlas* atlas);

    // Callers pass 0.05 and 1 s, a set of daily tasks 0.35 and 1 s, a task's currency 0.05 and 0.35 s.
    void EmitCurrencyReceive(Currency& currency, int count, const Engine::RectTransform& fromRect, float intervalPerItem,
                             float maxTotalDuration, std::function<void()> onComplete, bool updateCurrency);
    // All m icons start within a second: (m / 10 held to 0.05 … 1) / m apart.
    static float Stagger(int icons);

private:
    Runtime::Features::Rewards::IRewardFlights* _flights = nullptr;
    const Engine::SpriteAtlas* _atlas = nullptr;
};

} // namespace Frostmere
