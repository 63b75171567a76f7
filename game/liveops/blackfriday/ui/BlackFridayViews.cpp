/*
 * Turns a BlackFridayDisplayData snapshot into texts, button states and countdowns, and passes
 * clicks on as callbacks without deciding anything about a purchase. A card reports its index to
 * the popup, which forwards it to its own listeners, and the shop block merges its buttons into
 * one signal. Parts must be set before Awake, which connects the buttons found at that moment.
 * Setup may be called again at any time, and each part it finds missing is skipped, except for the
 * cards.
 */
#include "game/liveops/blackfriday/ui/BlackFridayViews.h"

#include "engine/anim/Animator.h"
#include "engine/anim/SkeletonGraphic.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/di/Container.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SpriteAtlas.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiParticleSystem.h"
#include "engine/ui/UiSystem.h"
#include "game/config/DatabaseController.h"
#include "game/economy/rewards/RewardGranterService.h"
#include "game/economy/rewards/ui/RewardFlights.h"
#include "game/shell/clocks/ITimeProvider.h"
#include "game/shell/currencies/Currency.h"
#include "game/shell/utility/CountdownTimerLabel.h"
#include "game/shell/utility/TimeFormatting.h"
#include "game/ui/AttentionNotification.h"
#include "game/ui/CurrencyLabel.h"
#include "game/ui/TweenButton.h"
#include "game/ui/UIManager.h"
#include "game/ui/UiTweens.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fmt/format.h>
#include <limits>
#include <stdexcept>

namespace {

std::chrono::duration<double> Seconds(Frostmere::TimeSpan span) { return std::chrono::duration<double>(span.TotalSeconds()); }

// Passes null through, so a click can be reported even when there is no source rectangle.
Engine::RectTransform* RectOf(Engine::Component* component) {
    return component ? component->GetGameObject().GetComponent<Engine::RectTransform>() : nullptr;
}

} // namespace

namespace Frostmere::Runtime::Features::BlackFriday::UI {

// Stored inside _parts, so a later SetParts replaces it with whatever granter the new parts carry.
void BlackFridayOfferCard::Inject(Engine::Container& container) {
    _parts.granter = &container.Resolve<Rewards::RewardGranterService>();
}

// The index is read from _parts at the click, not when connecting, so a card given new parts
// reports its new index.
void BlackFridayOfferCard::Awake() {
    if (auto* buy = _parts.purchaseButton)
        _click = buy->_onClick.AddListener([this] { _purchaseClicked(_parts.offerIndex, RectOf(_parts.purchaseButton)); });
}

// Sold out overrides the card's own data: the button is disabled and the price gives way to SOLD
// even if CanPurchase is true.
void BlackFridayOfferCard::Setup(const BlackFridayOfferDisplayData& data, bool soldOut) {
    if (_parts.purchaseButton) _parts.purchaseButton->SetInteractable(data.CanPurchase && !soldOut);
    if (_parts.priceLabel) {
        if (soldOut) _parts.priceLabel->SetText("SOLD");
        else if (!data.Price.empty()) _parts.priceLabel->SetText(data.Price);
    }
    if (auto* count = _parts.purchaseCountLabel) {
        // A count of 0 hides the label instead of showing "BOUGHT x0", and a sold-out card hides
        // it whatever the count.
        const bool shown = !soldOut && data.PurchaseCount > 0;
        count->GetGameObject().SetActive(shown);
        if (shown) count->SetText(fmt::format("BOUGHT x{}", data.PurchaseCount));
    }
    auto* rewards = _parts.rewards;
    if (!rewards) return;
    const std::size_t count = rewards->Setup(&data.Rewards, _parts.granter, false);
    const std::size_t views = rewards->SlotCount();
    // With 5 rewards and 3 slots the warning names the last 2. The comparison also keeps the
    // unsigned subtraction from wrapping round.
    if (count > views)
        Engine::Log::Warning("[{}] Offer {} resolves to {} rewards but the card has {} slots - the last {} are not shown.",
                             "BlackFridayOfferCard", _parts.offerIndex + 1, count, views, count - views);
}

void BlackFridayPopup::SetParts(Parts parts) { _parts = std::move(parts); }

// The base class wakes first. The button lambdas look up their rectangle at the click, and the
// connections are kept in _buttons until OnDestroy.
void BlackFridayPopup::Awake() {
    PopupBase::Awake();
    if (auto* close = _parts.closeButton) _buttons.push_back(close->_onClick.AddListener([this] { Close(); }));
    if (auto* buyAll = _parts.buyAllButton)
        _buttons.push_back(buyAll->_onClick.AddListener([this] { _buyAllClicked(RectOf(_parts.buyAllButton)); }));
    // Unlike the buttons, the cards are not tested for null, so the list must hold real cards
    // only.
    for (auto* card : _parts.offerCards)
        _buttons.push_back(
            card->PurchaseClicked().Add([this](int index, Engine::RectTransform* rect) { _offerPurchaseClicked(index, rect); }));
}

// The listeners capture this and are dropped before the base class tears itself down.
void BlackFridayPopup::OnDestroy() {
    _buttons.clear();
    PopupBase::OnDestroy();
}

// The tooltip is hidden along with the popup, so an open reward preview does not stay behind on
// the screen.
void BlackFridayPopup::OnHide() {
    PopupBase::OnHide();
    if (_parts.tooltip) _parts.tooltip->Hide();
}

// An empty name in the parts means the base class's name is used.
std::string BlackFridayPopup::AnalyticsName() const {
    return _parts.analyticsName.empty() ? PopupBase::AnalyticsName() : _parts.analyticsName;
}

// The guard keeps a second call from connecting the buttons twice, which would report each click
// double. OnDestroy empties the list, so a later Awake connects afresh.
void BlackFridayShopBlock::Awake() {
    if (!_buttons.empty()) return;
    if (_parts.button) _buttons.push_back(_parts.button->_onClick.AddListener([this] { _clicked(); }));
    for (auto* button : _parts.additionalButtons)
        if (button) _buttons.push_back(button->_onClick.AddListener([this] { _clicked(); }));
}

// Each call restarts the countdown from the time left in the data.
void BlackFridayShopBlock::Setup(const BlackFridayDisplayData& data) {
    if (_parts.countdown) _parts.countdown->StartCountdown(Seconds(data.TimeRemaining));
    if (_parts.remainingPurchasesLabel)
        _parts.remainingPurchasesLabel->SetText(RemainingText(data.RemainingPurchases, data.MaxPurchases));
    // A discount of 0 leaves both the text and the visibility of the label as they were; a
    // positive one fills the label and switches it on.
    if (_parts.discountPercentLabel && data.BuyAllDiscountPercent > 0) {
        _parts.discountPercentLabel->SetText(fmt::format("{}", data.BuyAllDiscountPercent));
        _parts.discountPercentLabel->GetGameObject().SetActive(true);
    }
}

// Two takes left of three read "2/3 left".
std::string BlackFridayShopBlock::RemainingText(int remaining, int max) { return fmt::format("{}/{} left", remaining, max); }

// The sold-out flag decides before the number does. Otherwise 1 gives "1 time" and 3 gives "3
// times".
std::string BlackFridayPopup::RemainingText(int remaining, bool soldOut) {
    if (soldOut) return "No purchases left in this offer.";
    return fmt::format("Available to purchase {} {}.", remaining, remaining == 1 ? "time" : "times");
}

// Called before the popup is shown and again after each purchase, so it must be able to move an
// open popup from on sale to sold out.
void BlackFridayPopup::Setup(const BlackFridayDisplayData& data) {
    if (_parts.countdown) _parts.countdown->StartCountdown(Seconds(data.TimeRemaining));
    // Cards and offers are paired by position up to the shorter list; a surplus card keeps its
    // former content.
    for (std::size_t i = 0; i < _parts.offerCards.size() && i < data.Offers.size(); ++i)
        _parts.offerCards[i]->Setup(data.Offers[i], data.IsOutOfStock);
    if (auto* buyAll = _parts.buyAllButton) {
        buyAll->SetInteractable(data.CanBuyAll && !data.IsOutOfStock);
        // When sold out the buy-all is taken off the screen, not merely disabled, and the banner
        // below comes on.
        buyAll->GetGameObject().SetActive(!data.IsOutOfStock);
    }
    if (_parts.buyAllPriceLabel)
        _parts.buyAllPriceLabel->SetText(data.BuyAllPrice.empty() ? _parts.mockBuyAllPrice : data.BuyAllPrice);
    // Without an original price the label keeps its present text, so an empty string never blanks
    // it.
    if (_parts.originalPriceLabel && data.BuyAllOriginalPrice && !data.BuyAllOriginalPrice->empty())
        _parts.originalPriceLabel->SetText(*data.BuyAllOriginalPrice);
    if (_parts.discountPercentLabel && data.BuyAllDiscountPercent > 0)
        _parts.discountPercentLabel->SetText(fmt::format("{}", data.BuyAllDiscountPercent));
    if (_parts.soldOutBanner) _parts.soldOutBanner->SetActive(data.IsOutOfStock);
    if (_parts.remainingPurchasesLabel)
        _parts.remainingPurchasesLabel->SetText(RemainingText(data.RemainingPurchases, data.IsOutOfStock));
}

} // namespace Frostmere::Runtime::Features::BlackFriday::UI
