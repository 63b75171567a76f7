/*
 * Passes display data from the offer logic to scene objects and sends presses back. Data comes in
 * through calls such as Setup, Refresh and SetState; presses go out through callback lists that
 * the offer interfaces expose. Scene references arrive as a Parts struct whose pointers start out
 * null, so SetParts has to run before a view has anything to draw on. Steps that take time, such
 * as fades, claims and reward states, take a `done` callback, and the caller chains the next step
 * from it. Tweens and connections are kept as members so that a view can end them when it is
 * hidden or destroyed.
 */
#pragma once
// The views of the chain offer, the piggy bank and Black Friday: popups, cards, the fill bar, the
// reward sequence's popup and the right-panel buttons. They show what their offer hands them and
// report presses; the offers decide.
#include "engine/core/Component.h"
#include "engine/core/Connection.h"
#include "engine/core/Ref.h"
#include "engine/di/IInjectable.h"
#include "engine/tween/Tween.h"
#include "game/liveops/blackfriday/BlackFriday.h"
#include "game/liveops/chain/ChainOffer.h"
#include "game/liveops/piggy/PiggyBank.h"
#include "game/liveops/ui/ScheduledOfferViews.h"
#include "game/ui/PopupBase.h"
#include "game/ui/TweenWindow.h"

#include <array>
#include <vector>

namespace Engine {
// Names alone are enough here because the views hold these types by pointer. A member held by
// value, or an inline body that calls into one, would need the full header.
class Animator;
class Button;
class CanvasGroup;
class Graphic;
class SkeletonGraphic;
class UiParticleSystem;
class Image;
class LayoutElement;
class SpriteAtlas;
class Text;
} // namespace Engine

namespace Frostmere::UI {
class AttentionNotification;
class ButtonCTAAnimation;
class UIManager;
}

namespace Frostmere::Runtime::Features::Rewards {
class IRewardFlights;
}

namespace Frostmere::Runtime::Features::ChainOffer::UI {

using Frostmere::UI::TweenButton;
using ScheduledOffers::UI::ScheduledOfferRewardSlots;

class ChainOfferStepWidget final : public Engine::Component, public Engine::IInjectable {
public:
    const char* TypeName() const override { return "ChainOfferStepWidget"; }
    // The reward road, for what a chest holds.
    void Inject(Engine::Container& container) override;
    // The member order matters: the constants below fill it by position, so swapping two members
    // would recolour all three palettes without a compile error.
    struct BackgroundPalette {
        Engine::Color Rim, UpperFill, LowerFill, LowerHighlight;
    };
    struct Parts {
        Engine::GameObject* lockedOverlay = nullptr;
        ScheduledOfferRewardSlots* rewards = nullptr;
        TweenButton* button = nullptr;
        Engine::Text* buttonLabel = nullptr;
        Engine::CanvasGroup* canvasGroup = nullptr;
        Engine::Image* background = nullptr;
        Engine::Image* upperFill = nullptr;
        Engine::Image* lowerFill = nullptr;
        Engine::Image* lowerHighlight = nullptr;
        const Rewards::RewardGranterService* granter = nullptr;
        // Same default as the popup's slideDuration, so with both left alone a card's fade and the
        // row's slide take equally long.
        float fadeDuration = 0.25f;
    };
    // Channels run from 0 to 1 in red, green, blue, alpha order: Yellow's rim is 0.85, 0.55, 0.05
    // at full alpha. A whole number such as 1 is allowed in these braces because a constant that
    // fits a float exactly is not a narrowing conversion.
    static constexpr BackgroundPalette Yellow{{0.85f, 0.55f, 0.05f, 1}, {1, 0.86f, 0.35f, 1}, {1, 0.75f, 0.2f, 1}, {1, 0.93f, 0.6f, 1}};
    static constexpr BackgroundPalette Purple{{0.42f, 0.2f, 0.62f, 1}, {0.72f, 0.52f, 0.95f, 1}, {0.58f, 0.38f, 0.86f, 1}, {0.85f, 0.72f, 1, 1}};
    static constexpr BackgroundPalette Blue{{0.1f, 0.35f, 0.7f, 1}, {0.5f, 0.76f, 1, 1}, {0.3f, 0.6f, 0.95f, 1}, {0.7f, 0.88f, 1, 1}};
    // Throws std::logic_error for a step without a colour, std::out_of_range for an unknown one.
    static const BackgroundPalette& PaletteFor(ChainOfferStepColor color);

    // Replaces the whole struct, so a caller that wants to change one part has to pass all the
    // others again. That includes the granter: a null one in the new parts overwrites one set
    // earlier.
    void SetParts(Parts parts) { _parts = parts; }
    // The receiver is held in one std::function, not a list, so a card that is bound again to
    // another entry has one receiver and not two. The index is what the press reports back.
    void Setup(const OfferEntry& entry, const std::string& buttonLabel, int index,
               std::function<void(int, Engine::RectTransform*)> onClicked);
    void SetState(ChainOfferStepState state);
    void SetInteractable(bool interactable);
    void ResetFade();
    // Out: the card stops taking input at once, then fades. In: it takes input once faded in.
    void FadeOut(std::function<void()> done);
    void FadeIn(std::function<void()> done);
    int Index() const { return _index; }
    void Awake() override;
    // The fade goes first: a tween left running would keep working on the canvas group of a
    // destroyed card and could still call its `done`. Releasing the click then keeps the button
    // from calling into this component.
    void OnDestroy() override {
        _fade.Kill();
        _click.Release();
    }

private:
    // FadeIn and FadeOut differ in the target value and in when input changes; the tween itself is
    // shared, so OnDestroy has a single handle to kill.
    void Fade(float to, std::function<void()> done);
    Parts _parts;
    Engine::Tween _fade;
    // Stays -1 until Setup gives the card an entry, so Index() must not be used to look up an
    // entry before that.
    int _index = -1;
    std::function<void(int, Engine::RectTransform*)> _onClicked;
    Engine::Connection _click;
};

// The chain's lock between the current card and the next: it sways while idle and bursts open
// at a claim, and the popup's backdrop takes its "Move" state meanwhile.
class ChainOfferClaimAnimator final : public Engine::Component {
public:
    static constexpr const char* MoveTrigger = "Move";
    // Goes with _backgroundClock: a backdrop that never changes state must not hold up a claim for
    // ever, because IsPlaying stays true for as long as _done is set.
    static constexpr float TransitionTimeoutSeconds = 2.0f;
    const char* TypeName() const override { return "ChainOfferClaimAnimator"; }
    struct Parts {
        Engine::SkeletonGraphic* skeleton = nullptr;
        std::string idleAnimation, progressAnimation;
        Engine::Animator* background = nullptr;
    };
    void SetParts(Parts parts);
    void PlayIdle();
    void PlayClaim(std::function<void()> done);
    // Hidden (but still running) while no locked card follows the current one.
    void SetShown(bool shown);
    // The pending callback doubles as the playing flag. A claim started with an empty function
    // would read as not playing, and _done has to be emptied before this turns false.
    bool IsPlaying() const { return static_cast<bool>(_done); }
    void Awake() override { PlayIdle(); }
    void Update() override;

private:
    // Where the backdrop's animator stands during a claim. Leaving needs _previousState to tell
    // whether the old state is gone yet, Holding is the time in the new state, and Done, the
    // starting value, means there is nothing to wait for.
    enum class Background { Done, Leaving, Holding };
    void Finish();
    Parts _parts;
    // Tracks the skeleton's half of a claim separately from the backdrop's half in _background,
    // since the two animations need not end on the same frame.
    bool _progressRunning = false;
    Background _background = Background::Done;
    std::string _previousState;
    float _backgroundClock = 0;
    std::function<void()> _done;
};

// Shows the chain with a fixed set of card widgets that are bound to new entries as the player
// moves on. _slotOrder lists the widgets by their place in the row, _slotPositions holds those
// places, and BindSlot joins a widget, an entry and a place. A card's Index() is therefore an
// entry number and can differ from its place: the first card in the row may well show entry 3.
class ChainOfferPopup final : public Frostmere::UI::PopupBaseOf<ChainOfferPopup>, public IChainOfferPopup {
public:
    const char* TypeName() const override { return "ChainOfferPopup"; }
    struct Parts {
        Utility::CountdownTimerLabel* countdown = nullptr;
        TweenButton* closeButton = nullptr;
        std::vector<ChainOfferStepWidget*> stepWidgets;
        float slideDuration = 0.25f;
        ChainOfferClaimAnimator* claimAnimator = nullptr;
        ScheduledOffers::UI::RewardPreviewTooltip* tooltip = nullptr;
    };
    void SetParts(Parts parts);

    CallbackList<int, Engine::RectTransform*>& OnStepButtonClicked() override { return _clicked; }
    // The two vectors run in parallel: BindSlot takes a single entryIndex for both, so label 2
    // belongs to entry 2 and the lists need the same length and order.
    void Setup(const std::vector<OfferEntry>& entries, const std::vector<std::string>& buttonLabels, int currentStepIndex) override;
    void Refresh(const ChainOfferDisplayData& data) override;
    // The vectors come in by reference, while the sequence runs on after this call returns.
    // Whatever a later tween callback needs from them has to be copied, not captured by reference.
    void PlayClaimSequence(const std::vector<OfferEntry>& entries, const std::vector<std::string>& buttonLabels,
                           int newCurrentStepIndex, std::function<void()> done) override;
    void PlayClaimAnimation(std::function<void()> done) override;
    void SetInteractable(bool interactable) override;
    Engine::RectTransform* CurrentClaimedRect() override;
    // The qualified name matters: a plain Show(reason) in this body would call this same override
    // again without end. The other one-line forwards in these views are qualified for the same
    // reason.
    void Show(const std::string& reason) override { PopupBase::Show(reason); }
    // Refused while a claim runs.
    void Close() override;
    // Goes straight to the base and so passes by the refusal in this class's own Close. It is the
    // way to take the popup down while a claim is still running.
    void Dismiss() override { PopupBase::Close(); }
    // Counts the parents too: a popup that is switched on under an inactive parent is not shown.
    bool IsShownInScene() const override { return GetGameObject().ActiveInHierarchy(); }
    std::string AnalyticsName() const override { return "chain_offer"; }
    bool IsBusy() const { return _isBusy; }
    const std::vector<ChainOfferStepWidget*>& SlotOrder() const { return _slotOrder; }

    void Awake() override;
    void OnDestroy() override;

protected:
    // Dismiss can bring the popup here in the middle of a claim, so this has to cope with tweens
    // that are still running and with _isBusy still set.
    void OnHide() override;

private:
    void BindSlot(ChainOfferStepWidget& widget, const std::vector<OfferEntry>& entries,
                  const std::vector<std::string>& buttonLabels, int entryIndex, Engine::Vector2 position, bool isCurrent);
    void InitSlots();
    void SlideOn(const std::vector<OfferEntry>& entries, const std::vector<std::string>& buttonLabels, int newCurrentStepIndex,
                 std::function<void()> done);
    Parts _parts;
    // Kept apart from Parts::stepWidgets so that the order in the row can change with a slide
    // while the wired list stays as it was.
    std::vector<ChainOfferStepWidget*> _slotOrder;
    // Must be read before the first slide moves a card; taken later, they would record places in
    // mid-move and the row would drift.
    std::vector<Engine::Vector2> _slotPositions;
    // While this is true Close is refused, so each way out of a claim has to clear it, or the
    // player can no longer close the popup.
    bool _isBusy = false;
    CallbackList<int, Engine::RectTransform*> _clicked;
    std::vector<Engine::Tween> _tweens;
    std::vector<Engine::Connection> _buttons;
};

// The base class has the behaviour but does not implement the interface, so each of the
// interface's virtual functions needs a forward here, even where the names and signatures match.
class ChainOfferMenuButton final : public ScheduledOffers::UI::ScheduledOfferMenuButton, public IChainOfferMenuButton {
public:
    const char* TypeName() const override { return "ChainOfferMenuButton"; }
    CallbackList<>& OnClick() override { return ScheduledOfferMenuButton::OnClick(); }
    bool IsVisible() const override { return ScheduledOfferMenuButton::IsVisible(); }
    // Takes no delay and asks for no transition, unlike TransitionIn.
    void MarkVisible() override { SetVisible(true); }
    void TransitionIn(float delay, bool instant) override { ScheduledOfferMenuButton::TransitionIn(delay, instant); }
    void Hide() override { ScheduledOfferMenuButton::Hide(); }
    void SetRemainingTime(TimeSpan timeRemaining) override { ScheduledOfferMenuButton::SetRemainingTime(timeRemaining); }
};

} // namespace Frostmere::Runtime::Features::ChainOffer::UI

namespace Frostmere::Runtime::Features::Piggybank::UI {

using Frostmere::UI::TweenButton;

// The bank's fill: a threshold exactly reached sits on the bar's 75 % mark, and any non-empty
// bank shows at least a sliver.
class PiggyBankProgressbar final : public Engine::Component {
public:
    // A share of the bar and not a length: on a bar 200 wide the smallest fill is 12 wide.
    static constexpr float MinFilling = 0.06f;
    const char* TypeName() const override { return "PiggyBankProgressbar"; }
    struct Parts {
        Engine::RectTransform* fill = nullptr; // its width is the slider's value
        float width = 0;
        std::vector<Engine::GameObject*> showWhenFull, hideWhenFull, showWhenAbove75;
        Engine::Text* maxLabel = nullptr;
        Engine::Text* thresholdLabel = nullptr;
    };
    void SetParts(Parts parts) { _parts = std::move(parts); }
    // With a max of 1000 and a threshold of 300, a bank of 300 stands at 0.75 although it is only
    // 30 % full by count. A bank of 1 still shows at least 0.06, and only an empty one may show
    // less.
    void SetData(int current, int max, int threshold);
    // The slider's value for a bank: what SetData shows.
    static float SliderValue(int current, int max, int threshold, float* fill = nullptr);
    float Value() const { return _value; }

private:
    Parts _parts;
    float _value = 0;
};

// An explanation's blocks: revealed one after the other with the arrows between them, then
// each in turn wobbles, cycle after cycle. Unscaled time.
class InfoSectionsAnimation {
public:
    // The staggers are shorter than the movements they space out, so neighbours overlap: with 0.18
    // against a fade of 0.35, the second block starts when the first is about halfway in.
    struct Settings {
        float revealStartDelay = 1, revealFadeDuration = 0.35f, revealScaleDuration = 0.35f, revealFromScale = 0.85f;
        float revealStagger = 0.18f;
        Engine::Ease revealScaleEase = Engine::Ease::OutBack;
        float wobblePunchScale = 0.04f, wobblePunchRotation = 5, wobbleDuration = 0.5f, wobbleStagger = 0.25f;
        float wobbleCycleDelay = 1.2f;
    };
    // Filled by the owner before Reveal or Wobble. The arrows stand between the blocks, so three
    // sections go with two arrows.
    std::vector<Engine::CanvasGroup*> sections, arrows;
    Settings settings;

    // The reveal ends in the wobble loop.
    void Reveal(Engine::TweenManager& tweens);
    // Can also be started directly, to skip the reveal. The loop has no end of its own, so the
    // owner must pair it with Stop, as GenericInfoPopupAnimation does in OnDisable.
    void Wobble(Engine::TweenManager& tweens);
    // Both stop; everything shows at rest.
    void Stop();
    bool IsRevealing() const { return _reveal.IsActive(); }
    bool IsWobbling() const { return _wobble.IsActive(); }

private:
    Engine::Sequence _reveal, _wobble;
};

// On the popup's explanation overlay: it reveals or wobbles as the overlay is switched on.
class GenericInfoPopupAnimation final : public Engine::Component {
public:
    const char* TypeName() const override { return "GenericInfoPopupAnimation"; }
    InfoSectionsAnimation animation;
    bool ShouldPlayReveal() const { return _shouldPlayReveal; }
    // Has to be set before the overlay is switched on, because OnEnable makes the choice. A change
    // made while the overlay is open counts from the next time it opens.
    void SetShouldPlayReveal(bool value) { _shouldPlayReveal = value; }
    void OnEnable() override;
    void OnDisable() override { animation.Stop(); }

private:
    bool _shouldPlayReveal = true;
};

// The bank explained in a window of its own, from the popup's "how it works" link.
class PiggyBankInfoScreen final : public TweenWindow {
public:
    const char* TypeName() const override { return "PiggyBankInfoScreen"; }
    InfoSectionsAnimation animation;
    void Setup(TweenButton* gotItButton, Frostmere::UI::UIManager* uiManager);
    void ShowWithReveal() { ShowWith(true); }
    void ShowWithWobble() { ShowWith(false); }
    void OnDestroy() override;

protected:
    void OnShow() override;
    void OnHide() override;

private:
    void ShowWith(bool reveal);
    Frostmere::UI::UIManager* _uiManager = nullptr;
    // Carries the choice from ShowWith to OnShow, which takes no argument, so it must be written
    // before the window is shown.
    bool _playRevealOnShow = false;
    Engine::Connection _gotIt;
};

// Has two separate places for its explanation: infoScreen, an overlay inside the popup, and
// infoWindow, a window of its own. The first show can open the overlay by itself after
// infoOverlayDelay; the wait is held in _infoDelay so that it can be cancelled if the popup goes
// away first.
class PiggyBankPopup final : public Frostmere::UI::PopupBaseOf<PiggyBankPopup>, public IPiggyBankPopup {
public:
    const char* TypeName() const override { return "PiggyBankPopup"; }
    struct Parts {
        PiggyBankProgressbar* progressBar = nullptr;
        Engine::Text* timerText = nullptr;
        TweenButton* buyButton = nullptr;
        Engine::GameObject* buyLockedOverlay = nullptr;
        Engine::Text* buyButtonLabel = nullptr;
        Engine::Text* rewardLabel = nullptr;
        Engine::Image* productIcon = nullptr;
        GenericInfoPopupAnimation* infoScreen = nullptr;
        TweenButton* infoButton = nullptr;
        TweenButton* howItWorksButton = nullptr;
        PiggyBankInfoScreen* infoWindow = nullptr;
        TweenButton* closeButton = nullptr;
        TweenButton* infoScreenCloseButton = nullptr;
        float infoOverlayDelay = 1;
        const Engine::SpriteAtlas* sprites = nullptr;
        const ITimeProvider* time = nullptr;
    };
    void SetParts(Parts parts) { _parts = std::move(parts); }
    void Inject(Engine::Container& container) override;

    CallbackList<>& OnBuyClicked() override { return _onBuyClicked; }
    void Refresh(const PiggyBankDisplayData& data) override;
    void Show(bool isFirstTime) override;
    // Unlike Show, this has no first-time argument and leaves _pendingInfoFirstTime as it stands.
    void Enqueue() override { PopupBase::Show(std::string()); }
    void Close() override { PopupBase::Close(); }
    // "1m" under a minute, else the two largest units.
    static std::string TimerText(double secondsRemaining);
    bool IsInfoOpen() const;

    void Awake() override;
    void OnDestroy() override;
    void Update() override;

protected:
    void OnShow() override;

private:
    // The reveal choice has to reach infoScreen through SetShouldPlayReveal before its object is
    // switched on, since enabling it starts the animation.
    void OpenOverlay(bool withReveal);
    void CloseOverlay();
    void SetGuardedInput(bool on);
    Parts _parts;
    Frostmere::UI::UIManager* _uiManager = nullptr;
    // The countdown is worked out from this and the clock, not counted down frame by frame, so a
    // pause does not make it wrong. With 90000 seconds left, TimerText gives a day and an hour.
    DateTime _eventEndUtc;
    bool _isPurchaseAvailable = false;
    // Bridges the gap between Show and OnShow, as the popup may not open at once. It has to be
    // cleared when used, or a later opening would count as the first.
    bool _pendingInfoFirstTime = false;
    Engine::Tween _infoDelay;
    CallbackList<> _onBuyClicked;
    std::vector<Engine::Connection> _buttons;
};

class PiggyBankMenuButton final : public ScheduledOffers::UI::ScheduledOfferMenuButton,
                                  public IPiggyBankMenuButton,
                                  public Engine::IInjectable {
public:
    // One day, 24 times 3600 seconds, as a double to match the seconds it is compared with: 80000
    // and 90000 seconds left fall on different sides of it.
    static constexpr double TimerShowThresholdSeconds = 86400;
    const char* TypeName() const override { return "PiggyBankMenuButton"; }
    // The clock the countdown reads.
    void Inject(Engine::Container& container) override;
    struct Parts {
        Engine::Image* icon = nullptr;
        Engine::GameObject* timerContainer = nullptr;
        PiggyBankProgressbar* progressBar = nullptr;
        Frostmere::UI::AttentionNotification* notification = nullptr;
        Frostmere::UI::ButtonCTAAnimation* wobble = nullptr;
        // The button grows to make room for the countdown.
        Engine::LayoutElement* layout = nullptr;
        // Only the height differs, by 40, so showing the countdown pushes the neighbours above or
        // below and leaves the width alone.
        Engine::Vector2 noTimerLayoutSize{150, 130}, withTimerLayoutSize{150, 170};
        const Engine::SpriteAtlas* sprites = nullptr;
        const ITimeProvider* time = nullptr;
    };
    // The parts are stored first because ShowCountdown works on them. Starting from the hidden
    // state gives the button its small size until Update finds a countdown to show.
    void SetParts(Parts parts) {
        _parts = std::move(parts);
        ShowCountdown(false);
    }
    CallbackList<>& OnClick() override { return ScheduledOfferMenuButton::OnClick(); }
    void SetEventEndTime(DateTime endUtc) override;
    void ClearEventEndTime() override;
    void SetIcon(const std::string& sprite) override;
    void SetFillState(int current, int max, int threshold) override;
    // Looks at the button's own switch and ignores its parents, so it stays true while a whole
    // panel is hidden. The chain popup's IsShownInScene asks the wider question.
    bool IsShown() const override { return GetGameObject().ActiveSelf(); }
    void SetRequestShow(bool value) override { ScheduledOfferMenuButton::SetRequestShow(value); }
    void SetRequestHide(bool value) override { ScheduledOfferMenuButton::SetRequestHide(value); }
    void Update() override;
    // Update does not run on a disabled button, so a countdown left open could come back out of
    // date. Hidden here, it returns only once Update has checked the time again.
    void OnDisable() override { ShowCountdown(false); }
    bool IsCountdownShown() const;

private:
    void ShowCountdown(bool shown);
    Parts _parts;
    // Empty means there is no end time to count towards, which a default DateTime could not
    // express. Test it before reading.
    std::optional<DateTime> _eventEndUtc;
    bool _attention = false;
};

// A small ticket that slides in from the left whenever spent tickets drop into the bank.
class PiggyBankTicketAnimation final : public Engine::Component, public Engine::IInjectable {
public:
    const char* TypeName() const override { return "PiggyBankTicketAnimation"; }
    // The bank's service, and its switch in the bank's data.
    void Inject(Engine::Container& container) override;
    // Off for good when the bank's data switches it off.
    void Construct(IPiggyBankService& piggyBankService, bool featureEnabled);
    void OnEnable() override;
    void OnDisable() override;
    bool IsSliding() const { return _sequence.IsActive(); }

private:
    void SlideIn();
    float OffScreenX() const;
    // Null until Construct sets it, so code that runs on enabling has to check it first.
    IPiggyBankService* _piggyBankService = nullptr;
    // The place the slide ends at. It must be read while the ticket is at rest; read in mid-slide,
    // it would move the ticket's home further off each time.
    float _restX = 0;
    Engine::Sequence _sequence;
    Engine::Connection _added;
};

// The penguin's shake and burst after the tap, and its pop when the next level shows; unscaled time.
struct PiggyBankRewardAnimations {
    // The three collect durations follow one another: 1.5 of build-up, 0.1 of swelling and 0.08 of
    // shrinking, so the next step can begin about 1.68 seconds after the tap.
    float collectBuildUpDuration = 1.5f;
    // The shake's reach at the end of the build-up. ShakeOffset measures from the rest position
    // and not from the last frame, so the offsets do not add up.
    float collectShakeEndDistance = 14;
    float collectShakeFrequency = 11;
    float collectPopScale = 1.2f;
    float collectPopUpDuration = 0.1f;
    Engine::Ease collectPopUpEase = Engine::Ease::OutBack;
    float collectPopDownDuration = 0.08f;
    Engine::Ease collectPopDownEase = Engine::Ease::InSine;
    float popUpDuration = 0.35f;
    Engine::Ease popUpEase = Engine::Ease::OutBack;
    // Where the shake has the penguin at a build-up progress u (0..1), from its rest position.
    Engine::Vector2 ShakeOffset(float u) const;
};

// Runs one payout as a row of states, driven from outside: EnterCollectState, WaitForTap,
// EnterRewardState, EnterNextLevelState when there is a level to show, WaitForConfirm, then
// CloseAndWait. Apart from the first, each takes a `done`, and the caller starts the next state
// from it.
class PiggyBankRewardScreen final : public Frostmere::UI::PopupBaseOf<PiggyBankRewardScreen>, public IPiggyBankRewardScreen {
public:
    const char* TypeName() const override { return "PiggyBankRewardScreen"; }
    struct Parts {
        Engine::Button* tapButton = nullptr;
        Engine::GameObject* title = nullptr;
        Engine::GameObject* hand = nullptr;
        Engine::Image* penguin = nullptr;
        Engine::Graphic* illustration = nullptr; // fades out as the penguin bursts
        Engine::GameObject* nextLevelGroup = nullptr;
        Engine::Text* nextLevelLabel = nullptr;
        Engine::Text* rewardLabel = nullptr;
        TweenButton* confirmButton = nullptr;
        Engine::RectTransform* dooberSource = nullptr;
        const Engine::SpriteAtlas* sprites = nullptr;
        Currency* tickets = nullptr;
        PiggyBankRewardAnimations animations;
    };
    void SetParts(Parts parts) { _parts = std::move(parts); }
    void Inject(Engine::Container& container) override;
    CallbackList<>& Shown() override { return _onShown; }
    void Enqueue() override { PopupBase::Show(std::string()); }
    // Public and not part of the interface: PiggyBankVFXController listens to them on the concrete
    // class, for the tap and for the next level's penguin.
    CallbackList<> OnCollectClicked, OnPenguinShownAgain;
    void EnterCollectState(const std::string& penguinIcon) override;
    void WaitForTap(std::function<void()> done) override;
    void EnterRewardState(std::int32_t reward, std::function<void()> done) override;
    void EnterNextLevelState(const std::string& icon, const std::string& levelName, std::function<void()> done) override;
    void WaitForConfirm(std::function<void()> done) override;
    // The callback waits in _onHidden until the popup is really gone, so whatever follows does not
    // open on top of the closing one.
    void CloseAndWait(std::function<void()> done) override;

    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    void OnShow() override;

private:
    void BurstPenguin(std::function<void()> done);
    void FlyTickets(std::int32_t reward, std::function<void()> done);
    void SetPenguin(const std::string& icon);
    void ResetPenguin();
    Parts _parts;
    Rewards::IRewardFlights* _flights = nullptr;
    Frostmere::UI::UIManager* _uiManager = nullptr;
    CallbackList<> _onShown;
    // One slot for each kind of wait, so a second call of the same kind replaces the first. An
    // empty slot means that nobody is waiting and a press has nothing to run.
    std::function<void()> _onTap, _onConfirm, _onHidden;
    Engine::Tween _step;
    // Both the shake and ResetPenguin need this as their origin, so it has to be read before the
    // first shake moves the image.
    Engine::Vector2 _penguinRest{};
    std::vector<Engine::Connection> _buttons;
};

// Sparkles at the reward popup's three moments: it opens, the penguin is tapped, the next level pops up.
class PiggyBankVFXController final : public Engine::Component {
public:
    const char* TypeName() const override { return "PiggyBankVFXController"; }
    struct Parts {
        PiggyBankRewardScreen* rewardScreen = nullptr;
        std::vector<Engine::UiParticleSystem*> onScreenVisible, onCollect, onNextLevel;
    };
    void SetParts(Parts parts) { _parts = std::move(parts); }
    void OnEnable() override;
    // Clearing the list is what unsubscribes, as a Connection ends with its object. Without it,
    // the next OnEnable would subscribe again and each effect would play twice.
    void OnDisable() override { _listeners.clear(); }

private:
    static void Play(const std::vector<Engine::UiParticleSystem*>& effects);
    Parts _parts;
    std::vector<Engine::Connection> _listeners;
};

} // namespace Frostmere::Runtime::Features::Piggybank::UI

namespace Frostmere::Runtime::Features::BlackFriday::UI {

using Frostmere::UI::TweenButton;
using ScheduledOffers::UI::ScheduledOfferRewardSlots;

// A press leaves the card with its offerIndex and a rect through PurchaseClicked. The popup passes
// it on through OfferPurchaseClicked, so the offer has one list to listen to however many cards
// there are.
class BlackFridayOfferCard final : public Engine::Component, public Engine::IInjectable {
public:
    static constexpr const char* ChestLabel = "x1";
    const char* TypeName() const override { return "BlackFridayOfferCard"; }
    // The reward road, for what a chest holds.
    void Inject(Engine::Container& container) override;
    struct Parts {
        // Set this for each card: two cards left at the default would both report offer 0.
        int offerIndex = 0;
        TweenButton* purchaseButton = nullptr;
        Engine::Text* priceLabel = nullptr;
        Engine::Text* purchaseCountLabel = nullptr;
        ScheduledOfferRewardSlots* rewards = nullptr;
        const Rewards::RewardGranterService* granter = nullptr;
    };
    void SetParts(Parts parts) { _parts = parts; }
    void Setup(const BlackFridayOfferDisplayData& data, bool soldOut);
    CallbackList<int, Engine::RectTransform*>& PurchaseClicked() { return _purchaseClicked; }
    void Awake() override;
    void OnDestroy() override { _click.Release(); }

private:
    Parts _parts;
    CallbackList<int, Engine::RectTransform*> _purchaseClicked;
    Engine::Connection _click;
};

class BlackFridayPopup final : public Frostmere::UI::PopupBaseOf<BlackFridayPopup>, public IBlackFridayPopup {
public:
    const char* TypeName() const override { return "BlackFridayPopup"; }
    struct Parts {
        // A part and not a constant, unlike the chain popup's name, so the same class can serve
        // popups that report under different names.
        std::string analyticsName = "black_friday";
        Utility::CountdownTimerLabel* countdown = nullptr;
        TweenButton* closeButton = nullptr;
        std::vector<BlackFridayOfferCard*> offerCards;
        TweenButton* buyAllButton = nullptr;
        Engine::Text* buyAllPriceLabel = nullptr;
        Engine::Text* originalPriceLabel = nullptr;
        Engine::Text* discountPercentLabel = nullptr;
        Engine::Text* remainingPurchasesLabel = nullptr;
        Engine::GameObject* soldOutBanner = nullptr;
        // Stands in while the store has no price text for the buy-all product.
        std::string mockBuyAllPrice = "$24.99";
        ScheduledOffers::UI::RewardPreviewTooltip* tooltip = nullptr;
    };
    void SetParts(Parts parts);
    CallbackList<int, Engine::RectTransform*>& OfferPurchaseClicked() override { return _offerPurchaseClicked; }
    CallbackList<Engine::RectTransform*>& BuyAllClicked() override { return _buyAllClicked; }
    void Setup(const BlackFridayDisplayData& data) override;
    void Show(const std::string& reason) override { PopupBase::Show(reason); }
    void Close() override { PopupBase::Close(); }
    std::string AnalyticsName() const override;
    static std::string RemainingText(int remaining, bool soldOut);

    void Awake() override;
    void OnDestroy() override;

protected:
    void OnHide() override;

private:
    Parts _parts;
    CallbackList<int, Engine::RectTransform*> _offerPurchaseClicked;
    CallbackList<Engine::RectTransform*> _buyAllClicked;
    std::vector<Engine::Connection> _buttons;
};

class BlackFridayMenuButton final : public ScheduledOffers::UI::ScheduledOfferMenuButton, public IBlackFridayMenuButton {
public:
    const char* TypeName() const override { return "BlackFridayMenuButton"; }
    // Hands out the base's own list by reference, so a listener added through the interface and
    // one added through the base class end up in the same place.
    CallbackList<>& OnClick() override { return ScheduledOfferMenuButton::OnClick(); }
    void SetRemainingTime(TimeSpan timeRemaining) override { ScheduledOfferMenuButton::SetRemainingTime(timeRemaining); }
    void SetRequestShow(bool value) override { ScheduledOfferMenuButton::SetRequestShow(value); }
    void SetRequestHide(bool value) override { ScheduledOfferMenuButton::SetRequestHide(value); }
};

} // namespace Frostmere::Runtime::Features::BlackFriday::UI
