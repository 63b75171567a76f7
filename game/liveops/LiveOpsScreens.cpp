#include "game/liveops/LiveOpsScreens.h"

#include "engine/core/GameObject.h"
#include "engine/di/Container.h"
#include "engine/ui/Button.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/liveops/christmas/ChristmasOfferController.h"
#include "game/liveops/coinrush/CoinRushController.h"
#include "game/liveops/ui/ScheduledOfferViews.h"
#include "game/shell/utility/CountdownTimerLabel.h"
#include "game/shell/utility/UiTextLabel.h"
#include "game/ui/MenuMainUI.h"
#include "game/ui/PopupManager.h"
#include "game/ui/ScreenKit.h"
#include "game/ui/TweenButton.h"
#include "game/ui/WindowManager.h"

#include <memory>

namespace Frostmere::Runtime::Features::LiveOps {

using namespace ScheduledOffers::UI;
using Engine::Vector2;
using Frostmere::UI::Palette::Blue;
using Frostmere::UI::ScreenKit;
namespace Palette = Frostmere::UI::Palette;

namespace {

constexpr Vector2 Top{0.5f, 1}, Center{0.5f, 0.5f}, Bottom{0.5f, 0}, TopRight{1, 1};

// Keeps a countdown's text adapter as long as its label.
class CountdownText final : public Engine::Component {
public:
    const char* TypeName() const override { return "CountdownText"; }
    std::unique_ptr<Utility::UiTextLabel> text;
};

Utility::CountdownTimerLabel& Countdown(Engine::Text& text, const char* format, Utility::TimerFormat timeFormat) {
    auto& holder = text.GetGameObject().AddComponent<CountdownText>();
    holder.text = std::make_unique<Utility::UiTextLabel>(text);
    auto& countdown = text.GetGameObject().AddComponent<Utility::CountdownTimerLabel>();
    countdown.label = holder.text.get();
    countdown.format = format;
    countdown.timerFormat = timeFormat;
    return countdown;
}

struct Look {
    const char* title;
    Engine::Color band, face, shade;
    const char* icon;
    const char* buttonCaption;
};

ScheduledOfferPopup& BuildPopup(ScreenKit& kit, Engine::GameObject& layer, const std::string& id, const Look& look,
                                bool withCooldown) {
    auto& panel = kit.Panel(layer, id, {660, 560}, look.title, look.band);
    ScreenKit::Place(panel, Center, {0, -10}, {660, 560});
    panel.SetActive(false);
    auto& popup = panel.AddComponent<ScheduledOfferPopup>();
    popup.SetPopupId(id);
    popup.SetHiddenScale({0.7f, 0.7f});

    auto& timeText = kit.Label(panel, "Countdown", "", 32, Palette::Ink, true, false);
    ScreenKit::Place(timeText.GetGameObject(), Top, {0, -104}, {600, 44}, {0.5f, 1});
    auto& countdown = Countdown(timeText, "ENDS IN {0}", Utility::TimerFormat::TopTwoUnitsDHM);

    // Three slots side by side.
    auto& row = kit.Rect(panel, "Rewards");
    ScreenKit::Place(row, Center, {0, 30}, {600, 180});
    // The shown slots sit centred, however many there are.
    auto& line = row.AddComponent<Engine::HorizontalLayoutGroup>();
    line.SetSpacing(15);
    line.SetChildAlignment(Engine::TextAnchor::MiddleCenter);
    line.SetChildControlSize(false, false);
    line.SetChildForceExpand(false, false);
    auto& slots = row.AddComponent<ScheduledOfferRewardSlots>();
    std::vector<RewardSlot> slotParts;
    for (int i = 0; i < 3; ++i) {
        auto& slot = kit.Pill(row, "Slot" + std::to_string(i), {180, 180});
        slot.GetComponent<Engine::RectTransform>()->SetSizeDelta({180, 180});
        auto& icon = kit.Icon(slot, "Icon", "coin", {100, 100});
        ScreenKit::Place(icon.GetGameObject(), Center, {0, 22}, {100, 100});
        auto& amount = kit.Label(slot, "Amount", "", 34, Palette::Gold);
        ScreenKit::Place(amount.GetGameObject(), Bottom, {0, 10}, {170, 48}, {0.5f, 0});
        auto& tap = slot.AddComponent<Engine::Button>();
        tap.SetTransition(Engine::Selectable::Transition::None);
        slotParts.push_back({Engine::Ref<Engine::GameObject>(&slot), Engine::Ref<Engine::Image>(&icon),
                             Engine::Ref<Engine::Text>(&amount), Engine::Ref<Engine::Button>(&tap), {}});
    }
    slots.SetSlots(std::move(slotParts), kit.Sprites());
    // What a chest holds, over the chest when it is tapped.
    auto& tip = kit.Pill(panel, "ChestTooltip", {520, 70});
    ScreenKit::Place(tip, Center, {0, 150}, {520, 70});
    auto& tipText = kit.Label(tip, "Text", "", 28);
    tipText.GetRectTransform()->Stretch({12, 12, 6, 6});
    auto& tooltip = tip.AddComponent<RewardPreviewTooltip>();
    tooltip.SetLabel(&tipText);
    tip.SetActive(false);
    slots.SetTooltip(&tooltip);

    auto& buy = kit.Button(panel, "Buy", "$", look.face, look.shade, {300, 104}, 46);
    ScreenKit::Place(buy.GetGameObject(), Bottom, {0, 34}, {300, 104}, {0.5f, 0});
    auto* price = buy.GetGameObject().GetComponentInChildren<Engine::Text>(true);

    ScheduledOfferPopup::Parts parts;
    parts.analyticsName = id;
    parts.countdown = &countdown;
    parts.rewardSlots = &slots;
    parts.purchaseButton = &buy;
    parts.priceLabel = price;

    // The reference price, crossed out, beside the buy button.
    auto& original = kit.Label(panel, "OriginalPrice", "", 34, Palette::RedShade, true, false);
    ScreenKit::Place(original.GetGameObject(), Bottom, {-240, 70}, {150, 50}, {0.5f, 0});
    auto& strike = kit.Icon(original.GetGameObject(), "Strike", "white", {130, 5}, Palette::RedShade);
    strike.SetPreserveAspect(false);
    ScreenKit::Place(strike.GetGameObject(), Center, {0, 0}, {130, 5});
    parts.priceArea._originalPriceLabel = Engine::Ref<Engine::Text>(&original);

    if (withCooldown) {
        auto& cooldown = kit.Pill(panel, "Cooldown", {420, 104});
        ScreenKit::Place(cooldown, Bottom, {0, 34}, {420, 104}, {0.5f, 0});
        auto& wait = kit.Label(cooldown, "Wait", "", 34);
        wait.GetRectTransform()->Stretch({16, 16, 8, 8});
        parts.priceArea._cooldownRoot = Engine::Ref<Engine::GameObject>(&cooldown);
        parts.priceArea._cooldownTimerLabel = Engine::Ref<Utility::CountdownTimerLabel>(
            &Countdown(wait, "AGAIN IN {0}", Utility::TimerFormat::HoursMinutesSeconds));
        cooldown.SetActive(false);
    }

    auto& close = kit.RoundButton(panel, "Close", "close", Palette::Red, Palette::RedShade, 76);
    ScreenKit::Place(close.GetGameObject(), TopRight, {14, 14}, {76, 76}, {1, 1});
    parts.closeButton = &close;
    popup.SetParts(std::move(parts));
    return popup;
}

template <typename TButton>
TButton& BuildButton(ScreenKit& kit, Engine::GameObject& panel, const char* name, const Look& look, int prio) {
    auto& root = kit.Rect(panel, name);
    root.GetComponent<Engine::RectTransform>()->SetSizeDelta({150, 170});
    auto& container = kit.Rect(root, "Container");
    ScreenKit::Place(container, Center, {0, 0}, {150, 170});
    auto& button = kit.RoundButton(container, "Button", look.icon, look.face, look.shade, 130);
    ScreenKit::Place(button.GetGameObject(), Top, {0, 0}, {130, 130}, {0.5f, 1});
    auto& caption = kit.Label(container, "Caption", look.buttonCaption, 22, Palette::Paper);
    ScreenKit::Place(caption.GetGameObject(), Top, {0, -88}, {150, 30}, {0.5f, 1});
    auto& timePill = kit.Pill(container, "Time", {150, 44});
    ScreenKit::Place(timePill, Bottom, {0, 0}, {150, 44}, {0.5f, 0});
    auto& time = kit.Label(timePill, "Value", "", 26, Palette::Gold);
    time.GetRectTransform()->Stretch({6, 6, 4, 4});
    auto& countdown = Countdown(time, "{0}", Utility::TimerFormat::TopTwoUnitsDHM);
    auto& menuButton = root.AddComponent<TButton>();
    menuButton.Setup(&button, container.GetComponent<Engine::RectTransform>(), &countdown,
                     Utils::Database::OverrideInfoInt{false, prio, {}});
    // Shown only through the right panel's arrangement.
    root.SetActive(false);
    return menuButton;
}

} // namespace

void LiveOpsScreens::Inject(Engine::Container& container) {
    if (_built) return;
    _built = true;
    auto& kit = container.Resolve<ScreenKit>();
    auto& popups = container.Resolve<Frostmere::UI::PopupManager>();
    auto* menu = container.Resolve<Frostmere::UI::WindowManager>().Get<Frostmere::UI::MenuMainUI>();

    const Look christmas{"CHRISTMAS OFFER", Palette::Red, Palette::Green, Palette::GreenShade, "star", "XMAS"};
    const Look coinRush{"COIN RUSH", Palette::Orange, Palette::Green, Palette::GreenShade, "coin", "COIN RUSH"};
    auto& christmasPopup =
        BuildPopup(kit, popups.GetGameObject(), ChristmasOffer::ChristmasOfferController::PopupId, christmas, true);
    auto& coinRushPopup = BuildPopup(kit, popups.GetGameObject(), CoinRush::CoinRushController::PopupId, coinRush, false);
    // Built after the scope's walk over the interface: inject them here.
    container.Inject(christmasPopup.GetGameObject());
    container.Inject(coinRushPopup.GetGameObject());

    if (Engine::GameObject* panel = menu ? menu->OffersArea() : nullptr) {
        BuildButton<ChristmasOfferMenuButton>(kit, *panel, "ChristmasOfferButton", christmas, 20);
        BuildButton<CoinRushMenuButton>(kit, *panel, "CoinRushButton", coinRush, 10);
    }
}

} // namespace Frostmere::Runtime::Features::LiveOps
