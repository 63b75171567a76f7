/*
 * Declares components that receive their widgets as a Parts struct, are filled by Setup from
 * display data, and report clicks through callback lists. The card and the popup nest, with the
 * card's click rising through the popup to whoever listens there, while the popup and the menu
 * button also implement the interfaces that the controller holds. The widgets are raw pointers
 * that the views do not own, and the connections to them are released in OnDestroy.
 */
#pragma once
// Black Friday's views: the three offer cards, the popup with its buy-all, and the menu button.
#include "engine/core/Component.h"
#include "engine/core/Connection.h"
#include "engine/core/Ref.h"
#include "engine/di/IInjectable.h"
#include "engine/tween/Tween.h"
#include "game/liveops/blackfriday/BlackFriday.h"
#include "game/liveops/ui/ScheduledOfferViews.h"
#include "game/ui/PopupBase.h"
#include "game/ui/TweenWindow.h"

#include <array>
#include <vector>

namespace Engine {
class Text;
} // namespace Engine

namespace Frostmere::Runtime::Features::BlackFriday::UI {

using Frostmere::UI::TweenButton;
using ScheduledOffers::UI::ScheduledOfferRewardSlots;

// One card of the popup. It knows its index and reports it with the click; whether the purchase
// may go ahead is decided by the listener.
class BlackFridayOfferCard final : public Engine::Component, public Engine::IInjectable {
public:
    static constexpr const char* ChestLabel = "x1";
    const char* TypeName() const override { return "BlackFridayOfferCard"; }
    // The reward road, for what a chest holds.
    void Inject(Engine::Container& container) override;
    // The pointers start as null, and Setup skips a widget that is missing.
    struct Parts {
        // Counts from 0 and is sent with the click as the offer's index; log messages add 1.
        int offerIndex = 0;
        TweenButton* purchaseButton = nullptr;
        Engine::Text* priceLabel = nullptr;
        Engine::Text* purchaseCountLabel = nullptr;
        ScheduledOfferRewardSlots* rewards = nullptr;
        // Filled by Inject and handed to the reward slots at each Setup.
        const Rewards::RewardGranterService* granter = nullptr;
    };
    // Replaces the whole struct, granter included, so parts set after Inject must bring the
    // granter with them.
    void SetParts(Parts parts) { _parts = parts; }
    void Setup(const BlackFridayOfferDisplayData& data, bool soldOut);
    // Carries the card's index and the button's rectangle as the source of the purchase; the
    // rectangle may be null.
    CallbackList<int, Engine::RectTransform*>& PurchaseClicked() { return _purchaseClicked; }
    void Awake() override;
    void OnDestroy() override { _click.Release(); }

private:
    Parts _parts;
    CallbackList<int, Engine::RectTransform*> _purchaseClicked;
    Engine::Connection _click;
};

// Joins the shared popup behaviour with the interface the controller uses. Its Setup does not open
// it, so the controller calls Setup first and then Show.
class BlackFridayPopup final : public Frostmere::UI::PopupBaseOf<BlackFridayPopup>, public IBlackFridayPopup {
public:
    const char* TypeName() const override { return "BlackFridayPopup"; }
    struct Parts {
        std::string analyticsName = "black_friday";
        Utility::CountdownTimerLabel* countdown = nullptr;
        TweenButton* closeButton = nullptr;
        // Matched by position with the offers in the display data; entries must not be null.
        std::vector<BlackFridayOfferCard*> offerCards;
        TweenButton* buyAllButton = nullptr;
        Engine::Text* buyAllPriceLabel = nullptr;
        Engine::Text* originalPriceLabel = nullptr;
        Engine::Text* discountPercentLabel = nullptr;
        Engine::Text* remainingPurchasesLabel = nullptr;
        // Active exactly while the latest data says the offer is out of stock.
        Engine::GameObject* soldOutBanner = nullptr;
        // Stands in while the store has no price text for the buy-all product.
        std::string mockBuyAllPrice = "$24.99";
        ScheduledOffers::UI::RewardPreviewTooltip* tooltip = nullptr;
    };
    void SetParts(Parts parts);
    // Fed by the cards' own callbacks, which Awake connects.
    CallbackList<int, Engine::RectTransform*>& OfferPurchaseClicked() override { return _offerPurchaseClicked; }
    CallbackList<Engine::RectTransform*>& BuyAllClicked() override { return _buyAllClicked; }
    void Setup(const BlackFridayDisplayData& data) override;
    // Show and Close exist in the base class and in the interface; the qualified call picks the
    // base's version, where an unqualified one would call itself.
    void Show(const std::string& reason) override { PopupBase::Show(reason); }
    void Close() override { PopupBase::Close(); }
    std::string AnalyticsName() const override;
    static std::string RemainingText(int remaining, bool soldOut);

    void Awake() override;
    void OnDestroy() override;

protected:
    // Runs the base class's hiding first, then closes the reward tooltip.
    void OnHide() override;

private:
    Parts _parts;
    CallbackList<int, Engine::RectTransform*> _offerPurchaseClicked;
    CallbackList<Engine::RectTransform*> _buyAllClicked;
    // Holds the card connections as well as those of the buttons, so clearing it cuts every click
    // path at once.
    std::vector<Engine::Connection> _buttons;
};

// The offer's block in the store: the time left, the takes left and the buy-all's discount; its
// buttons open the offer's cards.
class BlackFridayShopBlock final : public Engine::Component {
public:
    const char* TypeName() const override { return "BlackFridayShopBlock"; }
    struct Parts {
        TweenButton* button = nullptr;
        // Further buttons with the same effect as the main one; null entries are skipped.
        std::vector<TweenButton*> additionalButtons;
        Utility::CountdownTimerLabel* countdown = nullptr;
        Engine::Text* remainingPurchasesLabel = nullptr;
        Engine::Text* discountPercentLabel = nullptr; // may be none
    };
    void SetParts(Parts parts) { _parts = std::move(parts); }
    void Setup(const BlackFridayDisplayData& data);
    // Carries no argument, so a listener cannot tell which of the buttons was pressed.
    CallbackList<>& Clicked() { return _clicked; }
    static std::string RemainingText(int remaining, int max);

    void Awake() override;
    void OnDestroy() override { _buttons.clear(); }

private:
    Parts _parts;
    CallbackList<> _clicked;
    // Doubles as the sign that Awake has already connected the buttons.
    std::vector<Engine::Connection> _buttons;
};

// Adapts the shared scheduled-offer button to this offer's interface and adds no state. Each
// override names the base class in its call, since without that it would call itself forever.
class BlackFridayMenuButton final : public ScheduledOffers::UI::ScheduledOfferMenuButton, public IBlackFridayMenuButton {
public:
    const char* TypeName() const override { return "BlackFridayMenuButton"; }
    CallbackList<>& OnClick() override { return ScheduledOfferMenuButton::OnClick(); }
    void SetRemainingTime(TimeSpan timeRemaining) override { ScheduledOfferMenuButton::SetRemainingTime(timeRemaining); }
    void SetRequestShow(bool value) override { ScheduledOfferMenuButton::SetRequestShow(value); }
    void SetRequestHide(bool value) override { ScheduledOfferMenuButton::SetRequestHide(value); }
};

} // namespace Frostmere::Runtime::Features::BlackFriday::UI
