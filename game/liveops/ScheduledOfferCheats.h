#pragma once
// The developer panel's page "Offers" (builds with the tools): each scheduled offer's
// availability checks, its window, and moving the debug clocks into its next window. The
// tools' feature for the offers also takes --dev-clock, which sets the debug clocks at launch.
#include "game/devtools/ICheatCategory.h"
#include "game/shell/clocks/DateTime.h"
#include "game/shell/composition/GameFeature.h"

#include <optional>
#include <string>
#include <vector>

namespace Frostmere {
class TimeProviderCheatOffset;
}
namespace Frostmere::Runtime::Features::ScheduledOffers {
class ScheduledOfferControllerBase;
class IOfferClock;
} // namespace Frostmere::Runtime::Features::ScheduledOffers

namespace Frostmere::Runtime::Cheats {

class ScheduledOfferCheats final : public ICheatCategory {
public:
    ScheduledOfferCheats(std::vector<Features::ScheduledOffers::ScheduledOfferControllerBase*> offers,
                         const Features::ScheduledOffers::IOfferClock& clock, TimeProviderCheatOffset& timeOffset)
        : _offers(std::move(offers)), _clock(clock), _timeOffset(timeOffset) {}
    const std::string& Name() const override { return _name; }
    void Begin() override {}
    void End() override {}
    void DrawCategory() override;

    // The lines the page shows for an offer: each check and its state.
    static std::vector<std::string> AvailabilityChecks(const Features::ScheduledOffers::ScheduledOfferControllerBase& offer,
                                                       bool timeValid);
    // Moves both debug clocks so that now is `target` (UTC).
    static void MoveClocksTo(TimeProviderCheatOffset& offset, DateTime target);

private:
    std::vector<Features::ScheduledOffers::ScheduledOfferControllerBase*> _offers;
    const Features::ScheduledOffers::IOfferClock& _clock;
    TimeProviderCheatOffset& _timeOffset;
    std::string _name = "Offers";
};

class LiveOpsCheatsFeature final : public GameFeature {
public:
    // devClock: "yyyy-MM-ddTHH:mm:ssZ" (or "yyyy-MM-dd"), the instant the debug clocks move to.
    explicit LiveOpsCheatsFeature(std::optional<std::string> devClock = {}) : _devClock(std::move(devClock)) {}
    void Prepare(Engine::Runtime& runtime, LaunchContext& context) override;
    void AddToGameScene(GameSceneBuilder& builder, LaunchContext& context) override;

private:
    std::optional<std::string> _devClock;
};

} // namespace Frostmere::Runtime::Cheats
