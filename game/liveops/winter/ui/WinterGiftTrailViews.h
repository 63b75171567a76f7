/*
 * Connects the calendar's controller to the engine's widgets. Each popup, and the menu button too,
 * joins an engine-facing base to an interface the controller can work with. Widgets come in
 * through SetParts, display data through Refresh or the small setters, and presses go back out
 * through callback lists. Calls that play an animation take a Done callback, and the PendingDone
 * members beside the tweens are there to deliver it.
 */
#pragma once
// The winter gift calendar's screens: the intro, the calendar with its 24 door cells, progress,
// countdown and day-25 tile, the missed-days offer and the main menu's button. They show what
// the controller hands them and report presses; the rules live in the controller.
#include "engine/core/Component.h"
#include "engine/core/Connection.h"
#include "engine/core/Ref.h"
#include "engine/tween/Tween.h"
#include "game/liveops/ui/ScheduledOfferViews.h"
#include "game/liveops/winter/WinterGiftTrailController.h"
#include "game/ui/PopupBase.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/IRectDimensionsListener.h"
#include "engine/ui/Text.h"
#include "game/economy/rewards/ui/RewardWidgets.h"
#include "game/ui/layout/MaskPeelCover.h"
#include "game/shell/utility/CountdownTimerLabel.h"
#include "game/ui/TweenButton.h"

#include <string>
#include <vector>

namespace Engine {
class Button;
class CanvasGroup;
class Container;
class GameObject;
class Image;
class RectTransform;
class Text;
} // namespace Engine

namespace Frostmere::UI {
class ScreenKit;
class TweenButton;
} // namespace Frostmere::UI

namespace Frostmere::Utility {
class CountdownTimerLabel;
}

namespace Frostmere::Runtime::Features::Rewards {
class LiveOpsRewardEntryWidget;
class RewardWidget;
} // namespace Frostmere::Runtime::Features::Rewards

namespace Frostmere::Runtime::Features::WinterGiftTrail::UI {

// Calls a waiting animation's end once: when it ends, or when its view goes away first.
class PendingDone {
public:
    // Takes the callback by value, so the caller need not keep its own copy alive until the
    // animation ends.
    void Set(Done done);
    void Fire();

private:
    Done _done;
};

// One door of the calendar, showing a day's state, colour and rewards. It listens for changes to
// its own size because the reward row has to fit the room the door has.
class WinterGiftTrailDayCellWidget final : public Engine::Component, public Engine::IRectDimensionsListener {
public:
    enum Color : int { GreenColor = 0, RedColor = 1, YellowColor = 2 };
    const char* TypeName() const override { return "WinterGiftTrailDayCellWidget"; }
    // Hands all the widgets over in one call. The pointers own nothing and start as null. The cell
    // has an Engine::Ref member for each of them as well, so a new part needs both an entry here
    // and a Ref below.
    struct Parts {
        Engine::Button* button = nullptr;
        Engine::Image* door = nullptr; // the cover over a closed door, in the cell's colour
        Frostmere::Runtime::UI::MaskPeelCover* peel = nullptr; // peels the door away once claimed
        Engine::Image* flap = nullptr;                         // the door's folded back
        Engine::GameObject* claimedRoot = nullptr;
        Engine::GameObject* readyGlow = nullptr;
        Engine::GameObject* missedBadge = nullptr;
        Engine::Text* headerLabel = nullptr;
        Engine::Text* dayLabel = nullptr;
        Engine::GameObject* specialIcon = nullptr;
        Rewards::LiveOpsRewardEntryWidget* rewards = nullptr;
        Engine::RectTransform* rewardsRow = nullptr;
    };
    void SetParts(const Parts& parts);
    // Keeps the service's address, not a copy, so the service must outlive the cell's use of it.
    // Until this is called the pointer is null.
    void Bind(const Rewards::RewardGranterService& rewardGranterService) { _rewardGranterService = &rewardGranterService; }
    void Refresh(const WinterGiftTrailDayDisplayData& data);
    void SetState(WinterGiftTrailDayState state);
    void SetAlternate(bool value);
    void PlayOpened(Done done);
    // Claiming a door looks the same as opening it. The callback is moved on, so it still has one
    // holder and one end to report.
    void PlayClaimed(Done done) { PlayOpened(std::move(done)); }
    CallbackList<int>& Pressed() { return _pressed; }

    int Day() const { return _day; }
    bool IsSpecial() const { return _isSpecial; }
    // A special day is wider in the grid. With the default span, a special door beside two plain
    // ones takes 2 + 1 + 1 = 4 columns.
    int ColumnSpan() const { return _isSpecial ? _specialColumnSpan : 1; }
    Color ShownColor() const { return _color; }
    WinterGiftTrailDayState ShownState() const { return _state; }
    int RewardCount() const { return _rewardCount; }
    void FitRewards();

    std::string _header = "DAY";
    std::string _specialHeader = "SPECIAL DAY";
    int _specialColumnSpan = 2;
    float _rewardWidth = 100;
    float _openDuration = 0.45f;
    float _peelDuration = 0.7f;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    // The room for rewards depends on the cell's size, which layout can change without new data
    // arriving, so the row is fitted again on each size change.
    void OnRectDimensionsChanged() override { FitRewards(); }

private:
    void ApplyColor();
    void ApplyClaimedPresentation();
    void ApplyDrawOrder();

    Parts _parts;
    Engine::Ref<Engine::Button> _button;
    Engine::Ref<Engine::Image> _door, _flap;
    Engine::Ref<Frostmere::Runtime::UI::MaskPeelCover> _peel;
    Engine::Ref<Engine::GameObject> _claimedRoot, _readyGlow, _missedBadge, _specialIcon;
    Engine::Ref<Engine::Text> _headerLabel, _dayLabel;
    Engine::Ref<Rewards::LiveOpsRewardEntryWidget> _rewards;
    Engine::Ref<Engine::RectTransform> _rewardsRow;
    // Not owned, and null until Bind.
    const Rewards::RewardGranterService* _rewardGranterService = nullptr;
    LiveOpsReward _preview;
    // Both start at 0, so Day() and RewardCount() return 0 for a cell that has not been given its
    // data yet.
    int _rewardCount = 0, _day = 0;
    WinterGiftTrailDayState _state = WinterGiftTrailDayState::Future;
    Color _color = GreenColor;
    bool _isSpecial = false, _isAlternate = false;
    Engine::Tween _open;
    // Belongs to the _open tween. Whoever ends or drops that tween must also fire this, or the
    // caller that waits for the door to open would never go on.
    PendingDone _openDone;
    CallbackList<int> _pressed;
    Engine::Connection _click;
};

// Holds the door cells and the day-25 tile. Day 25 is not one of the doors, so it has its own
// button, press list and claim animation, while the calls that take a day number are about the
// doors.
class WinterGiftTrailCalendarPopup final : public Frostmere::UI::PopupBaseOf<WinterGiftTrailCalendarPopup>,
                                           public IWinterGiftTrailCalendarPopup {
public:
    const char* TypeName() const override { return "WinterGiftTrailCalendarPopup"; }
    std::string AnalyticsName() const override { return "winter_gift_trail_calendar"; }
    // The calendar keeps a Ref for each of these too, so a part added here needs its Ref among the
    // members below.
    struct Parts {
        std::vector<WinterGiftTrailDayCellWidget*> dayCells;
        Engine::RectTransform* grid = nullptr;
        Engine::Image* progressFill = nullptr;
        Engine::Text* progressLabel = nullptr;
        Utility::CountdownTimerLabel* timerLabel = nullptr;
        Engine::RectTransform* day25AnimationTarget = nullptr;
        Engine::GameObject* day25LockedRoot = nullptr;
        Engine::GameObject* day25ReadyEffects = nullptr;
        Engine::Button* day25Button = nullptr;
        Frostmere::UI::TweenButton* infoButton = nullptr;
        Frostmere::UI::TweenButton* closeButton = nullptr;
        Engine::CanvasGroup* interactionGroup = nullptr;
    };
    void SetParts(const Parts& parts);
    void Bind(const Rewards::RewardGranterService& rewardGranterService);
    void Inject(Engine::Container& container) override;

    CallbackList<int>& DayPressed() override { return _dayPressed; }
    CallbackList<>& Day25Pressed() override { return _day25Pressed; }
    CallbackList<>& InfoPressed() override { return _infoPressed; }
    void Refresh(const WinterGiftTrailDisplayData& data) override;
    void PlayDayClaimed(int day, Done done) override;
    void PlayDayOpened(int day, Done done) override;
    void PlayDay25Claimed(Done done) override;
    void SetInteractable(bool value) override;
    // The PopupBase:: prefix matters: an unqualified Show would call this override again and never
    // return. The same goes for Close and for the other forwarding overrides in these views.
    void Show(const std::string& reason) override { PopupBase::Show(reason); }
    void Close() override { PopupBase::Close(); }
    bool IsShowing() const override;
    WinterGiftTrailDayCellWidget* Cell(int day) const;
    const std::string& ProgressText() const;

    float _day25PunchScale = 0.1f;
    float _day25PunchDuration = 0.4f;
    void Awake() override;
    void OnDestroy() override;

private:
    Parts _parts;
    std::vector<Engine::Ref<WinterGiftTrailDayCellWidget>> _dayCells;
    Engine::Ref<Engine::Image> _progressFill;
    Engine::Ref<Engine::Text> _progressLabel;
    Engine::Ref<Utility::CountdownTimerLabel> _timerLabel;
    Engine::Ref<Engine::RectTransform> _day25AnimationTarget, _grid;
    Engine::Ref<Engine::GameObject> _day25LockedRoot, _day25ReadyEffects;
    Engine::Ref<Engine::Button> _day25Button;
    Engine::Ref<Frostmere::UI::TweenButton> _infoButton, _closeButton;
    Engine::Ref<Engine::CanvasGroup> _interactionGroup;
    Engine::Tween _punch;
    // Pairs with the _punch tween as _openDone does with a cell's _open, but for the day-25 tile,
    // so a door and the tile can each have a callback waiting.
    PendingDone _punchDone;
    CallbackList<int> _dayPressed;
    CallbackList<> _day25Pressed, _infoPressed;
    std::vector<Engine::Connection> _connections;
};

// Reports the go button's press and the end of hiding. It has no list for its close button, so a
// listener that must react to either way out should use HideCompleted.
class WinterGiftTrailIntroPopup final : public Frostmere::UI::PopupBaseOf<WinterGiftTrailIntroPopup>,
                                        public IWinterGiftTrailIntroPopup {
public:
    const char* TypeName() const override { return "WinterGiftTrailIntroPopup"; }
    std::string AnalyticsName() const override { return "winter_gift_trail_intro"; }
    void SetParts(Frostmere::UI::TweenButton* letsGoButton, Frostmere::UI::TweenButton* closeButton);
    CallbackList<>& LetsGoPressed() override { return _letsGoPressed; }
    // Hands out the popup base's own list instead of a second one, so nothing has to be passed on
    // between them.
    CallbackList<>& HideCompleted() override { return OnHideComplete; }
    void Show(const std::string& reason) override { PopupBase::Show(reason); }
    void ShowOnTop() override { PopupBase::ShowOnTop(); }
    void Close() override { PopupBase::Close(); }

    void Awake() override;
    void OnDestroy() override;

private:
    Engine::Ref<Frostmere::UI::TweenButton> _letsGoButton, _closeButton;
    CallbackList<> _letsGoPressed;
    std::vector<Engine::Connection> _connections;
};

// Offers to open the missed days. Unlike the intro and the calendar it adds no plain Show, only
// ShowOnTop, because it comes up over another popup.
class WinterGiftTrailMissedDaysPopup final : public Frostmere::UI::PopupBaseOf<WinterGiftTrailMissedDaysPopup>,
                                             public IWinterGiftTrailMissedDaysPopup {
public:
    const char* TypeName() const override { return "WinterGiftTrailMissedDaysPopup"; }
    std::string AnalyticsName() const override { return "winter_gift_trail_missed_days"; }
    // Kept only as plain pointers in _parts, with no Ref members beside them as the cell and
    // calendar have, so the widgets must live for as long as the popup uses them.
    struct Parts {
        Engine::Text* missedCountLabel = nullptr;
        Engine::Text* missingLabel = nullptr;
        Engine::Image* progressFill = nullptr;
        Engine::Text* progressLabel = nullptr;
        Engine::Text* offerLabel = nullptr;
        Engine::RectTransform* rewardsViewport = nullptr;
        Engine::RectTransform* rewardsContent = nullptr;
        Frostmere::UI::TweenButton* openButton = nullptr;
        Engine::Text* openLabel = nullptr;
        Engine::Text* priceLabel = nullptr;
        Frostmere::UI::TweenButton* closeButton = nullptr;
        Frostmere::UI::ScreenKit* kit = nullptr;
    };
    void SetParts(const Parts& parts);
    void Inject(Engine::Container& container) override;

    CallbackList<>& OpenPressed() override { return _openPressed; }
    void Refresh(const WinterGiftTrailMissedDaysDisplayData& data) override;
    // The flag says whether the popup beneath stays visible, and goes to the base unchanged.
    void ShowOnTop(bool keepUnderlyingPopupVisible) override { PopupBase::ShowOnTop(keepUnderlyingPopupVisible); }
    void Close() override { PopupBase::Close(); }
    bool IsShowing() const override;
    std::size_t ShownRewardCount() const;
    Rewards::RewardWidget* RewardAt(std::size_t i) const;

    // {0} is the number of missing days and {1} the number needed. With 3 and 24 it reads "3 DAYS
    // MISSING!" and then "You need all 24 days in order to open Day 25." The colour tags are part
    // of the text, so an edited or translated string must keep them along with both placeholders.
    std::string _missingFormat =
        "<color=#3E82E6>{0} DAYS MISSING!</color>\nYou need all {1} days in order to open <color=#FFD200>Day 25</color>.";
    // Takes one number, as _openFormat does, so a {1} here would have no value to show.
    std::string _offerFormat = "You can still open {0} days\nto unlock <color=#FFD200>Day 25</color>!";
    std::string _openFormat = "OPEN {0} DAYS";
    float _rewardSize = 110, _rewardSpacing = 14, _rewardPadding = 20;

    void Awake() override;
    void OnDestroy() override;

private:
    Parts _parts;
    // Not owned, and null at first. The container must outlive the popup's use of it.
    Engine::Container* _resolver = nullptr;
    std::vector<Engine::Ref<Rewards::RewardWidget>> _rewardWidgets;
    CallbackList<> _openPressed;
    std::vector<Engine::Connection> _connections;
};

// Adds a day number, a notification dot and a closing countdown to the shared offer button. Where
// the interface and that button use the same name, the override here passes the call on to the
// button's version.
class WinterGiftTrailMenuButton final : public ScheduledOffers::UI::ScheduledOfferMenuButton, public IWinterGiftTrailMenuButton {
public:
    const char* TypeName() const override { return "WinterGiftTrailMenuButton"; }
    void SetParts(Engine::Text* dayLabel, Engine::GameObject* notificationDot);

    // Returns the shared button's own list, so listeners added through either type end up in one
    // place.
    CallbackList<>& OnClick() override { return ScheduledOfferMenuButton::OnClick(); }
    void SetDay(int day) override;
    void StartCountdown(TimeSpan timeUntilClose) override;
    void SetNotification(bool value) override;
    void SetRequestShow(bool value) override { ScheduledOfferMenuButton::SetRequestShow(value); }
    void SetRequestHide(bool value) override { ScheduledOfferMenuButton::SetRequestHide(value); }
    bool NotificationShown() const;

    void OnEnable() override;

private:
    void RestartCountdown();
    double RealSeconds() const;
    Engine::Ref<Engine::Text> _dayLabel;
    Engine::Ref<Engine::GameObject> _notificationDot;
    // Starts at -1 and not 0, so a button that was never given a closing time can be told from one
    // whose time is 0.
    double _closeTime = -1;
};

} // namespace Frostmere::Runtime::Features::WinterGiftTrail::UI
