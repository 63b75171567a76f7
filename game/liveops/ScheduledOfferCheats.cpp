/*
 * Builds the developer page that shows why an offer is or isn't available, and shifts the debug
 * clocks so its window can be entered on demand. DrawCategory reads the offer clock and asks the
 * controllers directly, then acts on whichever button was pressed. The page and the launch option
 * share MoveClocksTo, so both shift the clocks in the same way. Prepare applies the launch option
 * first; the page itself is only registered with the game scene and made when the container
 * resolves it.
 */
#include "game/liveops/ScheduledOfferCheats.h"

#include "engine/core/Log.h"
#include "engine/di/ContainerBuilder.h"
#include "engine/di/Container.h"
#include "game/devtools/CheatManager.h"
#include "game/liveops/christmas/ChristmasOfferController.h"
#include "game/liveops/coinrush/CoinRushController.h"
#include "game/liveops/offers/OfferClock.h"
#include "game/shell/clocks/DebugClockOffsets.h"
#include "game/shell/clocks/TrustedTime.h"
#include "game/shell/clocks/GameTime.h"
#include "game/shell/clocks/TimeProviderCheatOffset.h"
#include "game/shell/composition/GameLauncher.h"
#include "game/shell/composition/SceneLifetimeScope.h"
#include "game/shell/storage/LocalStorage.h"

#include <fmt/format.h>

namespace Frostmere::Runtime::Cheats {

using Features::ScheduledOffers::IOfferClock;
using Features::ScheduledOffers::ScheduledOfferControllerBase;

namespace {
std::string Mark(bool ok) { return ok ? "yes" : "NO"; }
// Sixteen characters reach as far as the minutes: 2030-12-24T09:30:00Z becomes 2030-12-24T09:30.
std::string Day(DateTime t) { return t.ToRoundTrip().substr(0, 16); }
} // namespace

std::vector<std::string> ScheduledOfferCheats::AvailabilityChecks(const ScheduledOfferControllerBase& offer, bool timeValid) {
    return {fmt::format("Enabled: {}", Mark(offer.IsEnabledAtStart())),
            fmt::format("Schedule loaded: {}", Mark(offer.HasSchedule())),
            fmt::format("Time valid: {}", Mark(timeValid)),
            fmt::format("Window open: {}", Mark(offer.IsScheduleActive())),
            fmt::format("Level gate met: {}", Mark(offer.IsLevelGateMet())),
            fmt::format("Not blocked: {}", Mark(!offer.PurchaseBlocked())),
            fmt::format("Available: {}", Mark(offer.IsAvailable()))};
}

void ScheduledOfferCheats::MoveClocksTo(TimeProviderCheatOffset& offset, DateTime target) {
    // One difference, taken from TrustedTime, goes to both offsets so the clocks stay in step.
    // With now at 10:00, a target of 12:00 gives plus two hours, and one of 09:00 gives minus one
    // hour.
    const TimeSpan by = target - TrustedTime::UtcNow();
    offset.SetOffset(by);
    GameTime::SetOffset(by);
    Engine::Log::Info("[ScheduledOfferCheats] Debug clocks moved to {}", target.ToRoundTrip());
}

void ScheduledOfferCheats::DrawCategory() {
    // Read once per draw, so the heading, the checks and the window lines agree on whether the
    // time is valid.
    const bool valid = _clock.IsTimeValid();
    CheatManager::Label(valid ? "Offer clock: " + _clock.UtcNow().ToRoundTrip().substr(0, 19) : "Offer clock: not valid");
    for (ScheduledOfferControllerBase* offer : _offers) {
        CheatManager::SectionHeader(offer->Config().OfferName());
        CheatManager::Label("Availability checks");
        for (const std::string& line : AvailabilityChecks(*offer, valid)) CheatManager::Label(line);
        const auto* schedule = offer->Schedule();
        // Stays empty without a schedule, without valid time or without a further window, and an
        // empty value also keeps the clock button below from being drawn.
        std::optional<DateTime> next;
        if (schedule && valid) {
            const DateTime now = _clock.UtcNow();
            // Start and end are asked for at the same instant; the end is used on the strength of
            // the start being present.
            if (auto start = schedule->CurrentWindowStartAt(now))
                CheatManager::Label(fmt::format("Window: {} to {}", Day(*start), Day(*schedule->CurrentWindowEndAt(now))));
            next = schedule->NextWindowStartAt(now);
            CheatManager::Label(next ? "Next window: " + Day(*next) : std::string("Next window: none"));
        }
        const auto [open, reset] = CheatManager::ButtonPair("Open Popup", "Reset State", 56);
        if (open) offer->OpenPopupFromShop();
        if (reset) offer->ResetForCheats();
        if (next && CheatManager::Button("Clock To Next Window", 56)) {
            // Lands one hour past the start, so a window opening at 00:00 is entered at 01:00. The
            // window has to last longer than an hour for this to fall inside it.
            MoveClocksTo(_timeOffset, *next + TimeSpan::FromSeconds(3600));
            // Evaluated after the clocks move, so this offer works from the new time at once; the
            // other offers are not prompted here.
            offer->EvaluateNow();
        }
    }
}

void LiveOpsCheatsFeature::Prepare(Engine::Runtime&, LaunchContext&) {
    if (!_devClock) return;
    DateTime target;
    auto parsed = DateTime::ParseRoundTrip(*_devClock);
    // Parsing comes before the build check, so mistyped text is reported even where the offsets
    // are not honoured.
    if (!parsed) {
        Engine::Log::Warning("[ScheduledOfferCheats] --dev-clock wants yyyy-MM-ddTHH:mm:ssZ, not '{}'", *_devClock);
        return;
    }
    // Only a local time is converted: 12:00 at two hours ahead of UTC becomes 10:00. Any other
    // kind is taken as already being UTC.
    target = parsed->Kind() == DateTimeKind::Local ? parsed->ToUniversalTime() : *parsed;
    if (!DebugClockOffsets::HonouredInThisBuild()) return;
    // Stored before the game scene reads the offsets.
    TimeProviderCheatOffset offset;
    ScheduledOfferCheats::MoveClocksTo(offset, target);
}

void LiveOpsCheatsFeature::AddToGameScene(GameSceneBuilder& builder, LaunchContext&) {
    builder.Scope().AddCheat([](Engine::ContainerBuilder& c) {
        // clang-format off
        c.Register<ScheduledOfferCheats>(Engine::Lifetime::Single, [](Engine::Container& r) {
             // The pointers are borrowed from the container, and their order is the order of the
             // sections on the page.
             std::vector<ScheduledOfferControllerBase*> offers{
                 &r.Resolve<Features::ChristmasOffer::ChristmasOfferController>(),
                 &r.Resolve<Features::CoinRush::CoinRushController>()};
             return std::make_unique<ScheduledOfferCheats>(std::move(offers), r.Resolve<IOfferClock>(),
                                                           r.Resolve<TimeProviderCheatOffset>());
         }).As<ICheatCategory>();
        // clang-format on
    });
}

} // namespace Frostmere::Runtime::Cheats
