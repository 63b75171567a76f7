/*
 * Turns a list of granted rewards into simultaneous fly-up launches and reports once they have
 * ended. Run picks an icon count, sound, sprite and starting rectangle per entry, hands them to
 * the flight service and awaits the launches together. Inject must have supplied the services
 * before Run is used.
 */
#include "game/economy/rewards/ui/RewardFlyUpFade.h"

#include "engine/async/WhenAll.h"
#include "engine/di/Container.h"
#include "game/economy/rewards/ui/RewardFlights.h"
#include "game/economy/rewards/ui/SpriteLibrary.h"
#include "game/run/collectables/CollectableSounds.h"
#include "game/shell/currencies/Currencies.h"

#include <algorithm>

namespace Frostmere::Runtime::Features::Rewards {

using Game::Scripts::Runtime::Core::UI::SpritesLibrary::SpriteLibraryService;

void RewardFlyUpFade::Inject(Engine::Container& container) {
    _flights = &container.Resolve<IRewardFlights>();
    _sprites = &container.Resolve<SpriteLibraryService>();
    _currencies = &container.Resolve<Currencies>();
}

Engine::Task<void> RewardFlyUpFade::Run(std::vector<RewardEntry> entries, FlyUpRequest request,
                                        std::function<void(bool)> onFinished, Engine::CancellationToken token) {
    bool finished = true;
    try {
        std::vector<Engine::Task<void>> flights;
        for (const auto& entry : entries) {
            Currency* currency = nullptr;
            const bool perk = PerkRewards::IsPerk(entry.Type);
            // Entries that are neither a perk nor a known currency are skipped. For a perk the
            // lookup is not made and currency stays null, so the lines below must test perk before
            // using it. A currency share of 12 with a limit of 8 flies 8 icons; a share of 0 still
            // flies one.
            if (!perk && !RewardExtensions::TryGet(*_currencies, entry.Type, currency)) continue;
            // A perk flies one icon with the tickets' sound; a currency its share, with its own.
            const int count = perk ? 1 : std::max(1, std::min(currency->GetCountToSpawn(entry.Amount), request.maxIcons));
            const Currency& voice = perk ? _currencies->Tickets() : *currency;
            FlightOptions options;
            options.collectSound = Collectables::CollectableSounds::Get(voice.CollectSound);
            // The request may name a rectangle per reward type; the component's own is the
            // fallback, and an entry with neither is skipped.
            const Engine::RectTransform* from = request.sourceFor ? request.sourceFor(entry.Type) : nullptr;
            if (!from) from = source.Get();
            if (!from) continue;
            flights.push_back(
                _flights->LaunchFlyUpFadeAsync(_sprites->GetRewardSprite(entry.Type), *from, count, options, token));
        }
        co_await Engine::WhenAll(std::move(flights));
    } catch (const Engine::OperationCancelledException&) {
        // Cancellation is absorbed here so that the caller still hears back, with false. A list
        // that launched nothing reports true.
        finished = false;
    }
    onFinished(finished);
}

} // namespace Frostmere::Runtime::Features::Rewards
