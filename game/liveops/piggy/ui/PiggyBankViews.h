#pragma once
// The piggy bank's views: its fill bar, the explanation, the popup, the menu button, the spent
// tickets' slide and the break-open reward screen with its effects.
#include "engine/core/Component.h"
#include "engine/core/Connection.h"
#include "engine/core/Ref.h"
#include "engine/di/IInjectable.h"
#include "engine/tween/Tween.h"
#include "game/liveops/piggy/PiggyBank.h"
#include "game/liveops/ui/ScheduledOfferViews.h"
#include "game/ui/PopupBase.h"
#include "game/ui/TweenWindow.h"

#include <array>
#include <vector>

namespace Engine {
class Button;
class CanvasGroup;
class Graphic;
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
} // namespace Frostmere::UI

namespace Frostmere::Runtime::Features::Rewards {
class IRewardFlights;
}

namespace Frostmere::Runtime::Features::Piggybank::UI {

using Frostmere::UI::TweenButton;

// The bank's fill: a threshold exactly reached sits on the bar's 75 % mark, and any non-empty
// bank shows at least a sliver.
class PiggyBankProgressbar final : public Engine::Component {
public:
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
    struct Settings {
        float revealStartDelay = 1, revealFadeDuration = 0.35f, revealScaleDuration = 0.35f, revealFromScale = 0.85f;
        float revealStagger = 0.18f;
        Engine::Ease revealScaleEase = Engine::Ease::OutBack;
        float wobblePunchScale = 0.04f, wobblePunchRotation = 5, wobbleDuration = 0.5f, wobbleStagger = 0.25f;
        float wobbleCycleDelay = 1.2f;
    };
    std::vector<Engine::CanvasGroup*> sections, arrows;
    Settings settings;

    // The reveal ends in the wobble loop.
    void Reveal(Engine::TweenManager& tweens);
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
    bool _playRevealOnShow = false;
    Engine::Connection _gotIt;
};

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
    void OpenOverlay(bool withReveal);
    void CloseOverlay();
    void SetGuardedInput(bool on);
    Parts _parts;
    Frostmere::UI::UIManager* _uiManager = nullptr;
    DateTime _eventEndUtc;
    bool _isPurchaseAvailable = false;
    bool _pendingInfoFirstTime = false;
    Engine::Tween _infoDelay;
    CallbackList<> _onBuyClicked;
    std::vector<Engine::Connection> _buttons;
};

class PiggyBankMenuButton final : public ScheduledOffers::UI::ScheduledOfferMenuButton,
                                  public IPiggyBankMenuButton,
                                  public Engine::IInjectable {
public:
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
        Engine::Vector2 noTimerLayoutSize{150, 130}, withTimerLayoutSize{150, 170};
        const Engine::SpriteAtlas* sprites = nullptr;
        const ITimeProvider* time = nullptr;
    };
    void SetParts(Parts parts) {
        _parts = std::move(parts);
        ShowCountdown(false);
    }
    CallbackList<>& OnClick() override { return ScheduledOfferMenuButton::OnClick(); }
    void SetEventEndTime(DateTime endUtc) override;
    void ClearEventEndTime() override;
    void SetIcon(const std::string& sprite) override;
    void SetFillState(int current, int max, int threshold) override;
    bool IsShown() const override { return GetGameObject().ActiveSelf(); }
    void SetRequestShow(bool value) override { ScheduledOfferMenuButton::SetRequestShow(value); }
    void SetRequestHide(bool value) override { ScheduledOfferMenuButton::SetRequestHide(value); }
    void Update() override;
    void OnDisable() override { ShowCountdown(false); }
    bool IsCountdownShown() const;

private:
    void ShowCountdown(bool shown);
    Parts _parts;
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
    IPiggyBankService* _piggyBankService = nullptr;
    float _restX = 0;
    Engine::Sequence _sequence;
    Engine::Connection _added;
};

// The penguin's shake and burst after the tap, and its pop when the next level shows; unscaled time.
struct PiggyBankRewardAnimations {
    float collectBuildUpDuration = 1.5f;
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
    CallbackList<> OnCollectClicked, OnPenguinShownAgain;
    void EnterCollectState(const std::string& penguinIcon) override;
    void WaitForTap(std::function<void()> done) override;
    void EnterRewardState(std::int32_t reward, std::function<void()> done) override;
    void EnterNextLevelState(const std::string& icon, const std::string& levelName, std::function<void()> done) override;
    void WaitForConfirm(std::function<void()> done) override;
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
    std::function<void()> _onTap, _onConfirm, _onHidden;
    Engine::Tween _step;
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
    void OnDisable() override { _listeners.clear(); }

private:
    static void Play(const std::vector<Engine::UiParticleSystem*>& effects);
    Parts _parts;
    std::vector<Engine::Connection> _listeners;
};

} // namespace Frostmere::Runtime::Features::Piggybank::UI
