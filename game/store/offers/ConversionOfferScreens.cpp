/*
 * Builds the popups and menu buttons of the conversion offers in code and returns them as one set
 * of views. Three popups share one layout and differ in id and band colour; the limited offer's
 * popup has a builder of its own, and both menu buttons come from one template. Popups from the
 * shared layout and both buttons start inactive. The legacy popup gets its content right here,
 * while the booster and comeback popups get adapter components that fill them later.
 */
#include "game/store/offers/ConversionOfferScreens.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/shell/currencies/Currencies.h"
#include "game/store/Products.h"
#include "game/store/ShippedCatalog.h"
#include "game/store/offers/ConversionOfferPopups.h"
#include "game/store/offers/LimitedOfferPopUp.h"
#include "game/store/offers/OfferViews.h"
#include "game/ui/AttentionNotification.h"
#include "game/ui/ScreenKit.h"
#include "game/ui/TweenButton.h"

#include <string_view>
#include <type_traits>
#include <utility>

namespace Frostmere::Store {

namespace Palette = UI::Palette;

namespace {

// The legacy double booster's popup content, set once the popup exists.
void FillLegacyPopup(OfferPopupView& popup, IAPProductData* product) {
    // Nothing here refills this popup, so its price is the one read at build time. Without a
    // product the price is empty.
    popup.SetTitle("DOUBLE BOOSTER");
    popup.SetBody("Two rocket boosts in every run, forever!");
    popup.SetTimer({});
    popup.SetBadge("FOREVER");
    popup.SetPrices(product ? product->Price() : std::string());
}

// Creates one hidden popup with the parts each offer fills in. Positions are offsets from the
// anchor given first, so those anchored to the top run downwards with negative values.
OfferPopupView& BuildPopup(UI::ScreenKit& kit, Engine::GameObject& layer, const char* id, Engine::Color band) {
    using UI::ScreenKit;
    // The panel's own title stays empty because a separate title label is laid over the band
    // below.
    auto& panel = kit.Panel(layer, id, {680, 520}, "", band);
    ScreenKit::Place(panel, {0.5f, 0.5f}, {0, -10}, {680, 520});
    // Switched off before the popup component is added, so the popup is not visible while it is
    // being built.
    panel.SetActive(false);
    auto& popup = panel.AddComponent<OfferPopupView>();
    popup.SetPopupId(UI::PopupId(id));
    popup.SetHiddenScale({0.7f, 0.7f});
    OfferPopupView::Parts parts;
    parts.sprites = kit.Sprites();
    // The title sits on the popup's coloured band.
    auto& header = kit.Builder().CreateImage(panel, "Header", "panel", band);
    header.SetRaycastTarget(false);
    // The band takes up the top 96 units. The title starts at 18 and is 64 high, so it ends at 82,
    // inside the band; the icon starts at 96 and the timer at 112, below it.
    ScreenKit::Place(header.GetGameObject(), {0.5f, 1}, {0, 0}, {680, 96}, {0.5f, 1});
    auto& icon = kit.Icon(panel, "Icon", "white", {120, 120});
    ScreenKit::Place(icon.GetGameObject(), {1, 1}, {-40, -96}, {120, 120}, {1, 1});
    // Hidden by default: of the three offers using this layout, only the comeback deal sets an
    // icon.
    icon.GetGameObject().SetActive(false);
    parts.icon = &icon;
    parts.title = &kit.Label(panel, "Title", "", 44, Palette::Paper);
    ScreenKit::Place(parts.title->GetGameObject(), {0.5f, 1}, {0, -18}, {560, 64}, {0.5f, 1});
    parts.timer = &kit.Label(panel, "Timer", "", 34, Palette::RedShade);
    ScreenKit::Place(parts.timer->GetGameObject(), {0.5f, 1}, {0, -112}, {560, 48}, {0.5f, 1});
    parts.body = &kit.Label(panel, "Body", "", 34, Palette::Ink, true, false);
    ScreenKit::Place(parts.body->GetGameObject(), {0.5f, 0.5f}, {0, 20}, {600, 120}, {0.5f, 0.5f});
    auto& badge = kit.Pill(panel, "Badge", {170, 56});
    ScreenKit::Place(badge, {0, 1}, {24, -100}, {170, 56}, {0, 1});
    // The root is handed over along with the label, so the pill behind the text can be controlled
    // too.
    parts.badgeRoot = &badge;
    parts.badge = &kit.Label(badge, "Text", "", 28, Palette::Gold);
    parts.badge->GetRectTransform()->Stretch({4, 4, 4, 4});
    parts.oldPrice = &kit.Label(panel, "OldPrice", "", 30, Palette::RedShade);
    // Sits left of the buy button: 200 wide around -170 it spans -270 to -70, and the button, 280
    // wide around 80, spans -60 to 220. That leaves a gap of 10, so widening either one makes them
    // overlap.
    ScreenKit::Place(parts.oldPrice->GetGameObject(), {0.5f, 0}, {-170, 50}, {200, 44}, {0.5f, 0});
    // A child of the old price label, so it moves and hides with it. Its width is fixed at 120
    // whatever the length of the price.
    auto& strike = kit.Builder().CreateImage(parts.oldPrice->GetGameObject(), "Strike", "white", Palette::RedShade);
    ScreenKit::Place(strike.GetGameObject(), {0.5f, 0.5f}, {0, 2}, {120, 4});
    strike.SetRaycastTarget(false);
    parts.buy = &kit.Button(panel, "Buy", "...", Palette::Green, Palette::GreenShade, {280, 88}, 38);
    ScreenKit::Place(parts.buy->GetGameObject(), {0.5f, 0}, {80, 28}, {280, 88}, {0.5f, 0});
    parts.close = &kit.CloseButton(panel);
    // Hand the parts over before any content is set, as FillLegacyPopup does right after the
    // popups are built.
    popup.SetParts(parts);
    return popup;
}

// Builds a menu button with caption and time pill, then adds T to the root. T must be a component
// whose Bind takes the button, time label, pill image and priority. The offer image is assigned
// under if constexpr, so other types need no such member.
template <typename T>
T& BuildButton(UI::ScreenKit& kit, Engine::GameObject& panel, const char* name, const char* caption, int prio) {
    using UI::ScreenKit;
    auto& root = kit.Rect(panel, name);
    // Within the height of 170 the round button covers 0 to 130 from the top, the caption 88 to
    // 118 over its lower part, and the pill the last 44, from 126 down.
    root.GetComponent<Engine::RectTransform>()->SetSizeDelta({150, 170});
    auto& button = kit.RoundButton(root, "Button", "gem", Palette::Blue, Palette::BlueShade, 130);
    ScreenKit::Place(button.GetGameObject(), {0.5f, 1}, {0, 0}, {130, 130}, {0.5f, 1});
    auto& label = kit.Label(root, "Caption", caption, 22, Palette::Paper);
    ScreenKit::Place(label.GetGameObject(), {0.5f, 1}, {0, -88}, {150, 30}, {0.5f, 1});
    auto& pill = kit.Pill(root, "Time", {150, 44});
    ScreenKit::Place(pill, {0.5f, 0}, {0, 0}, {150, 44}, {0.5f, 0});
    auto& time = kit.Label(pill, "Value", "", 26, Palette::Gold);
    time.GetRectTransform()->Stretch({6, 6, 4, 4});
    auto& menuButton = root.AddComponent<T>();
    menuButton.Bind(&button, &time, pill.GetComponent<Engine::Image>(), prio);
    // The repurchase button's icon shows the offered pack.
    if constexpr (std::is_same_v<T, RepurchaseOfferButton>) menuButton.offerImage = button.Icon();
    // Hides the whole root, so caption and time pill disappear with the button.
    root.SetActive(false);
    return menuButton;
}

} // namespace

ConversionOfferViews BuildConversionOfferScreens(UI::ScreenKit& kit, Engine::GameObject& popupLayer,
                                                 Engine::GameObject& offersArea, const Currencies& currencies,
                                                 ProductCatalog& catalog) {
    // Slots follow the order of the list below: 0 booster, 1 legacy, 2 comeback. The code further
    // down picks popups by these indices, so reordering the list would attach adapters and content
    // to the wrong popup.
    OfferPopupView* built[3] = {};
    int next = 0;
    for (const auto& [id, band] : {std::pair{ConversionOfferViews::BoosterPopupId, Palette::Blue},
                                   std::pair{ConversionOfferViews::LegacyPopupId, Palette::Blue},
                                   std::pair{ConversionOfferViews::RepurchasePopupId, Palette::Green}})
        built[next++] = &BuildPopup(kit, popupLayer, id, band);
    FillLegacyPopup(*built[1], catalog.FindById(ShippedProductIds::DoubleBooster));
    std::vector<LimitedTimeOfferProductData*> tiers;
    // Adds one entry per id in the order of the id list; lookup results are passed on unchecked.
    for (const char* id : ShippedProductIds::LimitedOffers) tiers.push_back(catalog.FindAs<LimitedTimeOfferProductData>(id));
    auto& limited = BuildLimitedOfferPopUp(
        kit, popupLayer, ConversionOfferViews::LimitedPopupId,
        {{&currencies.Gems(), "gem"}, {&currencies.Coins(), "coin"}, {&currencies.Tickets(), "ticket"}}, tiers);

    // The caption and priority are the button's own; the colours below give its time display a
    // normal and a last chance look.
    auto& limitedButton = BuildButton<LimitedOfferButton>(kit, offersArea, "LimitedOfferButton", "LIMITED", 40);
    limitedButton.textDefaultColor = Palette::Gold;
    limitedButton.underlayDefaultColor = Palette::Chip;
    limitedButton.textLastChanceColor = Palette::Paper;
    limitedButton.underlayLastChanceColor = Palette::RedShade;
    // The marker over the button's corner, punching while time runs short.
    auto& marker = kit.Icon(limitedButton.GetGameObject(), "Notification", "badge", {44, 44}, Palette::Red);
    UI::ScreenKit::Place(marker.GetGameObject(), {1, 1}, {4, 4}, {44, 44}, {1, 1});
    // The component sits on the marker's own object, so the button can control the marker without
    // touching its icon or pill.
    limitedButton.notification = &marker.GetGameObject().AddComponent<UI::AttentionNotification>();
    limitedButton.notification->doRepeat = true;
    // Starts hidden, so a freshly shown button carries no marker.
    marker.GetGameObject().SetActive(false);
    auto& deal = BuildButton<RepurchaseOfferButton>(kit, offersArea, "RepurchaseOfferButton", "DEAL", 35);
    deal.sprites = kit.Sprites();
    // The adapter lives on the popup's object and gets its view at once. The view must be set
    // before injection, because the comeback adapter subscribes to its buy click there.
    auto& booster = built[0]->GetGameObject().AddComponent<BoosterOfferPopup>();
    booster.SetView(*built[0]);
    auto& repurchase = built[2]->GetGameObject().AddComponent<RepurchaseOfferPopup>();
    repurchase.SetView(*built[2]);
    // The order must match the fields of the views struct. The legacy popup is returned as a plain
    // view because it has no adapter component; its clicks are connected by LegacyBoosterPopup.
    return {booster, *built[1], repurchase, limited, limitedButton, deal};
}

} // namespace Frostmere::Store
