/*
 * Declares the component that plays icon animations for rewards granted without a popup. Play
 * starts a coroutine and returns at once; the outcome arrives only through the callback.
 */
#pragma once
// The popup-free grant's icons, on the rewards' flight layer.
#include "engine/async/CancellationToken.h"
#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/di/IInjectable.h"
#include "engine/ui/RectTransform.h"
#include "game/economy/rewards/RewardGranterController.h"

#include <functional>
#include <vector>

namespace Frostmere {
class Currencies;
}
namespace Frostmere::Game::Scripts::Runtime::Core::UI::SpritesLibrary {
class SpriteLibraryService;
}

namespace Frostmere::Runtime::Features::Rewards {

class IRewardFlights;

// The popup-free grant's icons: each entry rises and fades from the middle of the screen.
class RewardFlyUpFade final : public Engine::Component, public Engine::IInjectable, public IRewardFlyUpFade {
public:
    const char* TypeName() const override { return "RewardFlyUpFade"; }
    void Inject(Engine::Container& container) override;
    // The coroutine takes its own copies of the entries and request, since it can outlive the
    // caller's references. Its token is tied to this component as owner, and the task is not
    // awaited here.
    void Play(const std::vector<RewardEntry>& resolved, const FlyUpRequest& request,
              std::function<void(bool)> onFinished) override {
        Run(resolved, request, std::move(onFinished), Engine::CancellationToken::ForOwner(Engine::Ref<Engine::Object>(this)))
            .Forget();
    }
    // Starting rectangle for entries whose request supplies none.
    Engine::Ref<Engine::RectTransform> source;

private:
    // Calls onFinished with true after the launches end, or with false if they were cancelled.
    Engine::Task<void> Run(std::vector<RewardEntry> entries, FlyUpRequest request, std::function<void(bool)> onFinished,
                           Engine::CancellationToken token);
    // These three are borrowed from the container and null until Inject; Run uses them unchecked,
    // so injection must come before Play.
    IRewardFlights* _flights = nullptr;
    const Game::Scripts::Runtime::Core::UI::SpritesLibrary::SpriteLibraryService* _sprites = nullptr;
    const Currencies* _currencies = nullptr;
};

} // namespace Frostmere::Runtime::Features::Rewards
