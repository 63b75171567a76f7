/*
 * Builds the widget trees for the scheduled offers and the daily login reward: popups, store
 * blocks and main menu buttons. BuildLiveOpsScreens is the way in; it hands each helper a Look and
 * returns references to the finished views. The helpers share one pattern: make the objects
 * through the ScreenKit, collect pointers to them in a Parts struct, then give that struct to the
 * view component with SetParts. Labels and amounts mostly start empty and several pieces start
 * hidden, because the views fill and show them later. The daily popup also needs the config while
 * it is built, since its milestone chests are placed by threshold.
 */
#include "game/liveops/LiveOpsScreens.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/economy/rewards/ui/RewardPreviewTooltip.h"
#include "game/liveops/christmas/ChristmasOfferController.h"
#include "game/liveops/coinrush/CoinRushController.h"
#include "game/liveops/daily/ui/DailyLoginRewardViews.h"
#include "game/liveops/ui/ScheduledOfferViews.h"
#include "game/shell/utility/CountdownTimerLabel.h"
#include "game/store/ShopBlocks.h"
#include "game/shell/utility/UiTextLabel.h"
#include "game/ui/ScreenKit.h"
#include "game/ui/TweenButton.h"

#include <memory>
#include <string>

namespace Frostmere::Runtime::Features::LiveOps {

using namespace ScheduledOffers::UI;
using Engine::Vector2;
using Frostmere::UI::Palette::Blue;
using Frostmere::UI::PopupLook;
using Frostmere::UI::ScreenKit;
namespace Palette = Frostmere::UI::Palette;

namespace {

// Anchors as fractions of the parent, with y growing upwards, so an offset of {0, -104} from Top
// moves down into the parent and {0, 34} from Bottom moves up into it.
constexpr Vector2 Top{0.5f, 1}, Center{0.5f, 0.5f}, Bottom{0.5f, 0}, TopRight{1, 1};

// Keeps a countdown's text adapter as long as its label.
class CountdownText final : public Engine::Component {
public:
    const char* TypeName() const override { return "CountdownText"; }
    std::unique_ptr<Utility::UiTextLabel> text;
};

// Puts the adapter and the countdown on the label's own object. The countdown gets only a plain
// pointer to the adapter, which the CountdownText beside it owns, so that holder must stay on the
// object for as long as the countdown can write. The format's {0} marks where the time goes.
Utility::CountdownTimerLabel& Countdown(Engine::Text& text, const char* format, Utility::TimerFormat timeFormat) {
    auto& holder = text.GetGameObject().AddComponent<CountdownText>();
    holder.text = std::make_unique<Utility::UiTextLabel>(text);
    auto& countdown = text.GetGameObject().AddComponent<Utility::CountdownTimerLabel>();
    countdown.label = holder.text.get();
    countdown.format = format;
    countdown.timerFormat = timeFormat;
    return countdown;
}

// What tells one offer's screens from another's. The band colours the popup, the icon and
// buttonCaption serve the menu button, and face and shade colour the buttons. The strings are held
// as bare pointers, so they must outlive the Look; the ones used here are literals.
struct Look {
    const char* title;
    Engine::Color band, face, shade;
    const char* icon;
    const char* buttonCaption;
};

// A row of three reward slots, the shown ones centred however many there are: a pill each with
// the reward's icon, its amount and a tap that shows what a chest holds.
ScheduledOfferRewardSlots& RewardRow(ScreenKit& kit, Engine::GameObject& parent, const Frostmere::UI::Placement& at,
                                     float spacing, Vector2 slotSize, float iconSize, float fontSize, Vector2 amountSize) {
    auto& row = kit.Rect(parent, "Rewards");
    ScreenKit::Place(row, at);
    auto& line = row.AddComponent<Engine::HorizontalLayoutGroup>();
    line.SetSpacing(spacing);
    line.SetChildAlignment(Engine::TextAnchor::MiddleCenter);
    // The layout may only position the slots, not resize or spread them; otherwise the sizes set
    // below would be lost and the slots would not stay together in the middle.
    line.SetChildControlSize(false, false);
    line.SetChildForceExpand(false, false);
    auto& slots = row.AddComponent<ScheduledOfferRewardSlots>();
    std::vector<RewardSlot> slotParts;
    // The callers' widths must hold three slots and two gaps: the popup needs 3 * 180 + 2 * 15 =
    // 570 of its 600, the store block 3 * 138 + 2 * 12 = 438 of its 440. A larger slot or gap in
    // the store would overflow the row.
    for (int i = 0; i < 3; ++i) {
        auto& slot = kit.Pill(row, "Slot" + std::to_string(i), slotSize);
        slot.GetComponent<Engine::RectTransform>()->SetSizeDelta(slotSize);
        auto& icon = kit.IconAt(slot, "Icon", "coin", {Center, {0, 22}, {iconSize, iconSize}});
        auto& amount = kit.LabelAt(slot, "Amount", "", fontSize, {Bottom, {0, 10}, amountSize, {0.5f, 0}}, Palette::Gold);
        auto& tap = slot.AddComponent<Engine::Button>();
        // The tap only reports the press; the slot keeps its look, with no tint or sprite change
        // from the button.
        tap.SetTransition(Engine::Selectable::Transition::None);
        slotParts.push_back({Engine::Ref<Engine::GameObject>(&slot),
                             Engine::Ref<Engine::Image>(&icon),
                             Engine::Ref<Engine::Text>(&amount),
                             Engine::Ref<Engine::Button>(&tap),
                             {}});
    }
    // Handed over once, after the loop, so the component receives the full set of slots together
    // with the sprites it can draw icons from.
    slots.SetSlots(std::move(slotParts), kit.Sprites());
    return slots;
}

// Builds an offer's popup. The callback fills the captured parts while the kit makes the panel,
// and SetParts runs after the kit returns, when the close button is known too. Without
// withCooldown the cooldown references in the price area stay at their defaults, so code that
// reads them has to allow for that.
ScheduledOfferPopup& BuildPopup(ScreenKit& kit, Engine::GameObject& layer, const std::string& id, const Look& look,
                                bool withCooldown) {
    // Declared outside the callback because it is captured by reference and still needed after the
    // kit returns.
    ScheduledOfferPopup::Parts parts;
    auto built = kit.Popup<ScheduledOfferPopup>(
        layer, {id, {660, 560}, look.title, look.band}, [&](Engine::GameObject& panel, auto&) {
            auto& timeText = kit.LabelAt(panel, "Countdown", "", 32, {Top, {0, -104}, {600, 44}, {0.5f, 1}}, Palette::Ink, true,
                                         false);
            auto& countdown = Countdown(timeText, "ENDS IN {0}", Utility::TimerFormat::TopTwoUnitsDHM);

        // Three slots side by side.
            auto& slots = RewardRow(kit, panel, {Center, {0, 30}, {600, 180}}, 15, {180, 180}, 100, 34, {170, 48});
        // What a chest holds, over the chest when it is tapped.
            auto& tip = kit.PillAt(panel, "ChestTooltip", {Center, {0, 150}, {520, 70}});
            auto& tipText = kit.Label(tip, "Text", "", 28);
            tipText.GetRectTransform()->Stretch({12, 12, 6, 6});
            auto& tooltip = tip.AddComponent<RewardPreviewTooltip>();
            tooltip.SetLabel(&tipText);
            // Hidden until a slot asks for it. The row's three slots share this one tooltip, so it
            // can show one chest's contents at a time.
            tip.SetActive(false);
            slots.SetTooltip(&tooltip);

            auto& buy = kit.ButtonAt(panel, "Buy", "$", look.face, look.shade, {Bottom, {0, 34}, {300, 104}, {0.5f, 0}}, 46);
            parts.analyticsName = id;
            parts.countdown = &countdown;
            parts.rewardSlots = &slots;
            parts.purchaseButton = &buy;
            // The price is written on the button's own caption; the "$" only fills it until then.
            parts.priceLabel = buy.Label();

        // The reference price, crossed out, beside the buy button.
            auto& original = kit.LabelAt(panel, "OriginalPrice", "", 34, {Bottom, {-240, 70}, {150, 50}, {0.5f, 0}},
                                         Palette::RedShade, true, false);
            // The line is a child of the price label, so hiding or moving the label takes the line
            // with it.
            auto& strike = kit.IconAt(original.GetGameObject(), "Strike", "white", {Center, {0, 0}, {130, 5}}, Palette::RedShade);
            // Lets the sprite fill the whole 130 by 5 strip; with its aspect kept it would shrink
            // to fit the 5 units of height.
            strike.SetPreserveAspect(false);
            parts.priceArea._originalPriceLabel = Engine::Ref<Engine::Text>(&original);

            if (withCooldown) {
                // Shares the buy button's anchor, offset and height but is 420 wide against 300,
                // so it covers the button's whole place when shown. It starts hidden.
                auto& cooldown = kit.PillAt(panel, "Cooldown", {Bottom, {0, 34}, {420, 104}, {0.5f, 0}});
                auto& wait = kit.Label(cooldown, "Wait", "", 34);
                wait.GetRectTransform()->Stretch({16, 16, 8, 8});
                parts.priceArea._cooldownRoot = Engine::Ref<Engine::GameObject>(&cooldown);
                parts.priceArea._cooldownTimerLabel = Engine::Ref<Utility::CountdownTimerLabel>(
                    &Countdown(wait, "AGAIN IN {0}", Utility::TimerFormat::HoursMinutesSeconds));
                cooldown.SetActive(false);
            }
        });
    // The close button belongs to the frame the kit draws around the panel, so it is only
    // available from the result.
    parts.closeButton = built.close;
    built.popup.SetParts(std::move(parts));
    return built.popup;
}

// The offer's block inside the store's wide frame: title and countdown on the left, the reward
// slots in the middle, the price (and the Christmas offer's cooldown) on the right.
ScheduledOfferShopBlock& BuildShopBlock(ScreenKit& kit, Engine::GameObject& frame, const Look& look, bool withCooldown) {
    // Unlike the popup, the block has no frame of its own to make: it draws into the given one and
    // adds its component to that same object. Call it once per frame, or the children and the
    // component would be doubled.
    constexpr Vector2 Left{0, 0.5f}, Right{1, 0.5f};
    auto& title = kit.Label(frame, "Title", look.title, 38, Palette::Ink, true, false);
    // Anchor and pivot are both the top left corner, so the title spans 18 to 70 units below the
    // frame's top and the countdown, starting at 74, clears it by 4.
    ScreenKit::Place(title.GetGameObject(), {0, 1}, {32, -18}, {290, 52}, {0, 1});
    // A long title shrinks from 38 down to 20 to stay inside its 290 units, rather than running
    // into the reward slots.
    title.SetBestFit(true, 20, 38);
    auto& timeText = kit.Label(frame, "Countdown", "", 26, Palette::RedShade, true, false);
    ScreenKit::Place(timeText.GetGameObject(), {0, 1}, {32, -74}, {290, 36}, {0, 1});
    auto& countdown = Countdown(timeText, "ENDS IN {0}", Utility::TimerFormat::TopTwoUnitsDHM);

    auto& slots = RewardRow(kit, frame, {Center, {20, 0}, {440, 170}}, 12, {138, 164}, 84, 28, {130, 40});
    // The amount labels are only 130 wide here against 170 in the popup, so the amounts use their
    // short form.
    slots.SetShortAmounts(true);
    auto& tip = kit.Pill(frame, "ChestTooltip", {440, 60});
    ScreenKit::Place(tip, Center, {20, 70}, {440, 60});
    auto& tipText = kit.Label(tip, "Text", "", 24);
    tipText.GetRectTransform()->Stretch({12, 12, 6, 6});
    auto& tooltip = tip.AddComponent<RewardPreviewTooltip>();
    tooltip.SetLabel(&tipText);
    tip.SetActive(false);
    slots.SetTooltip(&tooltip);

    auto& buy = kit.Button(frame, "Buy", "...", look.face, look.shade, {230, 86}, 36);
    // The pivot on the right edge keeps the button 28 units inside the frame whatever its width.
    // Its centre is at -28 - 115 = -143, the same as the old price's at -68 - 75 = -143, so the
    // price sits centred above it. Change one width and the other offset has to follow.
    ScreenKit::Place(buy.GetGameObject(), Right, {-28, -30}, {230, 86}, {1, 0.5f});
    ScheduledOfferShopBlock::Parts parts;
    parts.countdown = &countdown;
    parts.rewardSlots = &slots;
    parts.purchaseButton = &buy;
    // Takes the first text found under the button, inactive ones included. A text added ahead of
    // the caption would receive the price instead.
    parts.priceLabel = buy.GetGameObject().GetComponentInChildren<Engine::Text>(true);
    auto& original = kit.Label(frame, "OriginalPrice", "", 30, Palette::RedShade, true, false);
    ScreenKit::Place(original.GetGameObject(), Right, {-68, 50}, {150, 44}, {1, 0.5f});
    auto& strike = kit.Icon(original.GetGameObject(), "Strike", "white", {130, 4}, Palette::RedShade);
    strike.SetPreserveAspect(false);
    ScreenKit::Place(strike.GetGameObject(), Center, {0, 0}, {130, 4});
    parts.priceArea._originalPriceLabel = Engine::Ref<Engine::Text>(&original);
    if (withCooldown) {
        // While the offer waits to be sold again, the wait stands in for the price; a tap on it opens the offer.
        auto& cooldown = kit.Button(frame, "Cooldown", "", Palette::PaperShade, Palette::Ink, {260, 86}, 26);
        // Same right edge, height and vertical offset as the buy button but 30 units wider, so it
        // covers the button completely while shown.
        ScreenKit::Place(cooldown.GetGameObject(), Right, {-28, -30}, {260, 86}, {1, 0.5f});
        auto& wait = kit.Label(cooldown.GetGameObject(), "Wait", "", 26, Palette::Ink);
        wait.GetRectTransform()->Stretch({10, 10, 6, 6});
        parts.priceArea._cooldownRoot = Engine::Ref<Engine::GameObject>(&cooldown.GetGameObject());
        parts.priceArea._cooldownTimerLabel = Engine::Ref<Utility::CountdownTimerLabel>(
            &Countdown(wait, "AGAIN IN {0}", Utility::TimerFormat::HoursMinutesSeconds));
        parts.additionalButtons.push_back(&cooldown);
        cooldown.GetGameObject().SetActive(false);
    }
    auto& block = frame.AddComponent<ScheduledOfferShopBlock>();
    block.SetParts(std::move(parts));
    return block;
}

// Builds a main menu button for any TButton whose Setup takes the button, the moving container,
// the countdown and the priority info. The outer root keeps a fixed 150 by 170 for the panel to
// arrange, while the content sits in a container that is handed over separately.
template <typename TButton>
TButton& BuildButton(ScreenKit& kit, Engine::GameObject& panel, const char* name, const Look& look, int prio) {
    auto& root = kit.Rect(panel, name);
    root.GetComponent<Engine::RectTransform>()->SetSizeDelta({150, 170});
    auto& container = kit.Rect(root, "Container");
    ScreenKit::Place(container, Center, {0, 0}, {150, 170});
    auto& button = kit.RoundButton(container, "Button", look.icon, look.face, look.shade, 130);
    ScreenKit::Place(button.GetGameObject(), Top, {0, 0}, {130, 130}, {0.5f, 1});
    auto& caption = kit.Label(container, "Caption", look.buttonCaption, 22, Palette::Paper);
    // Measured from the top, the round button covers 0 to 130, the caption 88 to 118 and the time
    // pill 126 to 170. The caption therefore lies on the button's lower part and the pill overlaps
    // its edge by 4, which is why both are made after it.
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

namespace Daily = DailyLoginReward::UI;

// Builds one day's pill with three layers over each other: claimed, locked and claimable. None is
// switched off here; which of them shows is left to the slot widget. The day counts from 0, so day
// 0 becomes the object "Day1".
Daily::DailyLoginRewardDaySlotWidget& BuildDaySlot(ScreenKit& kit, Engine::GameObject& row, int day, Vector2 at, Vector2 size) {
    auto& root = kit.Pill(row, "Day" + std::to_string(day + 1), size);
    ScreenKit::Place(root, Center, at, size);
    auto& slot = root.AddComponent<Daily::DailyLoginRewardDaySlotWidget>();
    Daily::DailyLoginRewardDaySlotWidget::Parts parts;

    // What the day holds: up to two rewards, and the tick once taken.
    auto& claimed = kit.Rect(root, "Claimed");
    claimed.GetComponent<Engine::RectTransform>()->Stretch({0, 0, 0, 0});
    auto& claimedState = claimed.AddComponent<Daily::DailyLoginRewardClaimedStateWidget>();
    std::vector<Daily::DailyLoginRewardDailyRewardSlotWidget*> rewards;
    // The shown rewards sit centred, one or two.
    auto& line = kit.Rect(claimed, "Rewards");
    // Two rewards of 90 take 180 of the 190 units; a single one is centred by the layout, provided
    // the other is inactive.
    ScreenKit::Place(line, Center, {0, -10}, {190, 76});
    auto& layout = line.AddComponent<Engine::HorizontalLayoutGroup>();
    layout.SetChildAlignment(Engine::TextAnchor::MiddleCenter);
    layout.SetChildControlSize(false, false);
    layout.SetChildForceExpand(false, false);
    for (int i = 0; i < 2; ++i) {
        auto& r = kit.Rect(line, "Reward" + std::to_string(i));
        r.GetComponent<Engine::RectTransform>()->SetSizeDelta({90, 76});
        auto& icon = kit.Icon(r, "Icon", "coin", {48, 48});
        ScreenKit::Place(icon.GetGameObject(), Top, {0, 0}, {48, 48}, {0.5f, 1});
        auto& amount = kit.Label(r, "Amount", "", 22, Palette::Gold);
        ScreenKit::Place(amount.GetGameObject(), Bottom, {0, 0}, {90, 26}, {0.5f, 0});
        auto& widget = r.AddComponent<Daily::DailyLoginRewardDailyRewardSlotWidget>();
        widget.SetParts(&icon, &amount);
        rewards.push_back(&widget);
    }
    auto& check = kit.Icon(claimed, "Check", "check", {44, 44}, Palette::Green);
    ScreenKit::Place(check.GetGameObject(), TopRight, {-6, -6}, {44, 44}, {1, 1});
    // The tick is passed as its own object, so it can be switched apart from the rewards that
    // share its layer.
    claimedState.SetParts(rewards, &check.GetGameObject(), kit.Sprites());
    parts.stateClaimed = &claimed;
    parts.claimedStateWidget = &claimedState;

    auto& locked = kit.Rect(root, "Locked");
    locked.GetComponent<Engine::RectTransform>()->Stretch({0, 0, 0, 0});
    auto& lockedLabel = kit.Label(locked, "Day", "", 20, Palette::PaperShade);
    ScreenKit::Place(lockedLabel.GetGameObject(), Top, {0, -4}, {size.x, 26}, {0.5f, 1});
    parts.stateLocked = &locked;
    parts.lockedDayLabel = &lockedLabel;

    auto& claimable = kit.Rect(root, "Claimable");
    claimable.GetComponent<Engine::RectTransform>()->Stretch({0, 0, 0, 0});
    auto& frame = kit.Icon(claimable, "Frame", "panel_outline", size, Palette::Gold);
    frame.SetPreserveAspect(false);
    // Negative margins push the outline 4 units beyond the pill on each side. The days stand 10
    // apart across and 8 apart down, so outlines of neighbours can meet but not overlap.
    frame.GetRectTransform()->Stretch({-4, -4, -4, -4});
    auto& claimableLabel = kit.Label(claimable, "Day", "", 20, Palette::Gold);
    ScreenKit::Place(claimableLabel.GetGameObject(), Top, {0, -4}, {size.x, 26}, {0.5f, 1});
    parts.stateClaimable = &claimable;
    parts.claimableOverlayDayLabel = &claimableLabel;

    // One button on the root serves the whole pill, whichever layer is showing.
    auto& tap = root.AddComponent<Engine::Button>();
    tap.SetTransition(Engine::Selectable::Transition::None);
    parts.claimButton = &tap;
    slot.SetParts(parts);
    return slot;
}

// Places a chest per milestone and connects the tracker. The track must already hold the progress
// bar and the progress label, because both are found by searching its children. The milestones
// must be in ascending order, since the last threshold sets the scale.
void LayOutMilestones(ScreenKit& kit, Daily::DailyLoginRewardMilestoneTrackerWidget& tracker,
                      const std::vector<DailyLoginReward::DailyLoginRewardEntry>& milestones,
                      Rewards::RewardPreviewTooltipWidget& tooltip);

// Builds the daily popup. The seven day slots are fixed here; the config is read only for the
// milestones.
Daily::DailyLoginRewardPopup& BuildDailyLoginPopup(ScreenKit& kit, Engine::GameObject& layer,
                                                   const DailyLoginReward::DailyLoginRewardConfig& config) {
    Daily::DailyLoginRewardPopup::Parts parts;
    const PopupLook look{DailyLoginReward::DailyLoginRewardViews::PopupId, {660, 640}, "DAILY REWARD", Palette::Orange, {0, -40}};
    auto built = kit.Popup<Daily::DailyLoginRewardPopup>(layer, look, [&](Engine::GameObject& panel, auto&) {
        auto& timeText = kit.LabelAt(panel, "Countdown", "", 24, {Top, {0, -88}, {600, 32}, {0.5f, 1}}, Palette::Ink, true,
                                     false);
        parts.timerLabel = &Countdown(timeText, "NEXT REWARD IN {0}", Utility::TimerFormat::HoursMinutesSeconds);

        // Six days in two rows of three, the seventh wide beneath them.
        auto& days = kit.Rect(panel, "Days");
        ScreenKit::Place(days, Center, {0, 40}, {620, 310});
        auto& tracker = days.AddComponent<Daily::DailyLoginRewardDayTrackerWidget>();
        std::vector<Daily::DailyLoginRewardDaySlotWidget*> slots;
        // Column is d % 3 and row is the whole-number d / 3, so the division must stay integer.
        // Day index 5 gives column 2, row 1, hence x = -205 + 410 = 205 and y = 104 - 104 = 0.
        for (int d = 0; d < 6; ++d)
            slots.push_back(&BuildDaySlot(
                kit, days, d, {-205.0f + 205.0f * static_cast<float>(d % 3), 104.0f - 104.0f * static_cast<float>(d / 3)},
                {195, 96}));
        // As wide as a row above it: 3 * 195 plus two gaps of 10 is 605.
        slots.push_back(&BuildDaySlot(kit, days, 6, {0, -104}, {605, 96}));
        tracker.SetSlots(std::move(slots));
        parts.dayTracker = &tracker;

        // The milestone chests over their bar.
        auto& track = kit.Rect(panel, "Milestones");
        ScreenKit::Place(track, Bottom, {0, 104}, {600, 84}, {0.5f, 0});
        auto& back = kit.Icon(track, "Bar", "pill", {560, 26}, Palette::PaperShade);
        back.SetPreserveAspect(false);
        // Centred and 560 wide, the bar runs from -280 to 280 on the track. LayOutMilestones uses
        // these same numbers, so the two must change together.
        ScreenKit::Place(back.GetGameObject(), Bottom, {0, 8}, {560, 26}, {0.5f, 0});
        auto& fill = kit.Icon(back.GetGameObject(), "Fill", "pill", {560, 26}, Palette::Gold);
        fill.SetPreserveAspect(false);
        // Anchored and pivoted on its left edge, so a change of width moves only the right end.
        ScreenKit::Place(fill.GetGameObject(), {0, 0.5f}, {0, 0}, {560, 26}, {0, 0.5f});
        auto& bar = back.GetGameObject().AddComponent<Frostmere::UI::WidthProgressBar>();
        bar.SetFill(fill.GetRectTransform());
        auto& progress = kit.Label(track, "Progress", "0", 26, Palette::Ink, true, false);
        ScreenKit::Place(progress.GetGameObject(), {0, 0}, {-4, 6}, {44, 30}, {0.5f, 0});
        auto& milestones = track.AddComponent<Daily::DailyLoginRewardMilestoneTrackerWidget>();
        // What a milestone chest holds, over the chest when it is tapped.
        auto& tooltip = Rewards::RewardPreviewTooltipWidget::Build(kit, panel);
        // Built on the panel and shared by the milestone chests; hidden until one of them is
        // tapped.
        tooltip.GetGameObject().SetActive(false);
        // Has to come after the bar, the progress label and the tracker have been added to the
        // track.
        LayOutMilestones(kit, milestones, config.Milestones(), tooltip);
        parts.milestoneTracker = &milestones;

        parts.claimButton = &kit.ButtonAt(panel, "Claim", "CLAIM", Palette::Green, Palette::GreenShade,
                                          {Bottom, {0, 18}, {460, 76}, {0.5f, 0}}, 34);
    });
    parts.closeButton = built.close;
    built.popup.SetParts(parts);
    return built.popup;
}

// The milestone chests sit along the bar by threshold, so they are laid out once the track is known.
void LayOutMilestones(ScreenKit& kit, Daily::DailyLoginRewardMilestoneTrackerWidget& tracker,
                      const std::vector<DailyLoginReward::DailyLoginRewardEntry>& milestones,
                      Rewards::RewardPreviewTooltipWidget& tooltip) {
    auto& track = tracker.GetGameObject();
    // The fallback of 1 for an empty list, and the floor of 1 for a zero threshold, keep the
    // division below and the bar's maximum away from zero.
    const int last = milestones.empty() ? 1 : std::max(1, milestones.back().DayThreshold());
    std::vector<Daily::DailyLoginRewardMilestoneSlotWidget*> slots;
    for (std::size_t i = 0; i < milestones.size(); ++i) {
        auto& root = kit.Rect(track, "Milestone" + std::to_string(i));
        // Maps a threshold onto the bar. With a last threshold of 28, a milestone at 7 lands at
        // -280 + 560 * 7 / 28 = -140, and the last one at 280, the bar's right end.
        const float x = -280.0f + 560.0f * static_cast<float>(milestones[i].DayThreshold()) / static_cast<float>(last);
        ScreenKit::Place(root, Bottom, {x, 30}, {64, 60}, {0.5f, 0});
        auto& glow = kit.Icon(root, "Glow", "circle", {70, 70}, Palette::Gold);
        ScreenKit::Place(glow.GetGameObject(), Center, {0, 4}, {70, 70});
        auto& chest = kit.Icon(root, "Chest", "chest", {54, 54});
        ScreenKit::Place(chest.GetGameObject(), Center, {0, 4}, {54, 54});
        auto& check = kit.Icon(root, "Check", "check", {30, 30}, Palette::Green);
        ScreenKit::Place(check.GetGameObject(), TopRight, {4, 0}, {30, 30}, {1, 1});
        auto& label = kit.Label(root, "Threshold", "", 18, Palette::Ink, true, false);
        // The chest's root stands 30 above the track's bottom, so this offset brings the number
        // back down to 0 to 22, over the bar that spans 8 to 34.
        ScreenKit::Place(label.GetGameObject(), Bottom, {0, -30}, {64, 22}, {0.5f, 0});
        glow.GetGameObject().SetActive(false);
        check.GetGameObject().SetActive(false);
        auto& slot = root.AddComponent<Daily::DailyLoginRewardMilestoneSlotWidget>();
        // The tap sits on the chest picture, not on the root, so the threshold number does not
        // react.
        auto& tap = chest.GetGameObject().AddComponent<Engine::Button>();
        tap.SetTransition(Engine::Selectable::Transition::None);
        slot.SetParts({&label, &chest.GetGameObject(), &glow.GetGameObject(), &check.GetGameObject(), &tap,
                       chest.GetRectTransform(), &tooltip});
        slots.push_back(&slot);
    }
    auto* bar = track.GetComponentInChildren<Frostmere::UI::WidthProgressBar>(true);
    // The bar gets the same scale as the chest positions, so progress and thresholds can be
    // compared along it.
    if (bar) bar->SetMaxValue(static_cast<float>(last));
    // The search returns the first text under the track. That is the progress label only because
    // it was added before the milestones' threshold labels; adding it later would hand the tracker
    // a chest's number.
    tracker.SetParts(std::move(slots), bar, track.GetComponentInChildren<Engine::Text>(true));
}

} // namespace

// Builds the views in dependency order: the store frames must exist before their blocks are drawn
// into them. The result holds references to components that live on scene objects, so it is valid
// only as long as those objects are.
LiveOpsViews BuildLiveOpsScreens(ScreenKit& kit, Engine::GameObject& popupLayer, Engine::GameObject& offersArea,
                                 Store::ShopBlockKit& blocks, const DailyLoginReward::DailyLoginRewardConfig& config) {
    const Look christmas{"CHRISTMAS OFFER", Palette::Red, Palette::Green, Palette::GreenShade, "star", "XMAS"};
    const Look coinRush{"COIN RUSH", Palette::Orange, Palette::Green, Palette::GreenShade, "coin", "COIN RUSH"};
    // The popup takes its id from the controller's constant, so both sides use the same name for
    // it. Only the Christmas offer is built with a cooldown, here and in its store block.
    auto& christmasPopup = BuildPopup(kit, popupLayer, ChristmasOffer::ChristmasOfferController::PopupId, christmas, true);
    auto& coinRushPopup = BuildPopup(kit, popupLayer, CoinRush::CoinRushController::PopupId, coinRush, false);
    auto& dailyPopup = BuildDailyLoginPopup(kit, popupLayer, config);

    // Their blocks head the store's specials: wide frames that they draw into.
    auto& christmasEntry = blocks.Frame("christmas_offer", Palette::Red, {Store::ShopSection::Specials, -90, true});
    auto& coinRushEntry = blocks.Frame("coin_rush", Palette::Orange, {Store::ShopSection::Specials, -80, true});
    auto& christmasBlock = BuildShopBlock(kit, christmasEntry.Object(), christmas, true);
    auto& coinRushBlock = BuildShopBlock(kit, coinRushEntry.Object(), coinRush, false);

    auto& christmasButton = BuildButton<ChristmasOfferMenuButton>(kit, offersArea, "ChristmasOfferButton", christmas, 20);
    auto& coinRushButton = BuildButton<CoinRushMenuButton>(kit, offersArea, "CoinRushButton", coinRush, 10);
    // Serves only the menu button, which reads the icon, the face and shade colours and the
    // caption; the daily popup sets its own title and band.
    const Look daily{"DAILY REWARD", Palette::Orange, Palette::Green, Palette::GreenShade, "chest", "DAILY"};
    auto& dailyButton = BuildButton<DailyLoginRewardMenuButton>(kit, offersArea, "DailyLoginRewardButton", daily, 30);
    return {christmasPopup, coinRushPopup, dailyPopup,      christmasBlock, coinRushBlock,
            christmasEntry, coinRushEntry, christmasButton, coinRushButton, dailyButton};
}

} // namespace Frostmere::Runtime::Features::LiveOps
