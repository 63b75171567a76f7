#pragma once
// The farm festival on screen: the festival popup with its track of tier cells (free and premium
// lanes, claims, collect-all and the ended flow), the intro and last-chance popups, and the
// festival's button on the main menu for every phase of the gate.
#include "engine/core/Component.h"
#include "engine/core/Connection.h"
#include "engine/core/Ref.h"
#include "engine/di/IInjectable.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "game/liveops/festival/EventPassController.h"
#include "game/liveops/festival/FarmFestV2.h"
#include "game/shell/storage/CallbackList.h"
#include "game/ui/IRightPanelButton.h"
#include "game/ui/PopupBase.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Engine {
class Button;
class Image;
class RectTransform;
class ScrollRect;
class UiParticleSystem;
class RawImage;
class Text;
class SpriteAtlas;
} // namespace Engine

namespace Frostmere::UI {
class ScreenKit;
class ISkinPictures;
class TweenButton;
class ProgressBar;
} // namespace Frostmere::UI

namespace Frostmere::Runtime::Features::Levels {
class ITimeLimitedEventLevelsManager;
}
namespace Frostmere::Runtime::Features::Rewards {
class RewardGranterController;
class IRewardFlights;
class RewardPreviewTooltipWidget;
class RewardGranterService;
} // namespace Frostmere::Runtime::Features::Rewards

namespace Frostmere::Runtime::Features::LiveOps::EventPass::UI {

// How the popups reach the premium lane's product in the store.
class IPremiumLaneStore {
public:
    virtual ~IPremiumLaneStore() = default;
    // The store's price text; empty while unknown.
    virtual std::string PriceText() const = 0;
    virtual void Buy(const std::string& location) = 0;
};

// A reward group drawn as icons with amounts ("x5"), used in the lanes and the last-chance rows.
class RewardRow final : public Engine::Component {
public:
    const char* TypeName() const override { return "FestivalRewardRow"; }
    void SetParts(std::vector<Engine::Image*> icons, std::vector<Engine::Text*> amounts, const Engine::SpriteAtlas* sprites);
    void Setup(const Rewards::LiveOpsReward& group);
    // The sprite a reward entry shows.
    static std::string SpriteOf(const Rewards::RewardEntry& entry);
    static std::string AmountOf(const Rewards::RewardEntry& entry);
    // A last-chance row's chest wiggles while the row is shown, then rests.
    void SetWiggle(bool wiggle) { _wiggles = wiggle; }
    // The "+" between a last-chance list's groups.
    void SetPlusSign(Engine::GameObject* plus) { _plus = plus; }
    void ShowPlusSign(bool shown);
    bool PlusSignShown() const;
    bool IsWiggling() const { return _wiggle.IsActive(); }
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override { _wiggle.Kill(); }

private:
    bool _wiggles = false;
    Engine::GameObject* _plus = nullptr; // a child of the row
    Engine::Tween _wiggle;
    std::vector<Engine::Ref<Engine::Image>> _icons;
    std::vector<Engine::Ref<Engine::Text>> _amounts;
    const Engine::SpriteAtlas* _sprites = nullptr;
};

struct LaneParts {
    RewardRow* rewards = nullptr;
    Engine::GameObject* reached = nullptr;   // the reached highlight
    Engine::GameObject* claimed = nullptr;   // the tick once claimed
    Engine::GameObject* collect = nullptr;   // "COLLECT" over the lane
    Engine::GameObject* chest = nullptr;     // wiggles while it waits to be claimed
    Engine::Button* button = nullptr;
};

// One tier of the track: its threshold, its free lane and its premium lane with the lock and the
// rewarded-video badge.
class EventPassMilestoneWidget final : public Engine::Component {
public:
    const char* TypeName() const override { return "EventPassMilestoneWidget"; }
    struct Parts {
        Engine::Text* threshold = nullptr;
        LaneParts free, premium;
        Engine::GameObject* lock = nullptr;
        Engine::GameObject* rvBadge = nullptr;
        Engine::Text* rvText = nullptr;
        Engine::RectTransform* rvFill = nullptr;
        Engine::Image* rvIcon = nullptr;
        Engine::GameObject* skinLabel = nullptr;
        Engine::GameObject* skinRoot = nullptr; // the premium skin's preview
        Engine::Image* skinIcon = nullptr;      // a silhouette until this tier granted the skin
        Engine::GameObject *freeAnchor = nullptr, *premiumAnchor = nullptr; // where previews point
    };
    void SetParts(const Parts& parts);
    void Setup(std::string instanceId, int tierIndex, const MilestoneReward& milestone, Core::IEventPassService* service,
               EventPassController* controller, std::function<void()> requestPremiumHighlight,
               const EventPassConfig* config = nullptr, const Rewards::RewardGranterService* granterService = nullptr,
               Rewards::RewardPreviewTooltipWidget* tooltip = nullptr);
    void Rebind(Core::IEventPassService* service);
    void Refresh();
    // What the cell shows, for tests and screenshots.
    struct Shown {
        bool freeReached = false, freeClaimed = false, premiumLocked = true, premiumReached = false, premiumClaimed = false,
             premiumCollect = false, rvBadge = false, skin = false, skinSilhouette = false, skinOnly = false, rvNotReady = false;
        std::string rvText;
    };
    const Shown& Showing() const { return _shown; }
    void PressFree();
    void PressPremium();
    // The last preview asked for: "free" or "premium" (the popup's tooltip shows it).
    const std::string& LastPreview() const { return _lastPreview; }

    Engine::Color _rvNotReadyColor{0.55f, 0.55f, 0.55f, 1};
    float _rvNotReadyPulseAlpha = 0.45f, _rvNotReadyPulseDuration = 0.6f;
    Engine::Vector2 _premiumChestOffsetWithSkin{-55, 0}, _premiumSkinOnlyOffset{-55, 0};

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Wiggle(Engine::GameObject* chest, Engine::Tween& tween, bool on);
    void Shake(Engine::GameObject* target, float degrees, float duration, Engine::TweenClock clock);
    void RefreshSkin();
    void RefreshReadiness();
    void Preview(bool premium);
    static void Offset(Engine::GameObject* object, Engine::Vector2 by, bool on, bool& applied);

    Parts _parts;
    std::string _instanceId;
    int _tierIndex = 0;
    MilestoneReward _milestone;
    Core::IEventPassService* _service = nullptr;
    EventPassController* _controller = nullptr;
    std::function<void()> _requestPremiumHighlight;
    Shown _shown;
    bool _hasRvBaseline = false, _lastUnlockedByRv = false;
    std::int32_t _lastRvWatched = 0;
    std::string _lastPreview;
    const EventPassConfig* _config = nullptr;
    const Rewards::RewardGranterService* _granterService = nullptr;
    Rewards::RewardPreviewTooltipWidget* _tooltip = nullptr;
    bool _hasPremiumSkinEntry = false, _premiumIsSkinOnly = false, _premiumShowsSkinOnly = false, _chestOffsetApplied = false,
         _skinOffsetApplied = false, _capturedSilhouette = false, _lastVideoReady = true;
    Engine::Color _premiumSkinSilhouetteColor{0, 0, 0, 1}, _rvIconReadyColor{1, 1, 1, 1};
    Engine::Tween _freeWiggle, _premiumWiggle, _punch, _notReadyPulse;
    std::vector<Engine::Connection> _connections;
};

class FarmFestIntroPopup;
class FarmFestLeavingPopup;
class FarmFestPopup;

// The festival's own popups under the names its remote data gives them; a name that names none
// of them finds nothing.
class IFestivalPopups {
public:
    virtual ~IFestivalPopups() = default;
    virtual FarmFestPopup* Festival(const std::string& id) const = 0;
    virtual FarmFestIntroPopup* Intro(const std::string& id) const = 0;
    virtual FarmFestLeavingPopup* Leaving(const std::string& id) const = 0;
};

// The festival's main popup ("FarmFest"); the same object closes a finished window in its ended mode.
class FarmFestPopup final : public Frostmere::UI::PopupBaseOf<FarmFestPopup>, public IEventPassMainPopup {
public:
    static constexpr const char* Id = "FarmFest";
    const char* TypeName() const override { return "FarmFestPopup"; }
    const std::string& PopupName() const override { return GetPopupId().ToString(); }
    void Enqueue(const std::string& reason) override { Show(reason); }
    bool IsAnyPopupShown() const override { return AnyPopupShown(); }
    using CellFactory = std::function<EventPassMilestoneWidget&(Engine::GameObject& holder, int tierIndex)>;
    struct Parts {
        Engine::GameObject* holder = nullptr; // the track's content
        CellFactory makeCell;
        Engine::RectTransform* progressFill = nullptr; // stretched; its right anchor is the fraction
        std::vector<Engine::Text*> progressTexts;
        Engine::Text* timeLeft = nullptr;
        Engine::Text* description = nullptr;
        Frostmere::UI::TweenButton* collectAll = nullptr;
        Engine::Text* collectAllLabel = nullptr;
        Engine::Image* collectAllFace = nullptr;
        Frostmere::UI::TweenButton* buyPremium = nullptr;
        Engine::Text* buyPremiumLabel = nullptr;
        Engine::GameObject* endedBanner = nullptr;
        Frostmere::UI::TweenButton* info = nullptr;
        Frostmere::UI::TweenButton* close = nullptr;
        Engine::RectTransform* content = nullptr; // scrolled to the first reward
        Engine::ScrollRect* scroll = nullptr;
        float rowHeight = 150;
        std::vector<Engine::UiParticleSystem*> completedParticles;
    };
    void SetParts(Parts parts);
    void Construct(EventPassController* controller, const EventPassConfig* config,
                   Levels::ITimeLimitedEventLevelsManager* eventLevels, Rewards::RewardGranterController* granter,
                   Frostmere::UI::PopupManager* popups, IPremiumLaneStore* premium);
    // Where the introduction and the last-chance popup its remote data names are found.
    void SetFestivalPopups(const IFestivalPopups* festivalPopups) { _festivalPopups = festivalPopups; }
    // The reward previews of the tier cells.
    void SetPreviews(Rewards::RewardPreviewTooltipWidget* tooltip, const Rewards::RewardGranterService* granterService) {
        _tooltip = tooltip;
        _granterService = granterService;
    }
    void Inject(Engine::Container& container) override;

    float _scrollToRewardDelay = 0.2f, _scrollToRewardDuration = 0.6f, _scrollToRewardTopMargin = 120, _firstRewardSpacer = 50,
          _hardScrollThreshold = 20;
    Engine::Ease _scrollToRewardEase = Engine::Ease::OutSine;

    void ShowEnded() override;
    void ShowCompleted();
    std::string AnalyticsName() const override { return _isEndedMode ? "farmfest_event_over" : "farmfest_rewards_lane"; }
    bool IsEndedMode() const { return _isEndedMode; }
    void Refresh();
    void CollectAll();
    void BuyPremium();
    void ShowInfo();
    int CollectableCount() const;
    const std::vector<EventPassMilestoneWidget*>& Cells() const { return _cells; }
    int ScrollTarget() const;
    // Where the track's content comes to rest when it has scrolled to the target tier.
    float ScrollPosition() const;
    // The ended close's last step, also when the last-chance popup is declined.
    void FinishWindow();

    std::string _descriptionFormat = "Collect <color=#7ED957>{0}</color> to unlock next chests";
    std::string _descriptionAllUnlocked = "All chests unlocked!";
    std::string _continueLabel = "Continue";
    Engine::Color _continueButtonColor{0.35f, 0.78f, 0.25f, 1};

    void Awake() override;
    void OnDestroy() override;

protected:
    void OnShow() override;
    void OnShown() override;
    void OnHide() override;

private:
    void EndedClose();
    void ClaimAllQueued();
    void TryReturnToNormalGame();
    void WriteTimeLeft();
    void Highlight();
    void ScrollToFirstReward();

    Parts _parts;
    Rewards::RewardPreviewTooltipWidget* _tooltip = nullptr;
    const Rewards::RewardGranterService* _granterService = nullptr;
    float _lastScrollY = 0;
    EventPassController* _controller = nullptr;
    const EventPassConfig* _config = nullptr;
    Levels::ITimeLimitedEventLevelsManager* _eventLevels = nullptr;
    Rewards::RewardGranterController* _granter = nullptr;
    Frostmere::UI::PopupManager* _popups = nullptr;
    const IFestivalPopups* _festivalPopups = nullptr;
    IPremiumLaneStore* _premium = nullptr;
    Core::IEventPassService* _service = nullptr;
    std::vector<EventPassMilestoneWidget*> _cells;
    bool _isBuilt = false, _isEndedMode = false, _wasEventActiveWhenEnded = false, _returnToNormalGamePending = false,
         _hasFinishedHideAnimation = false, _playCompletedParticleOnShown = false, _waitingForLastChance = false;
    std::string _defaultBuyLabel, _defaultCollectLabel;
    Engine::Color _defaultCollectColor{1, 1, 1, 1};
    bool _capturedDefaults = false;
    Engine::Tween _timeLeft, _highlight, _scroll;
    Engine::Connection _stateChanged, _premiumUnlocked;
    std::vector<Engine::Connection> _connections;
};

// The intro ("FarmFestIntroRewards", and "FarmFestIntroWithSkin" with the last tier's skin).
class FarmFestIntroPopup final : public Frostmere::UI::PopupBaseOf<FarmFestIntroPopup>, public IEventPassPopup {
public:
    const char* TypeName() const override { return "FarmFestIntroPopup"; }
    const std::string& PopupName() const override { return GetPopupId().ToString(); }
    void Enqueue(const std::string& reason) override { Show(reason); }
    struct Parts {
        Frostmere::UI::TweenButton* play = nullptr;
        Frostmere::UI::TweenButton* close = nullptr;
        Engine::Text* reopenRuns = nullptr;
        Engine::Text* runsCounter = nullptr;
        Engine::RectTransform* runsFill = nullptr;
        Engine::Text* skinName = nullptr; // the skin variant's
        Engine::RawImage* skinPicture = nullptr; // the skin variant's: the skin's own picture
        Engine::GameObject* art = nullptr;       // what shows when there is no picture
    };
    void SetParts(const Parts& parts);
    void Construct(EventPassController* controller, const EventPassConfig* config,
                   Levels::ITimeLimitedEventLevelsManager* eventLevels, FarmFestV2::IFarmFestV2Gate* gate,
                   const ::Frostmere::Customization::SkinsDatabase* skins);
    void Inject(Engine::Container& container) override;
    std::string AnalyticsName() const override { return "farmfest_intro"; }
    void Play();

    std::string _reopenRunsFormat = "Open 24h at a time.\n{0} core runs reopen it.";
    int _exampleRunsDone = 2;

    void Awake() override;
    void OnDestroy() override;

protected:
    void OnShow() override;
    void OnHide() override;

private:
    // The first skin among the last tier's premium rewards, or −1.
    std::int32_t PrizeSkinId() const;
    void ReleasePicture();

    Parts _parts;
    Frostmere::UI::ISkinPictures* _pictures = nullptr;
    std::int32_t _shownPicture = -1;
    EventPassController* _controller = nullptr;
    const EventPassConfig* _config = nullptr;
    Levels::ITimeLimitedEventLevelsManager* _eventLevels = nullptr;
    FarmFestV2::IFarmFestV2Gate* _gate = nullptr;
    const ::Frostmere::Customization::SkinsDatabase* _skins = nullptr;
    std::vector<Engine::Connection> _connections;
};

// The last chance to buy the premium lane when a window ends with premium rewards left behind.
class FarmFestLeavingPopup final : public Frostmere::UI::PopupBaseOf<FarmFestLeavingPopup>, public IEventPassPopup {
public:
    static constexpr const char* Id = "FarmFestLeaving";
    const char* TypeName() const override { return "FarmFestLeavingPopup"; }
    const std::string& PopupName() const override { return GetPopupId().ToString(); }
    void Enqueue(const std::string& reason) override { Show(reason); }
    // One way of showing what is left behind: its own text and buttons.
    struct Panel {
        Engine::GameObject* container = nullptr;
        Engine::Text* description = nullptr;
        Frostmere::UI::TweenButton* buyPremium = nullptr;
        Engine::Text* buyPremiumLabel = nullptr;
        Frostmere::UI::TweenButton* noThanks = nullptr;
    };
    using RowFactory = std::function<RewardRow&(Engine::GameObject& holder)>;
    struct Parts {
        Panel single, multi;   // exactly one group; several
        RewardRow* singleRow = nullptr;
        Engine::GameObject* rowsHolder = nullptr; // the multi panel's scrolling list
        RowFactory makeRow;                       // a new row of the list, under the holder
    };
    void SetParts(const Parts& parts);
    void Construct(IPremiumLaneStore* premium) { _premium = premium; }
    void Inject(Engine::Container& container) override;
    std::string AnalyticsName() const override { return "farmfest_last_chance"; }
    void ShowLastChance(const std::vector<Rewards::LiveOpsReward>& unclaimedPremiumRewards, std::function<void()> onNoThanks);
    void NoThanks();
    int ShownRows() const { return _shownRows; }
    bool ShowsSinglePanel() const { return _single; }

    std::string _descriptionFormat = "This is your last chance to get <color=#7ED957>{0}</color> PREMIUM CHESTS";

    void Awake() override;
    void OnDestroy() override;

protected:
    void OnShow() override;

private:
    Parts _parts;
    IPremiumLaneStore* _premium = nullptr;
    std::function<void()> _onNoThanks;
    void Wire(const Panel& panel, std::string& defaultLabel);
    RewardRow* TakeRow(std::size_t index);
    std::string _defaultSingleBuyLabel, _defaultMultiBuyLabel;
    std::vector<Engine::Ref<RewardRow>> _pool; // the multi panel's rows, kept for the scene's life
    int _shownRows = 0;
    bool _single = false;
    std::vector<Engine::Connection> _connections;
};

// One tier's marker on the festival panel: unreached, can-claim or claimed.
class FarmFestMiniMilestoneWidget final : public Engine::Component {
public:
    const char* TypeName() const override { return "FarmFestMiniMilestoneWidget"; }
    struct Parts {
        Engine::Text* threshold = nullptr;
        Engine::GameObject* unreached = nullptr;
        Engine::GameObject* canClaim = nullptr;
        Engine::GameObject* claimed = nullptr;
    };
    enum class State { Unreached, CanClaim, Claimed };
    void SetParts(const Parts& parts) { _parts = parts; }
    void Setup(int tierIndex, const MilestoneReward& milestone, Core::IEventPassService* service);
    // Reached by the points the panel shows, which may trail the pass's own.
    void SetReached(bool reached) { _isReached = reached; }
    void ApplyState();
    State Shown() const { return _state; }
    int TierIndex() const { return _tierIndex; }

private:
    Parts _parts;
    int _tierIndex = 0;
    MilestoneReward _milestone;
    Core::IEventPassService* _service = nullptr;
    bool _isReached = false;
    State _state = State::Unreached;
};

// The festival's panel on the event hill's menu: points, bar, tier markers and time left; the
// points earned in a run fly in as icons and count up on the way back to the menu.
class FarmFestMainWidget final : public Engine::Component, public Engine::IInjectable {
public:
    const char* TypeName() const override { return "FarmFestMainWidget"; }
    struct Parts {
        Engine::GameObject* panel = nullptr; // shown while the pass runs and the event hill is played
        Engine::Text* progressText = nullptr;
        Engine::Text* timeLeftText = nullptr;
        Engine::RectTransform* progressFill = nullptr;
        std::vector<FarmFestMiniMilestoneWidget*> markers;
        Frostmere::UI::TweenButton* openPopupButton = nullptr;
        Engine::Text* rewardsButtonText = nullptr;
        Engine::RectTransform* currencyIconRect = nullptr;
        Engine::RectTransform* flightSource = nullptr; // made at the canvas centre when not set
        Engine::GameObject* canvasRoot = nullptr;
        const Engine::SpriteAtlas* sprites = nullptr;
    };
    void SetParts(Parts parts) { _parts = std::move(parts); }
    // The panel as the game shows it, beside the store button of the menu window `menu`.
    static FarmFestMainWidget& Build(Frostmere::UI::ScreenKit& kit, Engine::GameObject& menu);
    void Construct(EventPassController* controller, const EventPassConfig* config, Frostmere::UI::PopupManager* popups,
                   Rewards::IRewardFlights* flights, const Levels::ITimeLimitedEventLevelsManager* eventLevels);
    void SetFestivalPopups(const IFestivalPopups* festivalPopups) { _festivalPopups = festivalPopups; }
    void Inject(Engine::Container& container) override;

    int _maxFlightIcons = 60;
    float _flightIconScale = 1.3f;
    float _flightHoldDuration = 0.35f;

    bool IsBound() const { return _isBound; }
    bool IsFeedbackPlaying() const { return _isFeedbackPlaying; }
    std::int32_t DisplayedPoints() const { return _displayedPoints; }
    const std::string& RewardsButtonLabel() const;
    // Visibility by the pass and the hill being played.
    void Evaluate();
    void CheckPendingFeedback();
    void OpenPopup();

    void Awake() override;
    void OnDestroy() override;

private:
    void Bind();
    void Unbind();
    void ShowPoints(std::int32_t points);
    void CancelFeedback();
    void CheckCompletion();
    void WriteTimeLeft();
    Engine::RectTransform* FlightSource();

    Parts _parts;
    EventPassController* _controller = nullptr;
    const EventPassConfig* _config = nullptr;
    Frostmere::UI::PopupManager* _popups = nullptr;
    const IFestivalPopups* _festivalPopups = nullptr;
    Rewards::IRewardFlights* _flights = nullptr;
    const Levels::ITimeLimitedEventLevelsManager* _eventLevels = nullptr;
    Core::IEventPassService* _service = nullptr;
    std::int32_t _displayedPoints = 0;
    bool _isBound = false, _hasBoundOnce = false, _isFeedbackPlaying = false;
    int _flight = 0; // the running count-up's number; landings of a cancelled one are ignored
    Engine::Tween _timeLeft;
    Engine::Connection _stateChanged;
    std::vector<Engine::Connection> _connections;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace Frostmere::Runtime::Features::LiveOps::EventPass::UI

namespace Frostmere::Runtime::Features::LiveOps::FarmFestV2::UI {

// The festival's button on the main menu, with its speech bubble.
class FarmFestV2MenuButton final : public Engine::Component, public IRightPanelButton, public Engine::IInjectable {
public:
    static constexpr const char* AnnouncedTierKey = "FarmFestV2.AnnouncedProgressTier";
    const char* TypeName() const override { return "FarmFestV2MenuButton"; }
    // The gate it opens and shows.
    void Inject(Engine::Container& container) override;
    struct Parts {
        Engine::GameObject* eventButtonRoot = nullptr;
        Frostmere::UI::TweenButton* eventButton = nullptr;
        Engine::GameObject* homeButtonRoot = nullptr;
        Frostmere::UI::TweenButton* homeButton = nullptr;
        Engine::GameObject* lockBadge = nullptr;
        Engine::GameObject* bubble = nullptr;
        Engine::Text* bubbleText = nullptr;
        Engine::GameObject* levelStrip = nullptr;
        Engine::Text* levelStripText = nullptr;
        Engine::GameObject* counterPill = nullptr;
        Engine::RectTransform* counterFill = nullptr;
        Engine::Text* counterText = nullptr;
        Engine::GameObject* timeStrip = nullptr;
        Engine::Text* timeText = nullptr;
        Frostmere::UI::TweenButton* skipButton = nullptr;
        Engine::Text* skipText = nullptr;
        // How much taller the button stands while its skip button shows under it.
        float skipHeight = 0;
        Engine::GameObject* progressSlider = nullptr;
        Engine::RectTransform* progressFill = nullptr;
        Engine::GameObject* milestoneCircle = nullptr;
        Engine::Text* milestoneText = nullptr;
        Engine::GameObject* notification = nullptr;
        std::vector<Engine::Image*> tintTargets;
    };
    struct ProgressMessage {
        float FromPercent;
        std::string Text;
    };
    void SetParts(Parts parts);
    void Construct(IFarmFestV2Gate* controller);

    void Refresh();
    void OnReturnToMenu();
    std::string ProgressText(int progress, int target) const;
    bool BubbleShown() const;
    const std::string& BubbleText() const;

    int Prio() const override { return 40; }
    bool IsVisible() const override { return _isVisible; }
    bool RequestShow() const override { return _requestShow; }
    void SetRequestShow(bool value) override;
    bool RequestHide() const override { return _requestHide; }
    void SetRequestHide(bool value) override;
    CallbackList<>& ArrangeRequested() override { return _arrangeRequested; }
    void Show() override;
    void Hide() override;

    float _bubblePopDuration = 0.25f, _bubbleHoldDuration = 2.0f;
    std::vector<ProgressMessage> _progressMessages{{0, "Play x{target} runs\nto unlock!"},
                                                   {0.5f, "Halfway! {left} more {runs}!"},
                                                   {0.75f, "Almost there! {left} more {runs}!"}};
    std::string _lastRunMessage = "Just 1 more run!";
    std::string _lockedPreviewMessage = "Reach LEVEL {level}\nto play!";
    std::string _unlockedMessage = "Farm Fest Unlocked!";
    std::string _completedMessage = "Farm Fest returns next week!";
    Engine::Color _greyedOutTint{0.45f, 0.45f, 0.45f, 1};
    Engine::Vector2 _completedLockPosition{-22, -28};
    std::vector<float> _autoOpenAtPercents{0.25f, 0.5f, 0.75f};

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnApplicationFocus(bool focus) override;

private:
    void PopBubble();
    void StopBubble();
    void Tap();

    Parts _parts;
    float _baseHeight = -1; // the footprint without the skip button, read once
    IFarmFestV2Gate* _controller = nullptr;
    FarmFestV2Phase _shownPhase = FarmFestV2Phase::Disabled, _lastMenuPhase = FarmFestV2Phase::Disabled;
    bool _started = false, _isVisible = false, _requestShow = false, _requestHide = false;
    std::vector<Engine::Color> _tintOriginals;
    Engine::Vector2 _lockBadgeOriginalPosition{0, 0};
    Engine::Tween _bubbleTween;
    CallbackList<> _arrangeRequested;
    std::vector<Engine::Connection> _connections;
};

} // namespace Frostmere::Runtime::Features::LiveOps::FarmFestV2::UI
