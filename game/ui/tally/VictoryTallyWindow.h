#pragma once
// The victory tally's window: builds a tally from a stopped run, keeps the run's reward waiting
// until the tally grants it (a cancel or a closed window grants what waits), serves the triple,
// continue and tap buttons, and reports the earn transactions.
#include "engine/async/CancellationToken.h"
#include "engine/async/Task.h"
#include "engine/core/Connection.h"
#include "engine/di/IInjectable.h"
#include "game/ui/TripleItProvider.h"
#include "game/ui/TweenWindow.h"
#include "game/ui/tally/RunRewardLedger.h"
#include "game/ui/tally/VictoryTallyPresenter.h"

#include <memory>
#include <optional>
#include <string>

namespace Frostmere {
class IHaptics;
}

namespace Frostmere {
class Currencies;
class Currency;
} // namespace Frostmere
namespace Frostmere::Analytics {
class GameplayVirtualCurrencyAnalyticsBatcher;
}
namespace Frostmere::UI {
class IIncomeCurrencySource;
struct GameOverRewards;
} // namespace Frostmere::UI

namespace Frostmere::Runtime::UI::GameOver {

// Where the window reports that a rewarded video is on offer (the analytics offer it).
class IRewardedOfferAnalytics {
public:
    virtual ~IRewardedOfferAnalytics() = default;
    virtual void RewardedOffer(const std::string& location, const std::string& type, const std::string& variant) = 0;
};

class VictoryTallyWindow final : public TweenWindow, public Engine::IInjectable {
public:
    static constexpr const char* EventKey = "game_over";
    static constexpr const char* EventKeyRewardedVideo = "game_over_rewarded_video";
    static constexpr const char* EventKeyTicketMultiplier = "game_over_ticket_multiplier";
    static constexpr int MinRunMultiplier = 1;
    static constexpr std::chrono::seconds DebugAutoTripleTimeLeft{28 * 60 + 32};
    const char* TypeName() const override { return "VictoryTallyWindow"; }

    void Construct(Analytics::GameplayVirtualCurrencyAnalyticsBatcher* analyticsBatcher, ITripleItProvider& tripleItProvider,
                   Currencies& currencies, Frostmere::UI::IIncomeCurrencySource* incomeSource, VictoryTallyDebugHub* debugHub,
                   IVictoryTallyFlights* flights);
    void Inject(Engine::Container& container) override;
    void SetView(IVictoryTallyView* view) { _view = view; }
    void SetOfferAnalytics(IRewardedOfferAnalytics* analytics) { _offerAnalytics = analytics; }
    void RaiseRewardedOffer();
    void SetReducedMotion(bool reduced) { _reducedMotion = reduced; }
    VictoryTallyTimings& Timings() { return _timings; }
    VictoryTallyPresenter* Presenter() const { return _presenter.get(); }

    Engine::Task<VictoryTallyOutcome> Show(const Frostmere::UI::GameOverRewards& info, Engine::CancellationToken token);
    void SetPaused(bool paused);
    void PlayDebug(const VictoryTallyDebugRequest& request);

    void OnClickTripleIt();
    void OnClickContinue();
    void OnTap();

    Currency* IncomeCurrency() const;
    Currency* GemCurrency() const;
    float TripleMultiplier() const;
    std::string EventKeyFor(const std::string& bonusId) const;
    static void RaiseEarn(Currency* currency, std::int32_t amount, const std::string& eventKey);

    void OnDestroy() override;

private:
    Engine::Task<VictoryTallyOutcome> Play(VictoryTallyInput input, TripleCoinsAvailability availability,
                                           std::chrono::seconds autoTripleTimeLeft, int tripleBonusMultiplier,
                                           Engine::CancellationToken token);
    void Grant(const VictoryTallyResult& result);
    void RaiseEarnAnalytics(const VictoryTallyResult& result);
    // What a cancelled, destroyed or interrupted tally paid from the ledger, as earns under the
    // run's key, so that analytics and the tasks see it as they see a finished tally.
    void RaisePaidEarn(const std::optional<PendingRunReward>& paid, Currency* coins);
    void OnRewardedVideoResult(bool success);
    void OnProcessCancelled();
    void Close();

    IVictoryTallyView* _view = nullptr;
    VictoryTallyTimings _timings;
    VictoryBonusCatalog _catalog = VictoryBonusCatalog::Default();
    bool _reducedMotion = false;
    Analytics::GameplayVirtualCurrencyAnalyticsBatcher* _analyticsBatcher = nullptr;
    ITripleItProvider* _tripleItProvider = nullptr;
    Currencies* _currencies = nullptr;
    Frostmere::UI::IIncomeCurrencySource* _incomeSource = nullptr;
    VictoryTallyDebugHub* _debugHub = nullptr;
    IVictoryTallyFlights* _flights = nullptr;
    IRewardedOfferAnalytics* _offerAnalytics = nullptr;
    IHaptics* _haptics = nullptr;
    std::unique_ptr<VictoryTallyPresenter> _presenter;
    bool _rewarded = false, _dryRun = false;
    VictoryTallyInput _input;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    Engine::Connection _debugConnection;
};

} // namespace Frostmere::Runtime::UI::GameOver
