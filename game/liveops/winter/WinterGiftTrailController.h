#pragma once
// Runs the winter gift calendar: once a second it works out the day, moves the doors on and
// closes the season at its end; it keeps the menu button up to date, opens the intro and the
// calendar by themselves once a day, and runs the player's doors, recoveries, the purchase of
// missed doors and the day-25 gift. Each claim or purchase is saved as one step (its marks, its
// queued rewards, its diamonds) before any animation plays.
#include "engine/core/Connection.h"
#include "engine/di/EntryPoints.h"
#include "game/liveops/winter/WinterGiftTrail.h"
#include "game/shell/currencies/IDiamondSpending.h"
#include "game/shell/storage/CallbackList.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Engine {
class Time;
}

namespace Frostmere {
class Currencies;
class ILevelsProgressionTracker;
struct GameStateChangedEvent;
struct PreloadingCompleteEvent;
namespace Runtime::UI::GameOver {
class IRewardedVideos;
}
namespace Runtime::Core::Services {
class IGameStateTracker;
}
} // namespace Frostmere

namespace Frostmere::Runtime::Features::Rewards {
class RewardGranterController;
class RewardGranterService;
} // namespace Frostmere::Runtime::Features::Rewards

namespace Frostmere::Runtime::Features::WinterGiftTrail {

using Done = std::function<void()>;

class IWinterGiftTrailCalendarPopup {
public:
    virtual ~IWinterGiftTrailCalendarPopup() = default;
    virtual CallbackList<int>& DayPressed() = 0;
    virtual CallbackList<>& Day25Pressed() = 0;
    virtual CallbackList<>& InfoPressed() = 0;
    virtual void Refresh(const WinterGiftTrailDisplayData& data) = 0;
    virtual void PlayDayClaimed(int day, Done done) = 0;
    virtual void PlayDayOpened(int day, Done done) = 0;
    virtual void PlayDay25Claimed(Done done) = 0;
    virtual void SetInteractable(bool value) = 0;
    virtual void Show(const std::string& reason) = 0;
    virtual void Close() = 0;
    virtual bool IsShowing() const = 0;
};

class IWinterGiftTrailIntroPopup {
public:
    virtual ~IWinterGiftTrailIntroPopup() = default;
    virtual CallbackList<>& LetsGoPressed() = 0;
    virtual CallbackList<>& HideCompleted() = 0;
    virtual void Show(const std::string& reason) = 0;
    virtual void ShowOnTop() = 0;
    virtual void Close() = 0;
};

class IWinterGiftTrailMissedDaysPopup {
public:
    virtual ~IWinterGiftTrailMissedDaysPopup() = default;
    virtual CallbackList<>& OpenPressed() = 0;
    virtual void Refresh(const WinterGiftTrailMissedDaysDisplayData& data) = 0;
    virtual void ShowOnTop(bool keepUnderlyingPopupVisible) = 0;
    virtual void Close() = 0;
    virtual bool IsShowing() const = 0;
};

class IWinterGiftTrailMenuButton {
public:
    virtual ~IWinterGiftTrailMenuButton() = default;
    virtual CallbackList<>& OnClick() = 0;
    virtual void SetDay(int day) = 0;
    virtual void StartCountdown(TimeSpan timeUntilClose) = 0;
    virtual void SetNotification(bool value) = 0;
    virtual void SetRequestShow(bool value) = 0;
    virtual void SetRequestHide(bool value) = 0;
};

// Where the controller finds its views; any of them may be missing in a scene without the menu.
// The views the calendar drives, built with the interface, and the store it sends a player short
// of diamonds to.
struct WinterGiftTrailViews {
    static constexpr const char* IntroPopupId = "WinterGiftTrailIntro";
    static constexpr const char* CalendarPopupId = "WinterGiftTrailCalendar";
    static constexpr const char* MissedDaysPopupId = "WinterGiftTrailMissedDays";
    IWinterGiftTrailIntroPopup& intro;
    IWinterGiftTrailCalendarPopup& calendar;
    IWinterGiftTrailMissedDaysPopup& missedDays;
    IWinterGiftTrailMenuButton& menuButton;
    std::function<void(const std::string& source)> openStore;
};

class WinterGiftTrailController final : public Engine::IInitializable,
                                        public Engine::IStartable,
                                        public Engine::ITickable,
                                        public Engine::IDisposable,
                                        public IDiamondSpending {
public:
    static constexpr float REEVALUATE_INTERVAL_SECONDS = 1.0f;

    // time: its scaled seconds pace the once-a-second evaluation (none: only Advance does).
    WinterGiftTrailController(const WinterGiftTrailConfig& config, const IWinterGiftTrailClock& clock,
                              WinterGiftTrailService& service, const Runtime::Core::Services::IGameStateTracker& gameState,
                              const ILevelsProgressionTracker& levels, WinterGiftTrailViews views,
                              Rewards::RewardGranterController& granterController, Rewards::RewardGranterService& granterService,
                              Currencies& currencies, Runtime::UI::GameOver::IRewardedVideos& videos, const Engine::Time* time);
    ~WinterGiftTrailController() override;
    WinterGiftTrailController(const WinterGiftTrailController&) = delete;
    WinterGiftTrailController& operator=(const WinterGiftTrailController&) = delete;

    void Initialize() override;
    void Start() override;
    void Tick() override;
    void Dispose() override;
    void Advance(float seconds);
    void Evaluate();

    void OnDayPressed(int day);
    void OnDay25Pressed();
    void OnOpenMissedDaysPressed();
    void OnMenuButtonClick();

    bool IsTrailActive() const;
    bool IsDay25Reached() const { return _today > WinterGiftTrailCalendar::DoorCount; }
    // The missed doors are for sale (from the gift's day, while any is missed).
    bool CanSpendDiamonds() const override;
    bool CanClaimDay25() const;
    bool HasNotification() const;
    bool IsBusy() const { return _isBusy; }
    int Today() const { return _today; }
    std::int32_t MissedDaysPrice() const;
    WinterGiftTrailDisplayData BuildDisplayData() const;
    WinterGiftTrailMissedDaysDisplayData BuildMissedDaysDisplayData() const;

private:
    bool TryGetToday(int& today);
    bool Sync(int today);
    void RefreshUI();
    void RefreshMenuButton();
    void TryShowAutoPopup();
    void ShowCalendar(const std::string& reason);
    bool IsInMenu() const;
    bool IsLevelGateMet(const WinterGiftTrailRemoteData& data) const;
    bool ShouldShowIntro() const;
    bool ShouldAutoOpenCalendar() const;
    DateTime LocalNow() const;
    Rewards::RewardTransactionInfo Transaction(const std::string& buttonId) const;

    void OnPreloadingComplete(const PreloadingCompleteEvent&);
    void OnGameStateChanged(const GameStateChangedEvent& e);
    void OnIntroLetsGoPressed();
    void OnIntroHidden();
    void OnInfoPressed();

    // Runs a player flow with the calendar's input off; `finish` is handed to the flow, which
    // calls it once, however it ends.
    void RunExclusive(std::function<void(Done finish)> flow);
    void ClaimDay(int day, Done finish);
    void RecoverDay(int day, Done finish);
    void ClaimDay25(Done finish);
    void OpenMissedDays(std::vector<int> days, Done finish);
    void ShowPendingRewards(Done done);
    void ExpireNow(const WinterGiftTrailRemoteData& data);
    // Wraps a callback so it does nothing once the controller is disposed.
    Done Guard(Done done);

    const WinterGiftTrailConfig& _config;
    const IWinterGiftTrailClock& _clock;
    WinterGiftTrailService& _service;
    const Runtime::Core::Services::IGameStateTracker& _gameState;
    const ILevelsProgressionTracker& _levels;
    WinterGiftTrailViews _views;
    Rewards::RewardGranterController& _granterController;
    Rewards::RewardGranterService& _granterService;
    Currencies& _currencies;
    Runtime::UI::GameOver::IRewardedVideos& _videos;
    const Engine::Time* _time;

    bool _isEnabled = false, _isPreloadingComplete = false, _isBusy = false, _reopenMissedDaysOnMenu = false,
         _introQueued = false, _isMenuButtonShown = false;
    int _today = 0;
    DateTime _startDate;
    TimeSpan _zoneOffset;
    std::optional<WinterGiftTrailRemoteData> _data; // the record of the last day computation
    float _untilEvaluate = -1; // below 0: the loop is not running
    IWinterGiftTrailIntroPopup* _introPopup = nullptr;
    IWinterGiftTrailCalendarPopup* _calendarPopup = nullptr;
    IWinterGiftTrailMissedDaysPopup* _missedDaysPopup = nullptr;
    IWinterGiftTrailMenuButton* _menuButton = nullptr;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    std::vector<Engine::Connection> _connections;
};

} // namespace Frostmere::Runtime::Features::WinterGiftTrail
