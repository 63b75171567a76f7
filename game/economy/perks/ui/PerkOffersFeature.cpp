/*
 * Builds the perk offer's interface in code and registers its services for the game scene. When
 * the catalogue has the product, AddToGameScene makes a hidden popup under the popup manager, a
 * shop entry on an inactive shelf, and a controller that is given the popup's view. The Build
 * functions create the objects and store references to them in the components, which do the
 * updating later. The list of shop entries is filled during building and reaches the container
 * afterwards, through a shared pointer held by the registration callback.
 */
#include "game/economy/perks/ui/PerkOffersFeature.h"

#include "engine/core/GameObject.h"
#include "engine/di/Container.h"
#include "engine/di/ContainerBuilder.h"
#include "engine/di/IInjectable.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/economy/perks/PerkManager.h"
#include "game/economy/perks/ui/PerkOffers.h"
#include "game/shell/composition/GameLauncher.h"
#include "game/shell/utility/CountdownTimerLabel.h"
#include "game/shell/utility/UiTextLabel.h"
#include "game/store/StoreService.h"
#include "game/ui/CoreLoopPopups.h"
#include "game/ui/GameScreens.h"
#include "game/ui/PopupManager.h"
#include "game/ui/ScreenKit.h"
#include "game/ui/TweenButton.h"

#include <memory>

namespace Frostmere::Runtime::Features::Perks::Base::UI {

using Engine::Vector2;
using Frostmere::UI::ScreenKit;
namespace Palette = Frostmere::UI::Palette;

namespace {

// Anchors as fractions of the parent, x from the left and y from the bottom: Bottom {0.5, 0} is
// the middle of the lower edge, TopLeft {0, 1} the upper left corner.
constexpr Vector2 Center{0.5f, 0.5f}, Bottom{0.5f, 0}, TopRight{1, 1}, TopLeft{0, 1};
// One string for three uses: the popup object's name, the id set on the popup and the controller's
// analytics name. Keeping it in one place keeps them equal.
constexpr const char* PopupId = "auto_triple_coins_offer";

// Passes a purchase straight on to the store service. The Inject alias lists what the container
// must supply, so it has to match the constructor's parameters.
class StorePerkPurchaser final : public IPerkPurchaser {
public:
    using Inject = Engine::Deps<Store::StoreService&>;
    // Keeps a reference, so the store service has to outlive this object.
    explicit StorePerkPurchaser(Store::StoreService& store) : _store(store) {}
    void Purchase(Store::IAPProductData& product, Store::PurchaseRequest request) override {
        _store.Purchase(product, std::move(request));
    }

private:
    Store::StoreService& _store;
};

// Keeps the countdown's text adapter as long as its label.
class PerkCountdownText final : public Engine::Component {
public:
    const char* TypeName() const override { return "PerkCountdownText"; }
    std::unique_ptr<Utility::UiTextLabel> text;
};

// Turns a text into a countdown by adding two components to its object. The countdown holds only a
// raw pointer to the adapter, so the holder component owns it, and sharing one object ties their
// lifetimes together. Call it once per text: a second call would add a second pair.
Utility::CountdownTimerLabel& Countdown(Engine::Text& text, const char* format) {
    auto& holder = text.GetGameObject().AddComponent<PerkCountdownText>();
    holder.text = std::make_unique<Utility::UiTextLabel>(text);
    auto& countdown = text.GetGameObject().AddComponent<Utility::CountdownTimerLabel>();
    // The adapter must exist by now and must not be replaced later, or this pointer would be left
    // dangling.
    countdown.label = holder.text.get();
    countdown.format = format;
    return countdown;
}

// Idle: a slow breath. Active: a quicker, bigger beat with a little rock.
Engine::AnimationClipPtr Clip(const char* name, float length, float scale, float degrees) {
    // The middle key falls at half the length: the active clip, 0.6 long, peaks at 0.3 with scale
    // 1.12, and the idle clip, 2.0 long, at 1.0 with scale 1.04.
    auto clip = std::make_shared<Engine::AnimationClip>(name, length);
    auto& track = clip->AddTrack("");
    // Starts and ends at scale 1, so a repeat joins without a jump.
    track.scale = {{0, Engine::Vector3(1)}, {length / 2, Engine::Vector3(scale)}, {length, Engine::Vector3(1)}};
    // Swings from -degrees to +degrees and back, so it starts tilted, not upright: -6, 6, -6 for
    // the active clip. With 0, as for the idle clip, the three keys are equal and nothing turns.
    track.rotation = {{0, Engine::Math::EulerDegrees({0, 0, -degrees})},
                      {length / 2, Engine::Math::EulerDegrees({0, 0, degrees})},
                      {length, Engine::Math::EulerDegrees({0, 0, -degrees})}};
    return clip;
}

// Adds the panel component to parent itself and hangs the offer's parts below it. The buy button
// and its price text must already exist, because the duration badge and the loading text go under
// that button and the panel takes references to both.
PerkOfferPanel& BuildPanel(ScreenKit& kit, Engine::GameObject& parent, Store::PerkProductData& product,
                           Frostmere::UI::TweenButton& buy, Engine::Text& price) {
    auto& panel = parent.AddComponent<PerkOfferPanel>();
    auto& icon = kit.Icon(parent, "Icon", "coin", {150, 150});
    ScreenKit::Place(icon.GetGameObject(), Center, {-150, 40}, {150, 150});
    auto& times = kit.Label(icon.GetGameObject(), "Times", "x3", 56, Palette::Paper);
    ScreenKit::Place(times.GetGameObject(), Center, {70, -50}, {120, 70});
    auto& motion = icon.GetGameObject().AddComponent<PerkOfferMotion>();
    motion.idleClip = Clip("PerkIdle", 2.0f, 1.04f, 0);
    motion.activeClip = Clip("PerkActive", 0.6f, 1.12f, 6);
    // Filed under the product's FeatureId, the same key the countdown gets below.
    panel.motions.push_back({product.FeatureId(), Engine::Ref<PerkOfferMotion>(&motion)});

    auto& text = kit.Label(parent, "Description", "", 46, Palette::Ink, true, false);
    ScreenKit::Place(text.GetGameObject(), Center, {110, 70}, {330, 60});
    panel.descriptionLabel = Engine::Ref<Engine::Text>(&text);
    auto& line = kit.Label(parent, "Line", "Every run's coins, tripled", 26, Palette::Ink, false, false);
    ScreenKit::Place(line.GetGameObject(), Center, {110, 20}, {330, 40});

    // Takes the same place as the description, {110, 70}, so the two are meant to take turns; the
    // pill starts hidden and the description visible.
    auto& running = kit.Pill(parent, "Countdown", {330, 64});
    ScreenKit::Place(running, Center, {110, 70}, {330, 64});
    auto& left = kit.Label(running, "Left", "", 32, Palette::Gold);
    left.GetRectTransform()->Stretch({12, 12, 4, 4});
    auto& tag = kit.Icon(running, "Active", "check", {40, 40}, Palette::Green);
    // Anchored to the middle of the pill's left edge and moved 12 units further left, so it
    // overhangs the end of the pill.
    ScreenKit::Place(tag.GetGameObject(), {0, 0.5f}, {-12, 0}, {40, 40});
    panel.countdownContent = Engine::Ref<Engine::GameObject>(&running);
    // Countdown() adds its components to the "Left" text, and the entry keeps references to the
    // countdown and its check mark under one perk id.
    panel.countdowns.push_back({product.FeatureId(), Engine::Ref<Utility::CountdownTimerLabel>(&Countdown(left, "{0} left")),
                                Engine::Ref<Engine::GameObject>(&tag.GetGameObject())});
    running.SetActive(false);

    // Beside the price while the perk runs: how long one purchase adds.
    auto& badge = kit.Icon(buy.GetGameObject(), "Duration", "circle", {64, 64}, Palette::Orange);
    ScreenKit::Place(badge.GetGameObject(), {0, 0.5f}, {44, 0}, {64, 64});
    auto& badgeText = kit.Label(badge.GetGameObject(), "Text", "", 22);
    badgeText.GetRectTransform()->Stretch();
    panel.durationBadge = Engine::Ref<Engine::GameObject>(&badge.GetGameObject());
    panel.durationLabel = Engine::Ref<Engine::Text>(&badgeText);
    // Hiding the badge hides its text too, since the text is its child; the ribbon and the old
    // price below are hidden the same way.
    badge.GetGameObject().SetActive(false);

    panel.priceLabel = Engine::Ref<Engine::Text>(&price);
    auto& loading = kit.Label(buy.GetGameObject(), "Loading", "...", 44);
    loading.GetRectTransform()->Stretch();
    // The loading text fills the same button as the price. The price object goes into
    // showWithPrice, so the panel can show one and hide the other.
    panel.priceLoading = Engine::Ref<Engine::GameObject>(&loading.GetGameObject());
    panel.buyButtons.emplace_back(&buy);
    panel.showWithPrice.emplace_back(&price.GetGameObject());

    auto& oldPrice = kit.Label(parent, "OldPrice", "", 32, Palette::RedShade, true, false);
    ScreenKit::Place(oldPrice.GetGameObject(), Bottom, {-230, 64}, {150, 50}, {0.5f, 0});
    // The strike line is a child of the old price, so it shows, hides and moves with it.
    auto& strike = kit.Icon(oldPrice.GetGameObject(), "Strike", "white", {130, 5}, Palette::RedShade);
    // The bar is 130 by 5, so the image has to stretch to the box instead of keeping its own
    // proportions.
    strike.SetPreserveAspect(false);
    ScreenKit::Place(strike.GetGameObject(), Center, {0, 0}, {130, 5});
    panel.oldPriceRoot = Engine::Ref<Engine::GameObject>(&oldPrice.GetGameObject());
    panel.oldPriceLabel = Engine::Ref<Engine::Text>(&oldPrice);
    oldPrice.GetGameObject().SetActive(false);

    auto& ribbon = kit.Icon(parent, "Discount", "panel", {170, 60}, Palette::Red);
    ribbon.SetPreserveAspect(false);
    ScreenKit::Place(ribbon.GetGameObject(), TopLeft, {-16, -70}, {170, 60}, {0, 1});
    // Turns the ribbon by 12 degrees; the text added to it next is a child and tilts with it.
    ribbon.GetGameObject().GetTransform().SetLocalRotation(Engine::Math::EulerDegrees({0, 0, 12}));
    auto& off = kit.Label(ribbon.GetGameObject(), "Text", "", 30);
    off.GetRectTransform()->Stretch();
    panel.discountRoot = Engine::Ref<Engine::GameObject>(&ribbon.GetGameObject());
    panel.discountLabel = Engine::Ref<Engine::Text>(&off);
    ribbon.GetGameObject().SetActive(false);
    return panel;
}

// Puts the popup, its view and the offer panel on one object. The view and the panel both refer to
// the same buy button and price text, so a change to either text or button shows up in both.
PerkPopupView& BuildPopup(ScreenKit& kit, Engine::GameObject& layer, Store::PerkProductData& product) {
    auto& o = kit.Panel(layer, PopupId, {680, 500}, "AUTO TRIPLE COINS", Palette::Orange);
    ScreenKit::Place(o, Center, {0, -10}, {680, 500});
    // Switched off before the components are added, so the popup starts closed and its fields are
    // filled while it is inactive.
    o.SetActive(false);
    auto& popup = o.AddComponent<Frostmere::UI::TripleCoinOfferPopup>();
    popup.SetPopupId(PopupId); // also the name analytics report it by
    popup.SetHiddenScale({0.7f, 0.7f});
    auto& view = o.AddComponent<PerkPopupView>();

    auto& buy = kit.Button(o, "Buy", "$", Palette::Green, Palette::GreenShade, {300, 104}, 46);
    ScreenKit::Place(buy.GetGameObject(), Bottom, {0, 34}, {300, 104}, {0.5f, 0});
    // Looked up before BuildPanel adds the badge and loading texts under the same button, so the
    // search finds the button's own text. The result is dereferenced below, so the button must
    // come with a text.
    auto* price = buy.GetGameObject().GetComponentInChildren<Engine::Text>(true);
    view.buyButton = Engine::Ref<Frostmere::UI::TweenButton>(&buy);
    view.priceLabel = Engine::Ref<Engine::Text>(price);
    auto& hours = kit.Label(o, "Hours", "", 28, Palette::Ink, false, false);
    ScreenKit::Place(hours.GetGameObject(), Center, {110, -30}, {330, 40});
    view.descriptionLabel2 = Engine::Ref<Engine::Text>(&hours);
    // Replaces the default "For {0} hours", so that with 24 the line reads "Lasts 24 hours".
    view.descriptionText2 = "Lasts {0} hours";
    // Runs after the button and price are made, since it builds on both.
    view.offerPanel = Engine::Ref<PerkOfferPanel>(&BuildPanel(kit, o, product, buy, *price));

    auto& close = kit.CloseButton(o);
    view.closeButton = Engine::Ref<Frostmere::UI::TweenButton>(&close);
    return view;
}

// Builds the entry under holder, which the caller has already switched off, so the item's fields
// are filled before the entry can become active.
Items::AutoTripleCoinsIAPItem& BuildShopEntry(ScreenKit& kit, Engine::GameObject& holder, Store::PerkProductData& product) {
    auto& o = kit.Panel(holder, "AutoTripleCoinsEntry", {560, 220}, "AUTO TRIPLE COINS", Palette::Orange);
    auto& icon = kit.Icon(o, "Icon", "coin", {100, 100});
    ScreenKit::Place(icon.GetGameObject(), {0, 0.5f}, {30, -20}, {100, 100}, {0, 0.5f});
    auto& description = kit.Label(o, "Description", "", 30, Palette::Ink, true, false);
    ScreenKit::Place(description.GetGameObject(), Center, {-20, 10}, {220, 44});
    auto& bottom = kit.Label(o, "Bottom", "", 22, Palette::Ink, false, false);
    ScreenKit::Place(bottom.GetGameObject(), Center, {-20, -36}, {220, 34});

    auto& buy = kit.Button(o, "Buy", "$", Palette::Green, Palette::GreenShade, {180, 84}, 38);
    ScreenKit::Place(buy.GetGameObject(), {1, 0.5f}, {-24, -20}, {180, 84}, {1, 0.5f});
    // As in the popup, the price is fetched before the loading text joins it under the button.
    auto* price = buy.GetGameObject().GetComponentInChildren<Engine::Text>(true);
    auto& loading = kit.Label(buy.GetGameObject(), "Loading", "...", 38);
    loading.GetRectTransform()->Stretch();
    auto& countdown = kit.Pill(o, "Countdown", {180, 84});
    // Same anchor, offset and size as the buy button, so one can take the other's place without
    // moving the layout; the countdown starts hidden.
    ScreenKit::Place(countdown, {1, 0.5f}, {-24, -20}, {180, 84}, {1, 0.5f});
    auto& left = kit.Label(countdown, "Left", "", 30, Palette::Gold);
    left.GetRectTransform()->Stretch({8, 8, 4, 4});
    countdown.SetActive(false);

    auto& item = o.AddComponent<Items::AutoTripleCoinsIAPItem>();
    item.productData = &product;
    item.descriptionLabel = Engine::Ref<Engine::Text>(&description);
    item.priceLabel = Engine::Ref<Engine::Text>(price);
    item.timeLeftLabel = Engine::Ref<Engine::Text>(&left);
    item.bottomLabel = Engine::Ref<Engine::Text>(&bottom);
    // Replaces the default "{0} left", so here the line tells what a purchase gives; the time left
    // has its own label inside the countdown.
    item.bottomLabelText = "Coins x3 for {0} hours";
    item.buyButton1 = Engine::Ref<Frostmere::UI::TweenButton>(&buy);
    // The icon becomes a button as well, by adding a TweenButton to it.
    item.buyButton2 = Engine::Ref<Frostmere::UI::TweenButton>(&icon.GetGameObject().AddComponent<Frostmere::UI::TweenButton>());
    // The button object itself, so hiding it also hides the price and loading texts below it.
    item.buyButtonContent = Engine::Ref<Engine::GameObject>(&buy.GetGameObject());
    item.countdownContent = Engine::Ref<Engine::GameObject>(&countdown);
    item.priceLoading = Engine::Ref<Engine::GameObject>(&loading.GetGameObject());
    return item;
}

// Holds plain pointers to entries that belong to the scene, so the list is only good while those
// objects exist.
class PerkOfferBlocks final : public IPerkOfferBlocks {
public:
    // Returns a copy: a caller may reorder or filter it without changing the list kept here.
    std::vector<IPerkOfferBlock*> Blocks() override { return _blocks; }
    void Add(IPerkOfferBlock& block) { _blocks.push_back(&block); }

private:
    std::vector<IPerkOfferBlock*> _blocks;
};

} // namespace

// Runs in two steps: the objects are built at once, while the services are registered in a
// callback given to the scope. Without the product nothing is built, but the registrations still
// happen, so the list of blocks can be resolved and is simply empty.
void PerkOffersFeature::AddToGameScene(GameSceneBuilder& builder, LaunchContext&) {
    // Shared, because the callback below needs the list after this function has returned.
    auto blocks = std::make_shared<PerkOfferBlocks>();
    // The popup, the shop entry and the popup's rule, for the perk the catalogue sells.
    if (auto* product = builder.Shared<Store::ProductCatalog>().FindAs<Store::PerkProductData>(Perks::PerkId::AutoTripleCoins)) {
        auto& kit = builder.Shared<ScreenKit>();
        auto& view = BuildPopup(kit, builder.Shared<Frostmere::UI::GameScreens>().popupManager->GetGameObject(), *product);
        auto& root = builder.CreateRoot("PerkOffers");
        // Asleep until a store block takes it.
        auto& shelf = root.CreateChild("Shelf");
        // Must come before BuildShopEntry, so that the entry is created under an inactive parent.
        shelf.SetActive(false);
        blocks->Add(BuildShopEntry(kit, shelf, *product));
        // On the root and not on the shelf, so it is not switched off along with the shop entry.
        auto& controller = root.AddComponent<PerkPopupController>();
        controller.SetView(view);
        controller.productData = product;
        controller.popupAnalyticsName = PopupId;
    }
    builder.Scope().AddSceneComponent([blocks](Engine::ContainerBuilder& b) {
        b.Register<StorePerkPurchaser>(Engine::Lifetime::Single).As<IPerkPurchaser>();
        // clang-format off
        b.Register<PerkOfferBlocks>(Engine::Lifetime::Single, [blocks](Engine::Container&) {
             // The factory has to return an object of its own, so it copies the list. The copy
             // points to the same entries, but a block added to the shared list afterwards would
             // not appear in it.
             return std::make_unique<PerkOfferBlocks>(*blocks);
         })
            .AsSelf()
            .As<IPerkOfferBlocks>();
        // clang-format on
    });
}

} // namespace Frostmere::Runtime::Features::Perks::Base::UI
