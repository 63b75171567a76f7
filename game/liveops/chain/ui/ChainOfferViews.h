#pragma once
// The chain offer's views: its step cards, the lock that opens between them, the popup and the menu button.
#include "engine/core/Component.h"
#include "engine/core/Connection.h"
#include "engine/core/Ref.h"
#include "engine/di/IInjectable.h"
#include "engine/tween/Tween.h"
#include "game/liveops/chain/ChainOffer.h"
#include "game/liveops/ui/ScheduledOfferViews.h"
#include "game/ui/PopupBase.h"
#include "game/ui/TweenWindow.h"

#include <array>
#include <optional>
#include <vector>

namespace Engine {
class Animator;
class CanvasGroup;
class SkeletonGraphic;
class Image;
class Text;
} // namespace Engine

namespace Frostmere::Runtime::Features::ChainOffer::UI {

using Frostmere::UI::TweenButton;
using ScheduledOffers::UI::ScheduledOfferRewardSlots;

class ChainOfferStepWidget final : public Engine::Component, public Engine::IInjectable {
public:
    const char* TypeName() const override { return "ChainOfferStepWidget"; }
    // The reward road, for what a chest holds.
    void Inject(Engine::Container& container) override;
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
        float fadeDuration = 0.25f;
    };
    static constexpr BackgroundPalette Yellow{
        {0.85f, 0.55f, 0.05f, 1}, {1, 0.86f, 0.35f, 1}, {1, 0.75f, 0.2f, 1}, {1, 0.93f, 0.6f, 1}};
    static constexpr BackgroundPalette Purple{
        {0.42f, 0.2f, 0.62f, 1}, {0.72f, 0.52f, 0.95f, 1}, {0.58f, 0.38f, 0.86f, 1}, {0.85f, 0.72f, 1, 1}};
    static constexpr BackgroundPalette Blue{
        {0.1f, 0.35f, 0.7f, 1}, {0.5f, 0.76f, 1, 1}, {0.3f, 0.6f, 0.95f, 1}, {0.7f, 0.88f, 1, 1}};
    // Throws std::logic_error for a step without a colour, std::out_of_range for an unknown one.
    static const BackgroundPalette& PaletteFor(ChainOfferStepColor color);

    void SetParts(Parts parts) { _parts = parts; }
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
    void OnDestroy() override {
        _fade.Kill();
        _click.Release();
    }

private:
    void Fade(float to, std::function<void()> done);
    Parts _parts;
    Engine::Tween _fade;
    int _index = -1;
    std::function<void(int, Engine::RectTransform*)> _onClicked;
    Engine::Connection _click;
};

// The chain's lock between the current card and the next: it sways while idle and bursts open
// at a claim, and the popup's backdrop takes its "Move" state meanwhile. Once burst it stays gone
// until the cards have moved on; then the next step's lock pops in, if a locked card follows.
class ChainOfferClaimAnimator final : public Engine::Component {
public:
    static constexpr const char* MoveTrigger = "Move";
    static constexpr float TransitionTimeoutSeconds = 2.0f;
    const char* TypeName() const override { return "ChainOfferClaimAnimator"; }
    struct Parts {
        Engine::SkeletonGraphic* skeleton = nullptr;
        std::string idleAnimation, progressAnimation, arriveAnimation;
        Engine::Animator* background = nullptr;
    };
    void SetParts(Parts parts);
    void PlayIdle();
    void PlayClaim(std::function<void()> done);
    // The cards stand in their new places: the burst lock gives way to the next one.
    void CardsMovedOn(bool lockFollows);
    // Hidden (but still running) while no locked card follows the current one; a lock left
    // burst (the popup rebuilt without a claim's end) is put back at once.
    void SetShown(bool shown);
    bool IsPlaying() const { return static_cast<bool>(_done); }
    // Whether any part of the lock can be seen now.
    bool LockVisible() const;
    void Awake() override { PlayIdle(); }
    void Update() override;

private:
    enum class Background { Done, Leaving, Holding };
    void Finish();
    void Arrive();
    Parts _parts;
    bool _progressRunning = false;
    bool _burst = false; // the lock has burst and the next has not come yet
    bool _arriving = false;
    std::optional<bool> _movedOn; // the cards moved on while the burst still played
    Background _background = Background::Done;
    std::string _previousState;
    float _backgroundClock = 0;
    std::function<void()> _done;
};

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
    void Setup(const std::vector<OfferEntry>& entries, const std::vector<std::string>& buttonLabels,
               int currentStepIndex) override;
    void Refresh(const ChainOfferDisplayData& data) override;
    void PlayClaimSequence(const std::vector<OfferEntry>& entries, const std::vector<std::string>& buttonLabels,
                           int newCurrentStepIndex, std::function<void()> done) override;
    void PlayClaimAnimation(std::function<void()> done) override;
    void SetInteractable(bool interactable) override;
    Engine::RectTransform* CurrentClaimedRect() override;
    void Show(const std::string& reason) override { PopupBase::Show(reason); }
    // Refused while a claim runs.
    void Close() override;
    void Dismiss() override { PopupBase::Close(); }
    bool IsShownInScene() const override { return GetGameObject().ActiveInHierarchy(); }
    std::string AnalyticsName() const override { return "chain_offer"; }
    bool IsBusy() const { return _isBusy; }
    const std::vector<ChainOfferStepWidget*>& SlotOrder() const { return _slotOrder; }

    void Awake() override;
    void OnDestroy() override;

protected:
    void OnHide() override;

private:
    void BindSlot(ChainOfferStepWidget& widget, const std::vector<OfferEntry>& entries,
                  const std::vector<std::string>& buttonLabels, int entryIndex, Engine::Vector2 position, bool isCurrent);
    void InitSlots();
    void SlideOn(const std::vector<OfferEntry>& entries, const std::vector<std::string>& buttonLabels, int newCurrentStepIndex,
                 std::function<void()> done);
    Parts _parts;
    std::vector<ChainOfferStepWidget*> _slotOrder;
    std::vector<Engine::Vector2> _slotPositions;
    bool _isBusy = false;
    CallbackList<int, Engine::RectTransform*> _clicked;
    std::vector<Engine::Tween> _tweens;
    std::vector<Engine::Connection> _buttons;
};

class ChainOfferMenuButton final : public ScheduledOffers::UI::ScheduledOfferMenuButton, public IChainOfferMenuButton {
public:
    const char* TypeName() const override { return "ChainOfferMenuButton"; }
    CallbackList<>& OnClick() override { return ScheduledOfferMenuButton::OnClick(); }
    bool IsVisible() const override { return ScheduledOfferMenuButton::IsVisible(); }
    void MarkVisible() override { SetVisible(true); }
    void TransitionIn(float delay, bool instant) override { ScheduledOfferMenuButton::TransitionIn(delay, instant); }
    void Hide() override { ScheduledOfferMenuButton::Hide(); }
    void SetRemainingTime(TimeSpan timeRemaining) override { ScheduledOfferMenuButton::SetRemainingTime(timeRemaining); }
};

} // namespace Frostmere::Runtime::Features::ChainOffer::UI
