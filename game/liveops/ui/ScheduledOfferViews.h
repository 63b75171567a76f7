#pragma once
// The views of a scheduled offer: its button on the main menu's right panel, its popup, its
// store block, the price area with the purchase cooldown and the crossed-out price, and the
// row of reward slots. They show display data and report clicks; the offer decides.
#include "engine/core/Component.h"
#include "engine/core/Connection.h"
#include "engine/core/Ref.h"
#include "engine/tween/Tween.h"
#include "game/config/OverrideInfo.h"
#include "game/liveops/offers/ScheduledOffer.h"
#include "game/ui/IRightPanelButton.h"
#include "game/ui/PopupBase.h"

#include <memory>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/shell/utility/CountdownTimerLabel.h"
#include "game/ui/TweenButton.h"

namespace Engine {
class SpriteAtlas;
} // namespace Engine

namespace Frostmere::Runtime::Features::Rewards {
class RewardGranterService;
}

namespace Frostmere::Runtime::Features::ScheduledOffers::UI {

using Frostmere::UI::TweenButton;

// The atlas sprite that stands for a reward kind.
std::string RewardSpriteName(Rewards::RewardType type);

class ScheduledOfferMenuButton : public Engine::Component, public IRightPanelButton, public IScheduledOfferMenuButton {
public:
    const char* TypeName() const override { return "ScheduledOfferMenuButton"; }
    void Setup(TweenButton* button, Engine::RectTransform* container, Utility::CountdownTimerLabel* countdown,
               Utils::Database::OverrideInfoInt prio);

    CallbackList<>& OnClick() override { return _onClick; }
    void SetRemainingTime(TimeSpan timeRemaining) override;
    int Prio() const override { return _prio.Get(); }
    bool IsVisible() const override { return _isVisible; }
    bool RequestShow() const override { return _requestShow; }
    void SetRequestShow(bool value) override;
    bool RequestHide() const override { return _requestHide; }
    void SetRequestHide(bool value) override;
    CallbackList<>& ArrangeRequested() override { return _arrangeRequested; }
    void Show() override;
    void Hide() override;
    // Slides in from the screen's right edge after delay seconds of game time, or jumps there.
    void TransitionIn(float delay, bool instant);

    void Awake() override;
    void OnDestroy() override;

protected:
    void SetVisible(bool visible) { _isVisible = visible; }

private:
    Engine::Ref<TweenButton> _button;
    Engine::Ref<Engine::RectTransform> _container;
    Engine::Ref<Utility::CountdownTimerLabel> _countdownTimerLabel;
    Utils::Database::OverrideInfoInt _prio;
    bool _isVisible = false, _requestShow = false, _requestHide = false;
    Engine::Tween _slide;
    CallbackList<> _onClick, _arrangeRequested;
    Engine::Connection _click;
};

// The concrete buttons are told apart by type on the right panel.
class CoinRushMenuButton final : public ScheduledOfferMenuButton {
public:
    const char* TypeName() const override { return "CoinRushMenuButton"; }
};
class ChristmasOfferMenuButton final : public ScheduledOfferMenuButton {
public:
    const char* TypeName() const override { return "ChristmasOfferMenuButton"; }
};
// The daily login reward's button: its countdown runs to the next day.
class DailyLoginRewardMenuButton final : public ScheduledOfferMenuButton {
public:
    const char* TypeName() const override { return "DailyLoginRewardMenuButton"; }
};

// Every part optional.
struct ScheduledOfferPriceArea {
    Engine::Ref<Engine::GameObject> _cooldownRoot;
    Engine::Ref<Utility::CountdownTimerLabel> _cooldownTimerLabel;
    Engine::Ref<Engine::Text> _originalPriceLabel;
    static bool IsOnCooldown(const ScheduledOfferDisplayData& data) { return data.TimeUntilPurchasable.ticks > 0; }
    void Apply(const ScheduledOfferDisplayData& data, Engine::GameObject* purchaseButton) const;
};

// What a chest holds, shown over the tapped chest: pops in, holds, pops out.
class RewardPreviewTooltip final : public Engine::Component {
public:
    static constexpr float HoldSeconds = 2.0f;
    const char* TypeName() const override { return "RewardPreviewTooltip"; }
    void SetLabel(Engine::Text* label) { _label = Engine::Ref<Engine::Text>(label); }
    void Show(Engine::RectTransform& target, const LiveOpsReward& group, const Rewards::RewardGranterService* granterService);
    void Hide();
    const std::string& ShownText() const { return _text; }

private:
    Engine::Ref<Engine::Text> _label;
    std::string _text;
    Engine::Tween _pop;
};

// One slot: an icon and its amount (or "x1" under a chest); the button takes a chest's tap.
struct RewardSlot {
    Engine::Ref<Engine::GameObject> root;
    Engine::Ref<Engine::Image> icon;
    Engine::Ref<Engine::Text> amount;
    Engine::Ref<Engine::Button> button;
    Engine::Ref<Engine::RectTransform> tooltipAnchor;
};

class ScheduledOfferRewardSlots final : public Engine::Component {
public:
    static constexpr const char* ChestLabel = "x1";
    const char* TypeName() const override { return "ScheduledOfferRewardSlots"; }
    void SetSlots(std::vector<RewardSlot> slots, const Engine::SpriteAtlas* sprites) {
        _slots = std::move(slots);
        _sprites = sprites;
    }
    void SetTooltip(RewardPreviewTooltip* tooltip) { _rewardTooltip = Engine::Ref<RewardPreviewTooltip>(tooltip); }
    RewardPreviewTooltip* Tooltip() const { return _rewardTooltip.Get(); }
    // Cards show their amounts short ("12.5K"); the offers' rows write "x12500".
    void SetShortAmounts(bool shortAmounts) { _shortAmounts = shortAmounts; }
    // The amount under an entry already resolved for the player.
    static std::string AmountText(const Rewards::RewardEntry& entry, bool shortAmounts);
    // A tap on the slot (a chest's shows what it holds).
    void Tap(std::size_t slot);
    // The number of rewards the groups resolve to (more than the slots when some are left out).
    std::size_t Setup(const std::vector<LiveOpsReward>* groups, const Rewards::RewardGranterService* granterService,
                      bool logOverflow = true);
    std::size_t SlotCount() const { return _slots.size(); }
    // What each active slot shows, in order: the sprite name and the amount text.
    struct Shown {
        std::string sprite, amount;
        bool isChest = false;
    };
    const std::vector<Shown>& ShownEntries() const { return _shown; }

private:
    std::vector<RewardSlot> _slots;
    const Engine::SpriteAtlas* _sprites = nullptr;
    bool _shortAmounts = false;
    std::vector<Shown> _shown;
    // The chest group behind each shown slot; none for other entries.
    std::vector<std::optional<LiveOpsReward>> _chests;
    const Rewards::RewardGranterService* _granterService = nullptr;
    Engine::Ref<RewardPreviewTooltip> _rewardTooltip;
    std::vector<Engine::Connection> _taps;
};

class ScheduledOfferPopup final : public Frostmere::UI::PopupBaseOf<ScheduledOfferPopup>, public IScheduledOfferPopup {
public:
    const char* TypeName() const override { return "ScheduledOfferPopup"; }
    struct Parts {
        std::string analyticsName;
        Utility::CountdownTimerLabel* countdown = nullptr;
        ScheduledOfferRewardSlots* rewardSlots = nullptr;
        TweenButton* purchaseButton = nullptr;
        Engine::Text* priceLabel = nullptr;
        TweenButton* closeButton = nullptr;
        ScheduledOfferPriceArea priceArea;
    };
    void SetParts(Parts parts);
    void Inject(Engine::Container& container) override;

    CallbackList<Engine::RectTransform*>& PurchaseClicked() override { return _purchaseClicked; }
    void Setup(const ScheduledOfferDisplayData& data) override;
    void Show(const std::string& reason) override { PopupBase::Show(reason); }
    void Close() override { PopupBase::Close(); }
    std::string AnalyticsName() const override;
    bool IsShownInScene() const override;
    // Extra reactions to the buy button.
    CallbackList<> _onPurchaseClicked;

    void Awake() override;
    void OnDestroy() override;

protected:
    void OnHide() override;

private:
    void OnBuy();
    Parts _parts;
    Engine::Ref<TweenButton> _purchaseButton, _closeButton;
    Engine::Ref<Engine::Text> _priceLabel;
    Engine::Ref<Utility::CountdownTimerLabel> _countdownTimerLabel;
    Engine::Ref<ScheduledOfferRewardSlots> _rewardSlots;
    const Rewards::RewardGranterService* _rewardGranterService = nullptr;
    CallbackList<Engine::RectTransform*> _purchaseClicked;
    std::vector<Engine::Connection> _buttons;
};

class ScheduledOfferShopBlock final : public Engine::Component, public Engine::IInjectable {
public:
    const char* TypeName() const override { return "ScheduledOfferShopBlock"; }
    void Inject(Engine::Container& container) override;
    struct Parts {
        Utility::CountdownTimerLabel* countdown = nullptr;
        ScheduledOfferRewardSlots* rewardSlots = nullptr;
        TweenButton* purchaseButton = nullptr;
        std::vector<TweenButton*> additionalButtons;
        Engine::Text* priceLabel = nullptr;
        ScheduledOfferPriceArea priceArea;
    };
    // Parts given after the block woke are bound at once.
    void SetParts(Parts parts);
    CallbackList<Engine::RectTransform*>& PurchaseClicked() { return _purchaseClicked; }
    void Setup(const ScheduledOfferDisplayData& data);
    void Awake() override;
    void OnDestroy() override { _buttons.clear(); }

private:
    void BindButtons();
    Parts _parts;
    const Rewards::RewardGranterService* _rewardGranterService = nullptr;
    bool _awake = false;
    CallbackList<Engine::RectTransform*> _purchaseClicked;
    std::vector<Engine::Connection> _buttons;
};

} // namespace Frostmere::Runtime::Features::ScheduledOffers::UI
