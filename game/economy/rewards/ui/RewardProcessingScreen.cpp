#include "game/economy/rewards/ui/RewardProcessingScreen.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/di/Container.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SpriteAtlas.h"
#include "engine/ui/UiSystem.h"
#include "game/economy/rewards/ui/RewardFlights.h"
#include "game/shell/currencies/Currency.h"
#include "game/ui/CurrencyLabel.h"

#include <algorithm>

namespace Frostmere {

void RewardProcessingScreen::Inject(Engine::Container& container) {
    const auto* ui = GetRuntime().GetSystem<Engine::UiSystem>();
    Construct(container.Resolve<Runtime::Features::Rewards::IRewardFlights>(), ui ? ui->Icons() : nullptr);
}

void RewardProcessingScreen::Construct(Runtime::Features::Rewards::IRewardFlights& flights, const Engine::SpriteAtlas* atlas) {
    _flights = &flights;
    _atlas = atlas;
}

float RewardProcessingScreen::Stagger(int icons) {
    if (icons <= 0) return 0;
    return std::clamp(icons / 10.0f, 0.05f, 1.0f) / static_cast<float>(icons);
}

void RewardProcessingScreen::EmitCurrencyReceive(Currency& currency, int count, const Engine::RectTransform& fromRect,
                                                 float, float, std::function<void()> onComplete, bool updateCurrency) {
    const int icons = currency.GetCountToSpawn(count);
    if (icons <= 0 || !_flights) {
        if (onComplete) onComplete();
        return;
    }
    const auto* label = dynamic_cast<const UI::CurrencyLabel*>(currency.IconRectTransform());
    const Engine::Image* target = label ? label->Icon() : nullptr;
    if (!target) {
        Engine::Log::Warning("[RewardProcessingScreen] IconRectTransform is null for {}, skipping fly-to animation.",
                             currency.Name());
        if (onComplete) onComplete();
        return;
    }
    Runtime::Features::Rewards::FlightOptions options;
    options.staggerOverride = Stagger(icons);
    // The icons are thrown out, wait half a second in all, then fly in.
    options.holdDuration = 0.38f;
    Currency* shown = &currency;
    options.callbackPerObject = [shown] { shown->NotifyIconLanded(1); };
    options.finalCallback = std::move(onComplete);
    if (updateCurrency)
        if (auto* tweens = GetRuntime().GetSystem<Engine::TweenManager>())
            tweens->DelayedCall(options.staggerOverride * static_cast<float>(icons - 1) + 1.0f, [shown] { shown->Update(); });
    _flights->LaunchFlightAsync(_atlas ? _atlas->Find(currency.Icon()) : nullptr, fromRect, *target->GetRectTransform(),
                                icons, std::move(options))
        .Forget();
}

} // namespace Frostmere
