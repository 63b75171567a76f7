#pragma once
// The chest's screens: tap to open, the result with its rewarded tripling, the collection of
// the coins, the notification prompt on the first and fourth chest, and the way back; the
// window controller that shows a chest's screen; the menu's timed chest button; the free
// chest's card.
#include "engine/async/Task.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"
#include "game/economy/chests/ChestAdverts.h"
#include "game/economy/chests/ChestOpeningService.h"
#include "game/ui/PopupBase.h"
#include "game/ui/TripleItProvider.h"
#include "game/ui/TweenWindow.h"
#include "game/ui/WindowBase.h"

#include <chrono>
#include <map>

namespace Frostmere {
class Timer;
}
namespace Frostmere::UI {
class PopupManager;
}
namespace Frostmere::Runtime::Features::FreeChests {
class FreeChestService;
}

namespace Frostmere::Runtime::Features::Chests::UI {

using Runtime::UI::GameOver::ITripleItProvider;
using Runtime::UI::GameOver::TripleCoinsAvailability;

// The count in the short form; a negative amount (an overflow) reads as the maximum.
std::string ChestCountText(const std::string& format, std::int32_t amount);
// Seconds left rounded up, as minutes and seconds ("15:00").
std::string CountdownText(float secondsLeft);

class RegularRewardResultWindow final : public TweenWindow {
public:
    const char* TypeName() const override { return "RegularRewardResultWindow"; }
    void Construct(ITripleItProvider* tripleItProvider, IChestAdverts* adverts) {
        _tripleItProvider = tripleItProvider;
        _adverts = adverts;
    }

    Engine::Ref<Engine::Text> _countText, _rvFxText, _autoTripleCoinsCountdown;
    Engine::Ref<Engine::GameObject> _continueButton, _rvButton, _rvContinueButton, _autoTripleCoinsTimer, _rvFx;
    std::string _coinsTextFormat;

    void Show(std::int32_t amount, bool isAllowedRewardedVideo);
    void ShowAutoTripleTimer(std::chrono::seconds timeLeft);
    void OnGrantRewarded(int multiplier, std::int32_t newCount);
    void OnRewardedThrown();
    void onClickRewarded();
    void onClickContinue() { OnCollectClicked(); }
    void SetCoinsText(std::int32_t amount);
    void SetCoinsText(float amount);
    std::int32_t CoinsCount() const { return _coinsCount; }

    CallbackList<> OnCollectClicked;
    CallbackList<int> OnRewardedClicked;

private:
    static void ShowPart(const Engine::Ref<Engine::GameObject>& o, bool on) {
        if (o) o->SetActive(on);
    }
    ITripleItProvider* _tripleItProvider = nullptr;
    IChestAdverts* _adverts = nullptr;
    std::int32_t _coinsCount = 0;
};

class RegularRewardNotificationsWindow final : public TweenWindow {
public:
    static constexpr const char* COLLECTED_COUNT_KEY = "collected_chest_count";
    static constexpr const char* NOTIFICATION_REQUEST_KEY_1 = "notification_request_1";
    static constexpr const char* NOTIFICATION_REQUEST_KEY_2 = "notification_request_2";

    const char* TypeName() const override { return "RegularRewardNotificationsWindow"; }
    void Construct(IChestNotifications* notificationsManager) { _notificationsManager = notificationsManager; }
    // The popup that carries the prompt in the game: it shows through the popup manager, and
    // closing it any other way (Escape, a tap beside it) is the player's "later".
    void SetPopup(Frostmere::UI::PopupBase& popup);

    bool TryShow();
    void RequestNotifications();
    void onClickContinue();
    bool IsAsking() const { return _asking; }

    CallbackList<> OnContinueClicked;

private:
    IChestNotifications* _notificationsManager = nullptr;
    bool _permissionRequested = false;
    bool _asking = false; // shown and not answered yet
    Engine::Ref<Frostmere::UI::PopupBase> _popup;
    Engine::Connection _popupHidden;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

class RegularRewardUI final : public Frostmere::UI::WindowBase {
public:
    static constexpr const char* EVENT_KEY = "regular_chest";
    static constexpr const char* EVENT_RV_KEY = "regular_chest_rewarded_video";
    static constexpr const char* RV_LOCATION = "RV_Chest";
    static constexpr const char* INTERSTITIAL_PLACEMENT = "chest_claimed";

    const char* TypeName() const override { return "RegularRewardUI"; }
    void Inject(Engine::Container& container) override;
    void Construct(ChestOpeningService* chestOpeningService, ITripleItProvider* tripleItProvider, IChestAdverts* adverts) {
        _chestOpeningService = chestOpeningService;
        _tripleItProvider = tripleItProvider;
        _interstitialAdsService = adverts;
    }

    RegularRewardResultWindow* _resultWindow = nullptr;
    RegularRewardNotificationsWindow* _notificationsWindow = nullptr;
    TweenWindow* _tapToOpenWindow = nullptr;
    bool _isRegular = true;

    void OnEnable() override;
    void GetReward();
    bool IsOpening() const { return _chestOpened; }

private:
    void Init();
    void OnEmitted(ChestResult result);
    void Collect();
    Engine::Task<> CollectAsync();
    void OnClickRewarded(int multiplier);
    Engine::Task<> GetRewarded(int multiplier);
    void OnCollected();
    void Continue();
    void TryShowChestInterstitial();
    Engine::Task<> Open();

    ChestOpeningService* _chestOpeningService = nullptr;
    Frostmere::UI::PopupManager* _popups = nullptr;
    ITripleItProvider* _tripleItProvider = nullptr;
    IChestAdverts* _interstitialAdsService = nullptr;
    bool _init = false;
    std::vector<RewardItem> _rewardItems;
    bool _chestOpened = false;
    bool _rewardTripled = false;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    std::vector<Engine::Connection> _connections;
};

// Shows the screen of the chest that came on the stage, at once.
class ChestOpeningWindowsController final : public Engine::Component {
public:
    const char* TypeName() const override { return "ChestOpeningWindowsController"; }
    std::vector<std::pair<const ChestConfig*, TweenWindow*>> _chestsToWindowsMap;
    void Construct(ChestOpeningService& service);
    void ShowActualWindow(const ChestConfig& chest);

private:
    std::map<const ChestConfig*, Engine::Ref<TweenWindow>> _windows;
    bool _built = false;
    Engine::Connection _shown;
};

// The menu's timed chest: counts down, then shows its ready look and punches every 3 s; a tap
// when ready opens the chest, with the next countdown committed together with it.
class RegularReward final : public Engine::Component {
public:
    static constexpr const char* TIMER_KEY = "reward_chest";
    static constexpr const char* INIT_KEY = "regular_logined";

    const char* TypeName() const override { return "RegularReward"; }
    float _countdownDuration = 840;
    Engine::Ref<Engine::Text> _timerText;
    Engine::Ref<Engine::GameObject> _timerView, _rewardView;
    // Opens the chest; commit (the next countdown) goes into the step that stores it. False when refused.
    std::function<bool(std::function<void()> commit)> _onReward;
    std::function<void()> _haptic;

    void OnEnable() override;
    void OnDisable() override;
    void OnClick();
    void StartCountdown();
    float SecondsLeft() const { return _timerLeft; }
    bool IsReady() const { return _timerLeft <= 0; }

private:
    void StoreCountdown();
    void RunCountdown();
    Engine::Task<> CountdownRoutine(Engine::CancellationToken token);
    void WriteText();
    void UpdateLooks();
    void ReadyPunch();
    void Punch();
    float _timerLeft = 0;
    Engine::CancellationSource _countdownRoutine;
    std::uint64_t _punches = 0;
};

// The free chest's card on the menu: time left and progress while counting, the ready look and
// a punch when ready; a tap claims it.
class FreeChestView final : public Engine::Component {
public:
    const char* TypeName() const override { return "FreeChestView"; }
    void Construct(FreeChests::FreeChestService* service) { _freeChestsService = service; }
    Engine::Ref<Engine::GameObject> _timerView, _rewardView;
    Engine::Ref<Engine::Text> _timerText;
    std::function<void(float)> _timerProgress;
    std::function<void(bool)> _cardButton; // interactable
    std::function<bool()> _eventLevelActive;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void onClickOpen();
    bool IsReadyShown() const { return _isReady; }

private:
    void Follow(const std::shared_ptr<Timer>& timer);
    void UpdateState();
    void WriteTime();
    void RefreshVisibility();
    void Punch();
    FreeChests::FreeChestService* _freeChestsService = nullptr;
    std::shared_ptr<Timer> _activeTimer;
    bool _isReady = false;
    Engine::Connection _timerChanged;
    std::vector<Engine::Connection> _timerConnections;
    std::vector<Engine::Connection> _bus;
};

} // namespace Frostmere::Runtime::Features::Chests::UI
