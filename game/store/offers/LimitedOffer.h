#pragma once
// The limited offer: once the player reaches a level, one currency bundle with a countdown. It
// pops up once, a menu button keeps the time (highlighted near the end), the end brings one last
// chance, and after that or a purchase it never returns. The remote "CVR" data picks the tier.
#include "engine/core/Connection.h"
#include "engine/di/EntryPoints.h"
#include "game/shell/storage/CallbackList.h"
#include "game/shell/types/GameState.h"

#include <string>
#include <vector>

namespace Engine {
class Time;
}
namespace Frostmere {
class IAttemptTracker;
class ILevelsProgressionTracker;
class ITimerService;
struct GameStateChangedEvent;
struct LevelLoadingEndEvent;
} // namespace Frostmere
namespace Frostmere::Store {
class IAPProductData;
class LimitedTimeOfferProductData;
} // namespace Frostmere::Store

namespace Frostmere {

// "mm:ss" of the seconds rounded up, "h:mm:ss" from an hour on.
std::string FormatOfferCountdown(float seconds);

// The offer's popup and its menu button, built with the interface.
class ILimitedOfferPopUp {
public:
    virtual ~ILimitedOfferPopUp() = default;
    virtual void SetProductData(Store::LimitedTimeOfferProductData& product) = 0;
    virtual void SetStoreReviewMode(bool on) = 0;
    virtual void SetNormalMode() = 0;
    virtual void SetLastChanceMode(bool animated) = 0;
    virtual void SetTimerText(float secondsLeft) = 0;
    virtual void SetPurchased() = 0;
    // Waits its turn in the popup queue.
    virtual void Enqueue() = 0;
    virtual void Close() = 0;
    // The last chance is on screen and not bought yet: the one place the bundle still sells.
    virtual bool IsLastChanceOpen() const = 0;
};

class ILimitedOfferButton {
public:
    virtual ~ILimitedOfferButton() = default;
    virtual CallbackList<>& Clicked() = 0;
    virtual void SetTimerText(float secondsLeft) = 0;
    virtual void HighlightLowTimeLeft(bool on, bool force) = 0;
    virtual void SetRequestShow(bool value) = 0;
    virtual void SetRequestHide(bool value) = 0;
};

struct LimitedOfferViews {
    ILimitedOfferPopUp& popup;
    ILimitedOfferButton& button;
};

// The "CVR" data set: which tier is on and how long its countdown runs.
struct LimitedOfferRemote {
    int show[3] = {0, 0, 0};
    int duration[3] = {0, 0, 0};
    bool storeReview = false;
    static LimitedOfferRemote Read();
};

class LimitedOfferController final : public Engine::IStartable, public Engine::ITickable, public Engine::IDisposable {
public:
    static constexpr const char* LIMITED_OFFER_WAS_SHOWN_KEY = "LimitedOfferWasShown";
    static constexpr const char* LIMITED_OFFER_TIMER_KEY = "LimitedOfferTimer";
    static constexpr const char* AnalyticsName = "cvr_offer";

    int proposeOnLevel = 3;
    float highlightOnSecondsLeft = 300;
    float showPopUpDelay = 1;
    float hidePopUpDelay = 1;
    Store::LimitedTimeOfferProductData *cheapOffer = nullptr, *midOffer = nullptr, *expensiveOffer = nullptr;

    LimitedOfferController(const ILevelsProgressionTracker& progression, const IAttemptTracker& attempts, LimitedOfferViews views,
                           ITimerService& timers, const Engine::Time* time);
    ~LimitedOfferController() override { Dispose(); }

    void LoadRemoteConfigs(const LimitedOfferRemote& remote);
    void Start() override;
    void Tick() override;
    void Dispose() override;

    bool CanShowOffer() const;
    Store::LimitedTimeOfferProductData* ActiveOffer() const { return _activeOffer; }
    int OfferSecondsDuration() const { return _offerSecondsDuration; }
    bool IsProposing() const { return _isProposing; }

    void OnLevelLoaded(const LevelLoadingEndEvent&) { RestartProposeTask(); }
    void OnGameStateChanged(const GameStateChangedEvent& e);
    // Checks of the running countdown: what the once-a-second timer update raises.
    void OnTimerUpdate(float secondsRemaining);
    void OnTimerComplete();
    void OnOfferPurchase();

private:
    void RestartProposeTask();
    void StepProposal(float dt);
    void Attach();
    void Detach();
    void UpdateUIStates();
    void ShowLastChance();
    void ShowPopup(const std::string& reason);
    float SecondsLeft() const;

    const ILevelsProgressionTracker& _progression;
    const IAttemptTracker& _attempts;
    ILimitedOfferPopUp& _popup;
    ILimitedOfferButton& _button;
    ITimerService& _timers;
    const Engine::Time* _time;
    Store::LimitedTimeOfferProductData* _activeOffer = nullptr;
    bool _isInited = false, _isOfferEnabled = false, _storeReview = false;
    int _offerSecondsDuration = 0;
    // The proposal in flight: 0 waiting for the popup, 1 waiting out the show delay.
    bool _isProposing = false;
    int _proposalStep = 0;
    float _proposalWait = 0;
    // Attached to the running countdown (once, however often a level load re-attaches).
    bool _attached = false;
    int _lastWholeSecond = -1;
    float _hideIn = -1;
    GameState _currentGameState = GameState::Menu;
    bool _isTimerExpired = false;
    bool _started = false;
    Engine::Connection _click, _purchased;
    std::vector<Engine::Connection> _bus;
};

} // namespace Frostmere
