/*
 * Declares the components behind the task lists, the weekly milestone track and the popups around
 * them, mostly as interfaces whose bodies are compiled elsewhere. A component gets its scene
 * objects first, as a Parts struct of plain pointers through SetParts, and its services afterwards
 * through Construct or a Setup call, so the screens need both steps before they are shown. The
 * three list screens own a row coordinator, which moves the rows made by the factory given along
 * with the parts. Claims of weekly tasks pass through the milestone track, and the weekly popup
 * asks the weekly screen whether a claim animation still runs.
 */
#pragma once
// The task screens: the daily list with its round-reward panel, the weekly board with its day
// tabs and milestone track, the tasks popup that holds both as tabs, the daily-only popup and
// the week reset screen.
#include "engine/core/Component.h"
#include "engine/core/Connection.h"
#include "engine/core/Ref.h"
#include "engine/tween/Tween.h"
#include "game/tasks/WeeklyTasksController.h"
#include "game/tasks/ui/TaskRows.h"
#include "game/ui/PopupBase.h"
#include "game/ui/UiTweens.h"
#include "game/ui/layout/RectTransformFollowers.h"

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace Engine {
// Forward declarations are enough for the classes below because this header holds them by pointer
// or takes them by reference. Types held by value, such as the tweens and connections, need their
// full headers above.
class Button;
class CanvasGroup;
class Image;
class RectTransform;
class ScrollRect;
class SpriteAtlas;
class Text;
} // namespace Engine

namespace Frostmere {
class AudioClipAsset;
class Currency;
class ILevelsProgressionTracker;
class TicketsFeatureConfig;
} // namespace Frostmere

namespace Frostmere::UI {
class TweenButton;
class WidthProgressBar;
} // namespace Frostmere::UI

namespace Frostmere::Runtime::Features::Rewards {
class IRewardFlights;
class RewardGranterController;
} // namespace Frostmere::Runtime::Features::Rewards

namespace Frostmere::Runtime::Features::Quests {
class TasksManager;
}

namespace Frostmere::Runtime::Features::Quests::UI {

using Frostmere::Game::Runtime::UI::RectTransformCopier;
using LiveOps::WeeklyTasks::IMilestoneRewardQueue;
using LiveOps::WeeklyTasks::WeeklyTasksController;
using LiveOps::WeeklyTasks::WeeklyTasksService;

// Tickets count as active from their activation level on, when the feature is enabled.
bool TicketsActive(const TicketsFeatureConfig* tickets, const ILevelsProgressionTracker* levels);

// A list's coordinator over its tween group and content, which the builder must have made.
template <typename TRow, typename TParts>
std::unique_ptr<TaskRowsTweenCoordinator<TRow>> MakeCoordinator(const Engine::Component& owner, const TParts& parts) {
    // Both pointers are dereferenced on the next line, so a half-built list stops here with a
    // logic error rather than at the first animation. The parts type is a template parameter: any
    // struct with tweenGroup and content members will do, which lets the daily, weekly and reset
    // screens share this function.
    if (!parts.tweenGroup || !parts.content) throw std::logic_error("a task list needs its tween group and content");
    return std::make_unique<TaskRowsTweenCoordinator<TRow>>(Frostmere::UI::Tweens::Of(owner), *parts.tweenGroup, *parts.content);
}

// The round's chest: it rests on its placeholder, flies along its path, opens, pays the round
// reward and returns to the placeholder.
class TaskManagerRoundRewardsUI final : public Engine::Component {
public:
    const char* TypeName() const override { return "TaskManagerRoundRewardsUI"; }
    // The pointers do not own anything: the objects belong to the scene built around the widget.
    // Each starts as null, so a part the builder forgets stays recognisable.
    struct Parts {
        Engine::GameObject* chest = nullptr;
        Engine::RectTransform* reward = nullptr; // where the currency icons fly from
        Engine::GameObject* particles = nullptr;
        // A Catmull-Rom segment takes four control points and runs between the middle two, so with
        // fewer than four there is no curve to fly along. The outer points just bend it.
        std::vector<Engine::RectTransform*> path; // at least four points
        Engine::Text* rewardAmount = nullptr;
        Engine::CanvasGroup* fade = nullptr; // the round panel faded out during the flight
        // Keep the chest and the flight's start point on the placeholder.
        RectTransformCopier* chestCopier = nullptr;
        RectTransformCopier* startPointCopier = nullptr;
    };
    void SetParts(const Parts& parts) {
        // The parts are copied, so changing the builder's struct afterwards has no effect here.
        // The copier is held a second time as a Ref, because the plain pointer inside the parts
        // cannot tell whether its object still exists.
        _parts = parts;
        _chestCopier = Engine::Ref<RectTransformCopier>(parts.chestCopier);
    }
    // The reward's currency icons fly to the bar; none in a scene without that screen.
    void Setup(TasksManager& manager, Engine::RectTransform* chestTransform,
               std::function<void(Currency&, int, Engine::RectTransform&)> emitCurrency);
    // Plays once at a time; false when one runs already or nothing is due.
    bool PlayRewardReceivingSequence(std::function<void()> onComplete);
    bool IsPlaying() const { return _playing; }
    // Kept apart from IsPlaying because the sequence goes on after the flight, with the opening,
    // the payment and the way back.
    bool IsFlying() const { return _flying; }
    Engine::GameObject* Chest() const { return _parts.chest; }
    Engine::Vector3 GetCatmullRomPoint(float t) const;

    float _flightDuration = 2;
    float _fadeDuration = 0.3f;
    float _chestAnimationDuration = 1;
    // The chest's scale over the flight (0..1).
    std::function<float(float)> _scaleCurve = [](float) { return 1.0f; };
    // Both sounds are null until the builder assigns them. BuildRoundRewards in TasksUi.cpp sets
    // them together with the scale curve, and leaves the three durations above at their defaults.
    AudioClipAsset* _wooshSound = nullptr;
    AudioClipAsset* _popSound = nullptr;

    void OnDestroy() override;

private:
    void Finish();
    Parts _parts;
    Engine::Ref<RectTransformCopier> _chestCopier; // the chest may go first when the panel is destroyed
    TasksManager* _manager = nullptr;
    std::function<void(Currency&, int, Engine::RectTransform&)> _emitCurrency;
    Engine::Sequence _sequence;
    std::vector<Engine::Vector3> _pathPoints;
    std::function<void()> _onComplete;
    bool _playing = false;
    bool _flying = false;
};

// The daily tab: the current round's rows, the round progress and reward, the countdown.
class DailyTasksScreen final : public Engine::Component {
public:
    const char* TypeName() const override { return "DailyTasksScreen"; }
    using RowFactory = std::function<TaskUI&(Engine::GameObject& holder)>;
    struct Parts {
        Engine::GameObject* holder = nullptr; // the rows' parent, over the placeholders' layout
        LayoutTweenGroup* tweenGroup = nullptr;
        Engine::RectTransform* content = nullptr;
        Engine::ScrollRect* scroll = nullptr;
        Engine::GameObject* roundRewardPanel = nullptr;
        Engine::RectTransform* chestTransformPlaceholder = nullptr;
        Engine::GameObject* roundCompletedPanel = nullptr;
        Frostmere::UI::WidthProgressBar* roundProgress = nullptr;
        Engine::GameObject* nextRoundTooltipPanel = nullptr;
        Engine::Text* timerPrefix = nullptr;
        Engine::Text* timer = nullptr;
        // Two complete chest sets stand over the same round panel. The one in use is kept in
        // _roundRewardsUI and given out by LiveRoundRewards, which is null while neither has been
        // chosen.
        TaskManagerRoundRewardsUI* roundRewardsDefault = nullptr;
        TaskManagerRoundRewardsUI* roundRewardsAmplified = nullptr;
    };
    // The factory is stored and called later, when a row is needed, so whatever it captures has to
    // live as long as the screen. It returns a reference and therefore has no way to report that
    // no row could be made.
    void SetParts(const Parts& parts, RowFactory rows);
    // The manager and the levels tracker come by reference but are kept as plain pointers, so they
    // must outlive the screen. Tickets come as a pointer, the same form TicketsActive takes.
    void Construct(TasksManager& manager, const TicketsFeatureConfig* tickets, const ILevelsProgressionTracker& levels,
                   TaskUI::Claim claim, std::function<void(Currency&, int, Engine::RectTransform&)> emitCurrency);

    void Show();
    void Hide();
    // Raises a flag and does nothing else: it neither stops an animation nor hides the list. The
    // hiding itself is the work of Hide.
    void OnStartHiding() { _isHiding = true; }
    bool HasCollectibleRewards() const;
    void CheckPendingRoundReward();
    bool IsRoundRewardDue() const;
    CallbackList<> OnCollectStateChanged;

    const std::vector<TaskUI*>& PooledRows() const { return _pool; }
    // Null until a coordinator has been made. The screen keeps ownership, so callers should not
    // hold the pointer past the screen's life.
    TaskRowsTweenCoordinator<TaskUI>* Coordinator() const { return _coordinator.get(); }
    TaskManagerRoundRewardsUI* LiveRoundRewards() const { return _roundRewardsUI; }
    void RefreshTimer();

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

private:
    void Populate();
    void UpdateRoundProgress();
    void CreateRoundProgressPanel();
    void DestroyRoundProgressPanel();
    void PlayRoundReward();
    void OnTaskCollected();
    void OnTasksSetup();
    TaskUI& TakeRow();

    Parts _parts;
    RowFactory _rows;
    TasksManager* _manager = nullptr;
    const TicketsFeatureConfig* _tickets = nullptr;
    const ILevelsProgressionTracker* _levels = nullptr;
    TaskUI::Claim _claim;
    std::function<void(Currency&, int, Engine::RectTransform&)> _emitCurrency;
    // The row components belong to the game objects under the holder, so this list does not own
    // them. Destroying the holder's children elsewhere would leave dangling pointers here.
    std::vector<TaskUI*> _pool;
    std::size_t _taken = 0;
    std::unique_ptr<TaskRowsTweenCoordinator<TaskUI>> _coordinator;
    TaskManagerRoundRewardsUI* _roundRewardsUI = nullptr;
    bool _isHiding = false;
    bool _counting = false;
    float _sinceTimerRefresh = 0;
    std::vector<Engine::Connection> _connections;
    Engine::Connection _lifetime;
};

// One chest of the milestone track.
class WeeklyMilestoneTierWidget final : public Engine::Component {
public:
    const char* TypeName() const override { return "WeeklyMilestoneTierWidget"; }
    struct Parts {
        Engine::Text* threshold = nullptr;
        Engine::GameObject* normalView = nullptr;
        Engine::GameObject* completeView = nullptr;
        Engine::GameObject* chestIcon = nullptr;
        Engine::GameObject* chestClaimedIcon = nullptr;
        Engine::Image* dot = nullptr;
        Engine::Button* tap = nullptr;
    };
    enum class Look { Upcoming, Claimable, Claimed };
    void SetParts(const Parts& parts);
    // The milestone is kept by value in _milestone, so the caller's list may change or go away
    // afterwards. The service is kept as a pointer and has to outlive the widget. The claim
    // callback takes a tier index, so one function can serve the whole track.
    void Setup(int tierIndex, const WeeklyMilestoneReward& milestone, WeeklyTasksService& service, bool autoClaim,
               std::function<void(int)> claim,
               std::function<void(const Rewards::LiveOpsReward&, Engine::RectTransform*)> preview);
    void Refresh();
    void StartCompleteBounceLoop();
    void StopCompleteBounceLoop();
    void SetClaimedVisual(bool isClaimed);
    // Sets the flag without redrawing, so a caller that wants the look to follow has to call
    // Refresh as well.
    void SetPlayingClaim(bool playing) { _isPlayingCompleteSequence = playing; }
    // Answers from a cached flag and does not ask the service, so the result is as fresh as the
    // last time the flag was updated.
    bool IsClaimable() const { return _isClaimable; }
    // Asks the tween itself rather than a separate flag, so the answer cannot drift from what is
    // playing.
    bool IsBouncing() const { return _bounce.IsActive(); }
    Look ShownLook() const;
    void OnTap();

    float _completeBounceWobbleAngle = 10;
    int _completeBounceWobbleCount = 2;
    float _completeBounceDuration = 0.4f;
    float _completeBounceInterval = 0.3f;

    void OnDestroy() override;

private:
    Parts _parts;
    int _tierIndex = 0;
    WeeklyMilestoneReward _milestone;
    WeeklyTasksService* _service = nullptr;
    bool _autoClaim = false;
    std::function<void(int)> _claim;
    std::function<void(const Rewards::LiveOpsReward&, Engine::RectTransform*)> _preview;
    bool _isClaimable = false;
    bool _isPlayingCompleteSequence = false;
    bool _claimedShown = false;
    Engine::Sequence _bounce;
    Engine::Connection _click;
};

// The bar of milestone points with a chest per tier; claims weekly tasks with point flights.
class WeeklyMilestoneTrackWidget final : public Engine::Component {
public:
    const char* TypeName() const override { return "WeeklyMilestoneTrackWidget"; }
    using TierFactory = std::function<WeeklyMilestoneTierWidget&(Engine::GameObject& holder, int index, float fraction)>;
    struct Parts {
        Frostmere::UI::WidthProgressBar* slider = nullptr;
        Engine::GameObject* tiersHolder = nullptr;
        Engine::RectTransform* currencyIcon = nullptr;
        Engine::Text* currencyLabel = nullptr;
        // The last tier's own widget at the end of the track.
        WeeklyMilestoneTierWidget* finalTier = nullptr;
    };
    void SetParts(const Parts& parts, TierFactory tiers) {
        _parts = parts;
        _tiers = std::move(tiers);
    }
    // The granter and the queue are references and must exist. The flights are a pointer with a
    // null default below, so a track can be without them.
    void Construct(Rewards::RewardGranterController& granter, IMilestoneRewardQueue& queue, Rewards::IRewardFlights* flights,
                   const Engine::SpriteAtlas* sprites);
    void Setup(const std::vector<WeeklyMilestoneReward>& milestones, WeeklyTasksService& service, Currency* weeklyCurrency,
               bool autoClaimMilestones);
    void Refresh();
    // The claim comes as a function rather than as a finished result, so the track decides when it
    // runs and receives its number directly. The rectangle is the place on screen the animation
    // starts from.
    void ClaimWithAnimation(const std::function<std::int32_t()>& tryClaim, Engine::RectTransform* fromRect);
    bool IsAnimatingCurrencyGain() const { return _isAnimatingCurrencyGain; }
    // A tier claim or a reward screen of the track is under way.
    bool IsClaiming() const { return _claimRunning || !_claimQueue.empty() || !_batchClaims.empty(); }
    // This is the track's own figure and is not read from the service here, so the number on
    // screen can lag behind the real balance while points are on their way.
    std::int32_t DisplayedPoints() const { return _displayedPoints; }
    WeeklyMilestoneTierWidget* GetTierWidget(int index) const;
    // The final tier is a widget of its own and is not in _spawned, so it is added when in use:
    // six spawned tiers and the final one give 7. Looping over _spawned alone would miss the last
    // tier.
    int TierCount() const { return static_cast<int>(_spawned.size()) + (_finalTierInUse ? 1 : 0); }
    bool FinalTierInUse() const { return _finalTierInUse; }
    CallbackList<> OnCurrencyGainSettled;
    // The reward preview balloon of the popup, when there is one.
    std::function<void(const Rewards::LiveOpsReward&, Engine::RectTransform*)> showPreview;

    float _postFlightDelay = 0.3f;

    void OnDisable() override;
    void OnDestroy() override;

private:
    void RequestTierClaim(int tier);
    void RunNextClaim();
    // True while its reward screen shows; false when none of the tiers could be claimed.
    bool RunBatchClaim(const std::vector<int>& tiers);
    // The pair is shared so that the landing callbacks of one flight can work on the same tally,
    // and it lives until the last callback holding it is gone.
    void OnIconLanded(std::int32_t amount, int icons, std::shared_ptr<std::pair<int, std::int32_t>> progress);
    void OnFlightEnded();
    void Settle();
    void ShowPoints(std::int32_t points);

    Parts _parts;
    TierFactory _tiers;
    Rewards::RewardGranterController* _granter = nullptr;
    IMilestoneRewardQueue* _queue = nullptr;
    Rewards::IRewardFlights* _flights = nullptr;
    const Engine::SpriteAtlas* _sprites = nullptr;
    WeeklyTasksService* _service = nullptr;
    Currency* _weeklyCurrency = nullptr;
    std::vector<WeeklyMilestoneTierWidget*> _spawned;
    bool _autoClaimMilestones = false;
    bool _finalTierInUse = false;
    std::int32_t _displayedPoints = 0;
    bool _isAnimatingCurrencyGain = false;
    // A count rather than a flag, so that one flight ending while another is still in the air can
    // be told from the last one ending.
    int _pendingFlightCount = 0;
    // Tier indexes start at 0, so -1 stands for no tier in both fields.
    int _batchStartTierIndex = -1, _lastBouncedTierIndex = -1;
    std::deque<int> _claimQueue;
    bool _claimRunning = false;
    // Each inner list is a group of tiers handed to RunBatchClaim together, in contrast to
    // _claimQueue, which holds single tiers.
    std::vector<std::vector<int>> _batchClaims;
    Engine::Tween _settle;
    // The flag lives in shared memory outside the component. A delayed callback can keep a copy of
    // the pointer and test it before touching the track, which it could not do through a pointer
    // to a destroyed object.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    Engine::Connection _stateChanged;
};

// One day of the week's tabs.
class WeeklyDayTab final : public Engine::Component {
public:
    enum class State { Locked = 0, Unlocked = 1, Completed = 2 };
    const char* TypeName() const override { return "WeeklyDayTab"; }
    struct Parts {
        Frostmere::UI::TweenButton* button = nullptr;
        Engine::GameObject* selectedFace = nullptr;
        Engine::GameObject* notificationDot = nullptr;
        Engine::Text* dayLabel = nullptr;
        Engine::GameObject* lockedState = nullptr;
        Engine::GameObject* unlockedState = nullptr;
        Engine::GameObject* completedState = nullptr;
        Engine::GameObject* claimedCheckbox = nullptr;
    };
    void SetParts(const Parts& parts);
    void Setup(int dayIndex, std::function<void(int)> onClicked);
    // The tab is told everything it shows and asks no service, so the screen must call this again
    // after a change. Completion and full claiming are separate inputs, because a completed day
    // can still have a reward waiting.
    void Refresh(bool isSelected, State state, bool hasClaimableTask, bool isFullyClaimed);
    State ShownState() const { return _state; }
    bool IsSelected() const { return _selected; }
    void OnDestroy() override;

private:
    Parts _parts;
    int _dayIndex = 0;
    std::function<void(int)> _onClicked;
    State _state = State::Locked;
    bool _selected = false;
    Engine::Connection _click;
};

// The weekly tab: seven day tabs, the rows of the chosen day, the milestone track, the week's end.
class WeeklyTasksScreen final : public Engine::Component {
public:
    // The builder makes exactly this many tabs and adds them in day order, so an index into
    // dayTabs is also the zero-based day index.
    static constexpr int DaysPerWeek = 7;
    const char* TypeName() const override { return "WeeklyTasksScreen"; }
    using RowFactory = std::function<WeeklyTaskUI&(Engine::GameObject& holder)>;
    struct Parts {
        std::vector<WeeklyDayTab*> dayTabs;
        Engine::GameObject* holder = nullptr;
        LayoutTweenGroup* tweenGroup = nullptr;
        Engine::RectTransform* content = nullptr;
        Engine::ScrollRect* scroll = nullptr;
        WeeklyMilestoneTrackWidget* milestoneTrack = nullptr;
        Engine::Text* timer = nullptr;
    };
    void SetParts(const Parts& parts, RowFactory rows);
    void Construct(WeeklyTasksController& controller, const TicketsFeatureConfig* tickets,
                   std::function<void(const Task&)> refreshShownBalance);
    void Show();
    void Hide();
    void ShowDay(int dayIndex);
    bool HasCollectibleRewards() const;
    bool IsClaimAnimationPlaying() const;
    int ShownDayIndex() const { return _shownDayIndex; }
    WeeklyDayTab::State GetDayTabState(int day, int current) const;
    TaskRowsTweenCoordinator<WeeklyTaskUI>* Coordinator() const { return _coordinator.get(); }
    // Null when the builder supplied no track, so callers need to test it.
    WeeklyMilestoneTrackWidget* Track() const { return _parts.milestoneTrack; }
    void RefreshTimer();
    CallbackList<> OnCollectStateChanged;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

private:
    void RefreshDayTabs();
    WeeklyTaskUI& TakeRow();

    Parts _parts;
    RowFactory _rows;
    WeeklyTasksController* _controller = nullptr;
    std::function<void(const Task&)> _refreshShownBalance;
    std::vector<WeeklyTaskUI*> _pool;
    std::size_t _taken = 0;
    std::unique_ptr<TaskRowsTweenCoordinator<WeeklyTaskUI>> _coordinator;
    int _shownDayIndex = 0;
    // Needed because _shownDayIndex starts at 0, which is itself a valid day. Without this flag,
    // no choice yet would look the same as the first day chosen.
    bool _hasSelectedDay = false;
    float _sinceTimerRefresh = 0;
    std::vector<Engine::Connection> _connections;
    Engine::Connection _lifetime;
};

// The tasks popup: the daily and weekly tabs, their badges, and the reopen-on-menu rule.
class WeeklyTasksPopup final : public Frostmere::UI::PopupBaseOf<WeeklyTasksPopup> {
public:
    static constexpr const char* PopupId = "WeeklyTasks";
    enum class ScreenState : std::int32_t { Daily = 0, Weekly = 1 };
    const char* TypeName() const override { return "WeeklyTasksPopup"; }
    std::string AnalyticsName() const override { return "WeeklyTasks"; }
    struct Parts {
        DailyTasksScreen* daily = nullptr;
        WeeklyTasksScreen* weekly = nullptr;
        Frostmere::UI::TweenButton* dailyButton = nullptr;
        Frostmere::UI::TweenButton* weeklyButton = nullptr;
        Engine::GameObject* dailyNotification = nullptr;
        Engine::GameObject* weeklyNotification = nullptr;
        Engine::GameObject* tabs = nullptr;
        // Each tab has two marks, one for being chosen and one for being in the background. They
        // are separate objects, so both have to be switched whenever the shown board changes.
        Engine::GameObject *dailySelected = nullptr, *weeklySelected = nullptr;
        Engine::GameObject *dailyDim = nullptr, *weeklyDim = nullptr;
        std::vector<Engine::GameObject*> dailyOnly, weeklyOnly;
        Frostmere::UI::TweenButton* closeButton = nullptr;
    };
    void SetParts(const Parts& parts) { _parts = parts; }
    // Keeps the address of the controller, which must therefore outlive the popup. Until this call
    // the pointer is null.
    void Construct(WeeklyTasksController& controller) { _weeklyTasksController = &controller; }
    void ShowDaily();
    void ShowWeeklyDay();
    void Close() override;
    void RefreshNotifications();
    ScreenState CurrentState() const { return _currentState; }
    bool ReopensOnMenu() const { return _reopenOnMenu; }
    // Empty until the wiring step assigns it. Calling an empty std::function throws, so it has to
    // be tested before use.
    std::function<void()> hideTooltip;

    void Awake() override;
    void OnDestroy() override;

protected:
    void OnShow() override;
    void OnShown() override;
    void OnHide() override;

private:
    void RefreshTabs();
    // The tab of the shown board is the one that looks chosen.
    void MarkShownTab(bool daily);
    // The null test comes first, so a popup without a weekly screen simply reports that no claim
    // is playing.
    bool ClaimAnimationPlaying() const { return _parts.weekly && _parts.weekly->IsClaimAnimationPlaying(); }
    Parts _parts;
    ScreenState _currentState = ScreenState::Daily;
    bool _reopenOnMenu = false;
    WeeklyTasksController* _weeklyTasksController = nullptr;
    std::vector<Engine::Connection> _connections;
};

// A forward declaration suffices, since the popup below stores and returns the screen as a
// pointer.
class TasksManagerUI;

// The daily list alone, for a build whose weekly board is switched off.
class DailyTasksPopup final : public Frostmere::UI::PopupBaseOf<DailyTasksPopup> {
public:
    static constexpr const char* PopupId = "DailyTasks";
    const char* TypeName() const override { return "DailyTasksPopup"; }
    std::string AnalyticsName() const override { return "DailyTasks"; }
    void SetParts(TasksManagerUI* screen, Frostmere::UI::TweenButton* close);
    TasksManagerUI* Screen() const { return _screen; }
    void Awake() override;

protected:
    void OnShown() override;
    void OnHide() override;

private:
    TasksManagerUI* _screen = nullptr;
    Frostmere::UI::TweenButton* _close = nullptr;
    Engine::Connection _closeClick;
};

// The end of a week with rewards left: every completed unclaimed task as a row, the track in
// auto-claim mode; it cannot be left while anything is unclaimed, except what cannot be claimed.
class WeeklyTasksResetScreen final : public Frostmere::UI::PopupBaseOf<WeeklyTasksResetScreen>,
                                     public LiveOps::WeeklyTasks::IWeeklyTasksResetScreen {
public:
    // Taken from the interface instead of being written again, so the id the controller knows and
    // the id the popup is registered under cannot differ.
    static constexpr const char* PopupId = LiveOps::WeeklyTasks::IWeeklyTasksResetScreen::PopupId;
    const char* TypeName() const override { return "WeeklyTasksResetScreen"; }
    std::string AnalyticsName() const override { return "WeeklyTasksReset"; }
    // It pays the week already played, as the reward screen pays what was earned: never held back.
    bool PacedWhenAutomatic() const override { return false; }
    using RowFactory = std::function<WeeklyTaskUI&(Engine::GameObject& holder)>;
    struct Parts {
        Engine::GameObject* holder = nullptr;
        LayoutTweenGroup* tweenGroup = nullptr;
        Engine::RectTransform* content = nullptr;
        WeeklyMilestoneTrackWidget* milestoneTrack = nullptr;
        Frostmere::UI::TweenButton* claimAllButton = nullptr;
        Frostmere::UI::TweenButton* closeButton = nullptr;
    };
    void SetParts(const Parts& parts, RowFactory rows);
    void Construct(std::function<void(const Task&)> refreshShownBalance) {
        _refreshShownBalance = std::move(refreshShownBalance);
    }
    void ShowFor(WeeklyTasksService& service, const std::vector<WeeklyMilestoneReward>& milestones, Currency* weeklyCurrency,
                 std::function<void()> onAcknowledged);
    // What the weekly controller asks when a week ends.
    using PopupBase::Show;
    // Declaring a Show here hides the Show functions inherited from the popup base, which is why
    // the using-declaration stands above it. The controller reaches this one through the interface
    // and needs no knowledge of the popup class. The callback is taken by value and moved on,
    // which avoids a second copy.
    void Show(WeeklyTasksService& service, const std::vector<WeeklyMilestoneReward>& milestones, Currency* weeklyCurrency,
              std::function<void()> onAcknowledged) override {
        ShowFor(service, milestones, weeklyCurrency, std::move(onAcknowledged));
    }
    void Close() override;
    void ClaimAll();
    bool IsClaimAllEnabled() const { return _claimAllEnabled; }
    bool IsCloseEnabled() const { return _closeEnabled; }
    // Returns a copy of the list, so the caller may loop over it while rows are being removed.
    // Before a coordinator exists the result is an empty list rather than an error.
    std::vector<WeeklyTaskUI*> Rows() const { return _coordinator ? _coordinator->Rows() : std::vector<WeeklyTaskUI*>{}; }

    void Awake() override;
    void OnDestroy() override;

private:
    void Populate();
    void UpdateButtons();
    void OnServiceChanged();
    bool HasUnclaimed();
    Parts _parts;
    RowFactory _rows;
    std::function<void(const Task&)> _refreshShownBalance;
    WeeklyTasksService* _service = nullptr;
    std::function<void()> _onAcknowledged;
    bool _hasClaimedManually = false;
    // Both start as false, so neither button reports itself enabled before the state of the week
    // has been looked at.
    bool _claimAllEnabled = false, _closeEnabled = false;
    std::unique_ptr<TaskRowsTweenCoordinator<WeeklyTaskUI>> _coordinator;
    std::vector<Engine::Connection> _subscriptions;
    std::vector<Engine::Connection> _buttons;
};

} // namespace Frostmere::Runtime::Features::Quests::UI
