/*
 * Runs the popup that sells one limited-time bundle, and builds its parts. The builder creates the
 * pieces and calls Bind once they are all set; Inject then links BuyClicked to the store.
 * SetProductData picks the product that the price, the reward amounts and the buy tap all read.
 * The mode setters swap the normal and last-chance looks, and Close reads the mode and the
 * purchased flag to decide whether to ask first. Enabling resets the purchase state, while showing
 * and hiding start and stop the icon shake.
 */
#include "game/store/offers/LimitedOfferPopUp.h"

#include "engine/core/GameObject.h"
#include "engine/di/Container.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "game/shell/currencies/Currency.h"
#include "game/store/Products.h"
#include "game/store/StoreService.h"
#include "game/store/offers/OfferViews.h"
#include "game/ui/TweenButton.h"
#include "game/ui/ScreenKit.h"
#include "game/ui/UiTweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace Frostmere {

// The rate is how far the look has gone, so alpha is its complement: a rate of 0.25 gives alpha
// 0.75. Values outside 0 to 1 are clamped. The canvas group is added on first use, so the object
// need not carry one. Raycasts are blocked at each rate below 1 and let through at exactly 1.
void UiTransitionEffect::SetTransitionRate(float rate) {
    _rate = std::clamp(rate, 0.0f, 1.0f);
    auto* group = GetGameObject().GetComponent<Engine::CanvasGroup>();
    if (!group) group = &GetGameObject().AddComponent<Engine::CanvasGroup>();
    group->SetAlpha(1 - _rate);
    // A look on its way out no longer takes taps.
    group->SetBlocksRaycasts(_rate < 1);
}

void LimitedOfferPopUp::Bind() {
    // The listeners added here are persistent, so a second run would add them again and one tap
    // would buy twice.
    if (_bound) return;
    _bound = true;
    if (iapItemUI.buy)
        iapItemUI.buy->_onClick.AddPersistentListener([this] {
            // The product is read at the moment of the tap, so a tier chosen after binding is the
            // one bought. Until SetProductData has run, a tap does nothing.
            if (_product) BuyClicked(*_product);
        });
    for (auto* helper : storeReviewHelpers)
        if (helper && helper->button) helper->button->_onClick.AddPersistentListener([helper] { helper->OnOfferClick(); });
    // Rest scales are kept at the same index as their icon, and a null icon still gets an entry so
    // that the two lists stay in step. StopShake puts these back, so they must be taken before the
    // first shake.
    for (auto* icon : shakeIcons) _iconScales.push_back(icon ? icon->GetTransform().LocalScale() : Engine::Vector3(1));
}

void LimitedOfferPopUp::Inject(Engine::Container& container) {
    PopupBase::Inject(container);
    auto& store = container.Resolve<Store::StoreService>();
    // The store is held by reference, so it must live as long as this connection. The emit target
    // is read when the purchase is made, not when the handler is added.
    _buy = BuyClicked.Add([this, &store](Store::LimitedTimeOfferProductData& product) {
        Store::BuyFromPopup(store, product, EmitTarget(), LimitedOfferController::AnalyticsName, "Limited Offer");
    });
}

// The mode flag stays set after the popup closes, so the active check is what tells an open last
// chance from an old one. A bought offer no longer counts as open.
bool LimitedOfferPopUp::IsLastChanceOpen() const {
    return _lastChanceMode && !_isPurchased && GetGameObject().ActiveInHierarchy();
}

// Keeps a pointer to the product, which therefore has to outlive its use here. It can be called
// again while the popup is up, as the review buttons do, so each field is written afresh.
void LimitedOfferPopUp::SetProductData(Store::LimitedTimeOfferProductData& product) {
    _product = &product;
    if (offerTitleText) offerTitleText->SetText(product.Name());
    // Every amount goes off first, so a currency the new product lacks doesn't keep the old
    // product's number on screen.
    for (auto& display : rewardDisplay)
        if (display.RewardAmountText) display.RewardAmountText->GetGameObject().SetActive(false);
    for (const auto& entry : product.CurrenciesData()) {
        auto it = std::find_if(rewardDisplay.begin(), rewardDisplay.end(),
                               [&](const RewardDisplay& d) { return d.Currency == entry.currency; });
        // A currency with no place in the popup is skipped without a word. If a currency is listed
        // twice the later count replaces the earlier one: 100 and then 50 shows 50, not 150.
        if (it == rewardDisplay.end() || !it->RewardAmountText) continue;
        it->RewardAmountText->SetText(std::to_string(entry.count));
        it->RewardAmountText->GetGameObject().SetActive(true);
    }
    RefreshPrice();
}

// An empty price means it isn't known yet: the button's own text is blank and the loading label
// shows in its place. With no product set the result is the same.
void LimitedOfferPopUp::RefreshPrice() {
    const std::string price = _product ? _product->Price() : std::string();
    if (iapItemUI.buy) iapItemUI.buy->SetText(price);
    if (iapItemUI.priceLoading) iapItemUI.priceLoading->SetActive(price.empty());
}

void LimitedOfferPopUp::SetStoreReviewMode(bool on) {
    if (storeReviewContent) storeReviewContent->SetActive(on);
    // Earlier subscriptions are dropped before new ones are made, so turning the mode on twice
    // leaves one per button, and turning it off leaves none.
    _reviewSelections.clear();
    if (!on) return;
    for (auto* helper : storeReviewHelpers)
        if (helper)
            _reviewSelections.push_back(
                helper->OnOfferSelected.Add([this](Store::LimitedTimeOfferProductData& product) { SetProductData(product); }));
}

void LimitedOfferPopUp::SetNormalMode() {
    _lastChanceMode = false;
    // The fade must be stopped before the looks are reset. Left running, it would go on changing
    // both rates, and its last step would switch the normal content off again.
    _lastChanceSequence.Kill();
    if (normalContent) normalContent->SetActive(true);
    if (lastChanceContent) lastChanceContent->SetActive(false);
    // Both rates return to 0 because a fade cut short leaves the looks partly transparent. The
    // active flags alone then decide which one is seen.
    if (normalEffect) normalEffect->SetTransitionRate(0);
    if (lastChanceEffect) lastChanceEffect->SetTransitionRate(0);
}

// Moves to the red look either at once or through a fade. The flag is set before any animation, so
// Close already asks its question while the fade is still running.
void LimitedOfferPopUp::SetLastChanceMode(bool animated) {
    _lastChanceMode = true;
    _lastChanceSequence.Kill();
    // Without a tween manager an animated request takes the direct path too, so the popup still
    // ends in the right look. The timer is set to zero there only when an animation was asked for.
    auto* tweens = animated ? UI::Tweens::Of(*this) : nullptr;
    if (!tweens) {
        if (normalContent) normalContent->SetActive(false);
        if (lastChanceContent) lastChanceContent->SetActive(true);
        if (normalEffect) normalEffect->SetTransitionRate(0);
        if (lastChanceEffect) lastChanceEffect->SetTransitionRate(0);
        if (animated) SetTimerText(0);
        return;
    }
    if (normalContent) normalContent->SetActive(true);
    if (lastChanceContent) lastChanceContent->SetActive(true);
    SetTimerText(0);
    // The red look starts hidden under the normal one and takes its place.
    if (normalEffect) normalEffect->SetTransitionRate(0);
    // The rates must be set before the delay begins. Otherwise the red look, active from here on,
    // would cover the normal one during the whole wait.
    if (lastChanceEffect) lastChanceEffect->SetTransitionRate(1);
    // One value drives both looks in opposite directions. At 0.25 the normal look has alpha 0.75
    // and the red one 0.25; at 1 the normal look is gone and the red one is full.
    auto fade = UI::Tweens::Count(
        *tweens, 0, 1, transitionDuration,
        [this](float v) {
            if (normalEffect) normalEffect->SetTransitionRate(v);
            if (lastChanceEffect) lastChanceEffect->SetTransitionRate(1 - v);
        },
        this);
    fade.SetEase(Engine::Ease::InOutSine);
    _lastChanceSequence = tweens->MakeSequence();
    _lastChanceSequence.SetClock(Engine::TweenClock::Real).SetTarget(Engine::Ref<Engine::Object>(this));
    // With the default delay and duration of 1 each, the normal look stays whole for the first
    // second and has faded out after the second. Its content is switched off only after that, so
    // it can be seen fading.
    _lastChanceSequence.AppendInterval(transitionDelay);
    _lastChanceSequence.Append(fade);
    _lastChanceSequence.AppendCallback([this] {
        if (normalContent) normalContent->SetActive(false);
    });
}

void LimitedOfferPopUp::SetTimerText(float secondsLeft) {
    if (timerText) timerText->SetText(FormatOfferCountdown(secondsLeft));
}

// The flag also lets Close skip its question. Both the flag and the disabled button last until the
// popup is next enabled.
void LimitedOfferPopUp::SetPurchased() {
    _isPurchased = true;
    if (iapItemUI.buy) iapItemUI.buy->SetInteractable(false);
}

bool LimitedOfferPopUp::ConfirmShown() const { return confirmExitPopUp && confirmExitPopUp->GetGameObject().ActiveSelf(); }

void LimitedOfferPopUp::HideConfirm() {
    _confirmButtons.clear();
    if (confirmExitPopUp) confirmExitPopUp->SetActive(false);
}

void LimitedOfferPopUp::Close() {
    // The question needs the last-chance mode, the option turned on, no purchase and a window to
    // show it in. In any other case the popup closes at once, and a question still open goes with
    // it.
    if (!_lastChanceMode || !showExitConfirmPopUp || _isPurchased || !confirmExitPopUp) {
        HideConfirm();
        PopupBase::Close();
        return;
    }
    // The last chance is the last: ask before it goes.
    confirmExitPopUp->SetActive(true);
    // Closing again while the question is up would otherwise stack a second pair of listeners on
    // the same buttons.
    _confirmButtons.clear();
    if (stayButton) _confirmButtons.push_back(stayButton->_onClick.AddListener([this] { HideConfirm(); }));
    if (quitButton)
        _confirmButtons.push_back(quitButton->_onClick.AddListener([this] {
            HideConfirm();
            // Goes straight to the base class: this class's own Close would find the mode still
            // set and ask again.
            PopupBase::Close();
        }));
}

// The same popup object serves one showing after another, so the question and the purchase state
// of the last one are cleared here. The chosen mode is left alone, so it can be set before the
// popup is shown.
void LimitedOfferPopUp::OnEnable() {
    _confirmButtons.clear();
    if (confirmExitPopUp) confirmExitPopUp->SetActive(false, true);
    _isPurchased = false;
    if (iapItemUI.buy) iapItemUI.buy->SetInteractable(true);
    RefreshPrice();
    RebuildLayout();
}

void LimitedOfferPopUp::RebuildLayout() {
    for (auto* text : rebuiltTexts)
        if (text) text->SetVerticesDirty();
    for (auto* text : {timerText, lastChanceText})
        if (text) text->SetVerticesDirty();
    auto* tweens = UI::Tweens::Of(*this);
    // An inactive popup gets no blink, as nothing of it is on screen to lay out.
    if (!tweens || !GetGameObject().ActiveInHierarchy()) return;
    // The countdowns go off for a frame and come back, so they lay out afresh on screen.
    std::vector<Engine::Ref<Engine::GameObject>> blinked;
    // Texts that are already off are left out, so the callback can't turn on something that was
    // meant to stay hidden. A second call before the callback finds these two off and returns, and
    // the first call's callback still brings them back.
    for (auto* text : {timerText, lastChanceText})
        if (text && text->GetGameObject().ActiveSelf()) {
            text->GetGameObject().SetActive(false);
            blinked.emplace_back(&text->GetGameObject());
        }
    if (blinked.empty()) return;
    tweens->DelayedCall(
        0,
        [blinked] {
            // The references are checked when the callback runs, because the texts may have been
            // destroyed in the meantime.
            for (const auto& ref : blinked)
                if (auto* object = ref.Get()) object->SetActive(true);
        },
        Engine::TweenClock::Real);
}

void LimitedOfferPopUp::StopShake() {
    // Stopping a punch halfway leaves an icon scaled and tilted, so each is put back to its stored
    // scale and to angle 0. The tween has to be killed first, or it could write over the restored
    // values.
    _shakeSequence.Kill();
    for (std::size_t i = 0; i < shakeIcons.size() && i < _iconScales.size(); ++i)
        if (auto* icon = shakeIcons[i]) {
            icon->GetTransform().SetLocalScale(_iconScales[i]);
            UI::Tweens::SetAngleZ(*icon, 0);
        }
}

void LimitedOfferPopUp::OnShow() {
    PopupBase::OnShow();
    // Shaking starts from rest even if the popup is shown twice in a row; a punch begun from a
    // half-scaled icon would take that as its base.
    StopShake();
    if (auto* tweens = UI::Tweens::Of(*this); tweens && !shakeIcons.empty()) {
        _shakeSequence = tweens->MakeSequence();
        _shakeSequence.SetLoops(-1, Engine::LoopType::Restart)
            .SetClock(Engine::TweenClock::Real)
            .SetTarget(Engine::Ref<Engine::Object>(this));
        for (std::size_t i = 0; i < shakeIcons.size(); ++i) {
            if (!shakeIcons[i]) continue;
            auto shake = tweens->MakeSequence();
            shake.Append(UI::Tweens::PunchScale(*tweens, *shakeIcons[i], Engine::Vector3(0.1f), 1.0f, 10));
            shake.AppendInterval(0.5f);
            shake.Append(UI::Tweens::PunchRotation(*tweens, *shakeIcons[i], 5, 1.0f, 10));
            shake.AppendInterval(2.0f);
            // The start comes from the icon's index: with the default interval of 0.5, icons 0, 1
            // and 2 begin at 0, 0.5 and 1 second. A null icon leaves its gap, so the others keep
            // their times. The outer sequence does the looping, which keeps the icons in the same
            // order on every round.
            _shakeSequence.Insert(static_cast<float>(i) * shakeIconsInterval, shake);
        }
    }
    RebuildLayout();
}

// The shake loops without end, so it has to be stopped by hand when the popup goes.
void LimitedOfferPopUp::OnHide() { StopShake(); }

// Builds the parts in drawing order, with the question last so that it covers the rest. Each
// reward icon and its amount come from one entry of the given list, and the tier pointers are
// stored as they are, so the products must outlive the popup.
LimitedOfferPopUp& BuildLimitedOfferPopUp(UI::ScreenKit& kit, Engine::GameObject& layer, const std::string& popupId,
                                          const std::vector<std::pair<Currency*, std::string>>& rewardIcons,
                                          const std::vector<Store::LimitedTimeOfferProductData*>& tiers) {
    using UI::ScreenKit;
    namespace Palette = UI::Palette;
    constexpr Engine::Vector2 Size{700, 560};
    auto& panel = kit.Panel(layer, popupId, Size, "", Palette::Orange);
    ScreenKit::Place(panel, {0.5f, 0.5f}, {0, -10}, Size);
    // Switched off before the popup component is added, so nothing is shown or enabled while its
    // parts are still null.
    panel.SetActive(false);
    auto& popup = panel.AddComponent<LimitedOfferPopUp>();
    popup.SetPopupId(UI::PopupId(popupId));
    popup.SetHiddenScale({0.7f, 0.7f});

    // The two looks share the band and the timer's place; the red one lies over the orange one.
    auto look = [&](const char* name, Engine::Color band, Engine::Color shade) -> Engine::GameObject& {
        auto& root = kit.Stretch(panel, name);
        auto& top = kit.Builder().CreateImage(root, "Band", "panel", band);
        ScreenKit::Place(top.GetGameObject(), {0.5f, 1}, {0, 0}, {Size.x, 96}, {0.5f, 1});
        top.SetRaycastTarget(false);
        auto& ribbon = kit.Builder().CreateImage(root, "Ribbon", "pill", shade);
        ScreenKit::Place(ribbon.GetGameObject(), {0.5f, 1}, {0, -104}, {360, 56}, {0.5f, 1});
        ribbon.SetRaycastTarget(false);
        return root;
    };
    auto& normal = look("Normal", Palette::Orange, Palette::OrangeShade);
    popup.normalContent = &normal;
    popup.normalEffect = &normal.AddComponent<UiTransitionEffect>();
    popup.timerText = &kit.Label(normal, "Timer", "", 34, Palette::Paper);
    ScreenKit::Place(popup.timerText->GetGameObject(), {0.5f, 1}, {0, -108}, {340, 48}, {0.5f, 1});
    auto& lastChance = look("LastChance", Palette::Red, Palette::RedShade);
    popup.lastChanceContent = &lastChance;
    popup.lastChanceEffect = &lastChance.AddComponent<UiTransitionEffect>();
    popup.lastChanceText = &kit.Label(lastChance, "Text", "LAST CHANCE!", 34, Palette::Gold);
    ScreenKit::Place(popup.lastChanceText->GetGameObject(), {0.5f, 1}, {0, -108}, {340, 48}, {0.5f, 1});
    lastChance.SetActive(false);

    // The title hangs on the panel and not in either look, so it stays steady while the two fade.
    popup.offerTitleText = &kit.Label(panel, "Title", "", 46, Palette::Paper);
    ScreenKit::Place(popup.offerTitleText->GetGameObject(), {0.5f, 1}, {0, -16}, {520, 64}, {0.5f, 1});
    popup.rebuiltTexts.push_back(popup.offerTitleText);

    // The rewards: each currency's icon (they shake in turn) over its amount; bought currency flies from here.
    auto& rewards = kit.Rect(panel, "Rewards");
    ScreenKit::Place(rewards, {0.5f, 0.5f}, {0, 10}, {620, 170});
    popup.emitTarget = &rewards;
    // Counting at least one icon avoids a division by zero. With three icons the step is about
    // 206.7, and the centres fall at about -206.7, 0 and 206.7.
    const float step = 620.0f / static_cast<float>(std::max<std::size_t>(1, rewardIcons.size()));
    for (std::size_t i = 0; i < rewardIcons.size(); ++i) {
        const float x = -310 + step * (static_cast<float>(i) + 0.5f);
        auto& slot = kit.Rect(rewards, "Reward" + std::to_string(i));
        ScreenKit::Place(slot, {0.5f, 0.5f}, {x, 0}, {step, 170});
        auto& icon = kit.Icon(slot, "Icon", rewardIcons[i].second, {104, 104});
        ScreenKit::Place(icon.GetGameObject(), {0.5f, 1}, {0, -4}, {104, 104}, {0.5f, 1});
        popup.shakeIcons.push_back(&icon.GetGameObject());
        auto& amount = kit.Label(slot, "Amount", "", 38, Palette::Ink, true, false);
        ScreenKit::Place(amount.GetGameObject(), {0.5f, 0}, {0, 2}, {step, 50}, {0.5f, 0});
        popup.rewardDisplay.push_back({&amount, rewardIcons[i].first});
        popup.rebuiltTexts.push_back(&amount);
    }

    // Store review: one button a tier.
    auto& review = kit.Rect(panel, "StoreReview");
    ScreenKit::Place(review, {0.5f, 0}, {0, 128}, {600, 64}, {0.5f, 0});
    popup.storeReviewContent = &review;
    for (std::size_t i = 0; i < tiers.size(); ++i) {
        // Centres the row whatever the number of tiers: two sit at -95 and 95, three at -190, 0
        // and 190. Buttons 170 wide leave gaps of 20.
        const float x = (static_cast<float>(i) - (static_cast<float>(tiers.size()) - 1) / 2) * 190;
        auto& button = kit.Button(review, "Tier" + std::to_string(i + 1), "TIER " + std::to_string(i + 1), Palette::Blue,
                                  Palette::BlueShade, {170, 56}, 24);
        ScreenKit::Place(button.GetGameObject(), {0.5f, 0.5f}, {x, 0}, {170, 56});
        auto& helper = button.GetGameObject().AddComponent<StoreReviewHelper>();
        helper.button = &button;
        helper.offerData = tiers[i];
        popup.storeReviewHelpers.push_back(&helper);
    }
    review.SetActive(false);

    popup.iapItemUI.buy = &kit.Button(panel, "Buy", "...", Palette::Green, Palette::GreenShade, {300, 92}, 40);
    ScreenKit::Place(popup.iapItemUI.buy->GetGameObject(), {0.5f, 0}, {0, 26}, {300, 92}, {0.5f, 0});
    auto& loading = kit.Label(popup.iapItemUI.buy->GetGameObject(), "Loading", "...", 40, Palette::Paper);
    loading.GetRectTransform()->Stretch();
    popup.iapItemUI.priceLoading = &loading.GetGameObject();

    auto& close = kit.CloseButton(panel);
    // Goes through the popup's own Close, so this button gets the last-chance question as well.
    close._onClick.AddPersistentListener([&popup] { popup.Close(); });

    // Closing the last chance asks first.
    auto& confirm = kit.Stretch(panel, "ConfirmExit");
    auto& shade = kit.Builder().CreateImage(confirm, "Shade", "panel", Engine::Color(0.05f, 0.08f, 0.15f, 0.75f));
    shade.GetRectTransform()->Stretch();
    auto& box = kit.Panel(confirm, "Dialog", {520, 300}, "LEAVE THE OFFER?", Palette::Red);
    ScreenKit::Place(box, {0.5f, 0.5f}, {0, 0}, {520, 300});
    auto& warn = kit.Label(box, "Warning", "It will not come back.", 30, Palette::Ink, true, false);
    ScreenKit::Place(warn.GetGameObject(), {0.5f, 0.5f}, {0, 10}, {480, 48});
    popup.stayButton = &kit.Button(box, "Stay", "STAY", Palette::Green, Palette::GreenShade, {200, 76}, 32);
    ScreenKit::Place(popup.stayButton->GetGameObject(), {0.5f, 0}, {-115, 22}, {200, 76}, {0.5f, 0});
    popup.quitButton = &kit.Button(box, "Quit", "QUIT", Palette::Red, Palette::RedShade, {200, 76}, 32);
    ScreenKit::Place(popup.quitButton->GetGameObject(), {0.5f, 0}, {115, 22}, {200, 76}, {0.5f, 0});
    popup.confirmExitPopUp = &confirm.AddComponent<TweenWindow>();
    popup.confirmExitPopUp->SetHiddenScale({0.9f, 0.9f});
    confirm.SetActive(false);

    // Must come after the buttons, review helpers and icons are in place: Bind skips null parts,
    // and anything added later would stay unwired.
    popup.Bind();
    return popup;
}

} // namespace Frostmere
