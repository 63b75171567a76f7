/*
 * Builds the widgets of both gifts in code: four popups on the popup layer and the calendar's
 * button on the main menu. Each builder creates objects through the ScreenKit, places them, adds
 * the behaviour component and then hands it pointers to the parts it drives. Backgrounds are made
 * before what lies over them, so the order of creation matters to the look. Popups start inactive,
 * and many labels start empty or with placeholder text for their component to fill.
 * BuildGiftsScreens runs all the builders and returns the finished components together.
 */
#include "game/liveops/gifts/GiftsScreens.h"

#include "engine/core/GameObject.h"
#include "engine/di/Container.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/economy/rewards/ui/RewardWidgets.h"
#include "game/liveops/welcomeback/ui/WelcomeBackGiftViews.h"
#include "game/liveops/winter/ui/WinterGiftTrailViews.h"
#include "game/shell/utility/CountdownTimerLabel.h"
#include "game/shell/utility/UiTextLabel.h"
#include "game/ui/MenuMainUI.h"
#include "game/ui/PopupManager.h"
#include "game/ui/ScreenKit.h"
#include "game/ui/TweenButton.h"
#include "game/ui/WindowManager.h"
#include "game/ui/layout/MaskPeelCover.h"
#include "game/ui/layout/SpanGridLayoutGroup.h"

#include <memory>

namespace Frostmere::Runtime::Features::Gifts {

using Engine::Vector2;
using Frostmere::UI::ScreenKit;
namespace Palette = Frostmere::UI::Palette;
namespace Winter = WinterGiftTrail::UI;
namespace Wbg = WelcomeBackGift::UI;

namespace {

// Anchor points as shares of the parent, with {0, 0} at the bottom left and {1, 1} at the top
// right. Offsets from a top anchor are therefore negative to go down.
constexpr Vector2 Top{0.5f, 1}, Center{0.5f, 0.5f}, Bottom{0.5f, 0}, TopRight{1, 1}, Left{0, 0.5f};
const Engine::Color Frost{0.20f, 0.45f, 0.78f, 1}, FrostShade{0.12f, 0.30f, 0.58f, 1};

// Keeps a countdown's text adapter as long as its label.
class GiftCountdownText final : public Engine::Component {
public:
    const char* TypeName() const override { return "GiftCountdownText"; }
    std::unique_ptr<Utility::UiTextLabel> text;
};

// Turns a text into a countdown by adding two components to its object: a holder that owns the
// text adapter, and the countdown that writes through it. The format's {0} is where the time goes.
Utility::CountdownTimerLabel& AttachCountdown(Engine::Text& text, const char* format, Utility::TimerFormat timeFormat) {
    auto& holder = text.GetGameObject().AddComponent<GiftCountdownText>();
    holder.text = std::make_unique<Utility::UiTextLabel>(text);
    auto& countdown = text.GetGameObject().AddComponent<Utility::CountdownTimerLabel>();
    // A raw pointer into the holder. Both components sit on the same object, so the adapter stays
    // alive for as long as the label is there to use it; replacing the holder's text would leave
    // this pointer dangling.
    countdown.label = holder.text.get();
    countdown.format = format;
    countdown.timerFormat = timeFormat;
    return countdown;
}

// The common start of the popups: a titled panel, moved down by 40 and switched off. The callers
// go on adding children while it is inactive, so searches inside it have to include inactive
// objects.
Engine::GameObject& PopupPanel(ScreenKit& kit, Engine::GameObject& layer, const char* id, Vector2 size, const char* title,
                               Engine::Color band) {
    auto& panel = kit.Panel(layer, id, size, title, band);
    // Below the currency bar.
    ScreenKit::Place(panel, Center, {0, -40}, size);
    panel.SetActive(false);
    return panel;
}

// A bar with its fill anchored from the left; the fill's right anchor shows the share.
Engine::Image& ProgressBar(ScreenKit& kit, Engine::GameObject& parent, Vector2 at, Vector2 size, Engine::Text*& label) {
    // The bar's aspect is released here and on the fill, so the pill image can stretch to the size
    // it is given.
    auto& back = kit.Icon(parent, "Progress", "pill", size, Palette::PaperShade);
    back.SetPreserveAspect(false);
    ScreenKit::Place(back.GetGameObject(), Top, at, size, {0.5f, 1});
    auto& fill = kit.Icon(back.GetGameObject(), "Fill", "pill", size, Palette::Green);
    fill.SetPreserveAspect(false);
    auto* rect = fill.GetRectTransform();
    // Both anchors start at the left edge and the size delta is zero, so the width comes from the
    // anchors alone and the bar starts empty. Moving the right anchor to 0.5 would fill 140 of a
    // bar 280 wide.
    rect->SetAnchors({0, 0}, {0, 1});
    rect->SetPivot({0, 0.5f});
    rect->SetAnchoredPosition({0, 0});
    rect->SetSizeDelta({0, 0});
    // The text scales with the bar: a height of 34 gives a size of 23.8. The text shown here is a
    // placeholder.
    auto& text = kit.Label(back.GetGameObject(), "Label", "0/24", size.y * 0.7f, Palette::Ink, true, false);
    text.GetRectTransform()->Stretch();
    // The label goes back through the reference parameter, because the return value is already
    // taken by the fill. Callers pass the matching field of their parts.
    label = &text;
    return fill;
}

// Builds one calendar cell from back to front: the face, the rewards, the claimed mark, then the
// cover with the door, and the header over them all. The day widget added at the end switches
// these parts as the day's state changes.
Winter::WinterGiftTrailDayCellWidget& BuildDayCell(ScreenKit& kit, Engine::GameObject& grid, int day) {
    auto& root = kit.Rect(grid, "Day" + std::to_string(day));
    root.GetComponent<Engine::RectTransform>()->SetSizeDelta({100, 110});
    auto& face = kit.Icon(root, "Face", "panel", {100, 110}, Palette::PaperShade);
    face.SetPreserveAspect(false);
    face.GetRectTransform()->Stretch();
    face.SetRaycastTarget(true); // what the door's press lands on
    // The button sits on the root while the face below it takes the press. Its own transition is
    // turned off, so the button doesn't tint anything by itself.
    auto& button = root.AddComponent<Engine::Button>();
    button.SetTransition(Engine::Selectable::Transition::None);

    // The rewards behind the door, shown through once it is open.
    auto& row = kit.Rect(root, "Rewards");
    auto* rowRect = row.GetComponent<Engine::RectTransform>();
    // The inset of 30 keeps the rewards clear of the header, which starts 4 from the top and is 22
    // high, so it ends at 26.
    rowRect->Stretch({6, 6, 30, 6});
    auto& layout = row.AddComponent<Engine::HorizontalLayoutGroup>();
    layout.SetSpacing(6);
    layout.SetChildAlignment(Engine::TextAnchor::MiddleCenter);
    // Neither controlled nor expanded, so the reward slots keep their own size and are simply
    // centred as a group.
    layout.SetChildControlSize(false, false);
    layout.SetChildForceExpand(false, false);
    auto& rewards = row.AddComponent<Rewards::LiveOpsRewardEntryWidget>();
    // The 64 has to match _rewardWidth on the cell widget further down; change both together. The
    // widget keeps a pointer to the kit, so the kit must outlive it.
    rewards.SetTemplate(&kit, 64);
    // The preview only shows: a press anywhere on the cell is the door's.
    row.AddComponent<Engine::CanvasGroup>().SetBlocksRaycasts(false);

    auto& claimed = kit.Icon(root, "Claimed", "check", {36, 36}, Palette::Green);
    ScreenKit::Place(claimed.GetGameObject(), TopRight, {-4, -4}, {36, 36}, {1, 1});

    // The door over a closed cell, in the cell's colour, under a cover that peels it away.
    auto& coverObject = kit.Rect(root, "Cover");
    // An inset of 3 on each side of a 100 by 110 cell leaves 94 by 104, the size given to the door
    // and the flap below.
    coverObject.GetComponent<Engine::RectTransform>()->Stretch({3, 3, 3, 3});
    auto& peelMask = kit.Rect(coverObject, "PeelMask");
    // The mask needs an image for its shape, but that image is neither drawn nor pressed. It only
    // limits where the door and the flap can be seen.
    auto& maskShape = peelMask.AddComponent<Engine::Image>();
    maskShape.SetRaycastTarget(false);
    peelMask.AddComponent<Engine::Mask>().SetShowMaskGraphic(false);
    auto& door = kit.Icon(peelMask, "Door", "panel", {94, 104}, Palette::Green);
    door.SetPreserveAspect(false);
    // The door and its group let presses through, so they reach the face underneath and the cell's
    // single button handles them.
    door.SetRaycastTarget(false);
    auto& doorGroup = door.GetGameObject().AddComponent<Engine::CanvasGroup>();
    doorGroup.SetBlocksRaycasts(false);
    auto& flap = kit.Icon(peelMask, "Flap", "panel", {94, 104}, Palette::Paper);
    flap.SetPreserveAspect(false);
    flap.SetRaycastTarget(false);
    auto& flapGroup = flap.GetGameObject().AddComponent<Engine::CanvasGroup>();
    auto& peel = coverObject.AddComponent<Frostmere::Runtime::UI::MaskPeelCover>();
    peel.SetPadding(16);
    // The door serves three roles here: the surface that is peeled, the source for the fold and
    // the content under the mask. The flap is the separate folded piece, with its own group so
    // that it can fade apart from the door.
    Frostmere::Runtime::UI::MaskPeelCover::Parts peelParts;
    peelParts.mask = peelMask.GetComponent<Engine::Mask>();
    peelParts.bounds = coverObject.GetComponent<Engine::RectTransform>();
    peelParts.surface = door.GetRectTransform();
    peelParts.fold = flap.GetRectTransform();
    peelParts.foldSource = door.GetRectTransform();
    peelParts.foldAlpha = &flapGroup;
    peelParts.content = &door.GetGameObject();
    peel.SetParts(peelParts);
    // The glow, missed badge, star and number are children of the door, so they are clipped and
    // peeled away together with it. The glow's negative insets push it 4 past each edge of the
    // door.
    auto& glow = kit.Icon(door.GetGameObject(), "Ready", "panel_outline", {100, 110}, Palette::Gold);
    glow.SetPreserveAspect(false);
    glow.GetRectTransform()->Stretch({-4, -4, -4, -4});
    auto& missed = kit.Icon(door.GetGameObject(), "Missed", "arrow_right", {34, 34}, Palette::Paper);
    ScreenKit::Place(missed.GetGameObject(), Bottom, {0, 8}, {34, 34}, {0.5f, 0});
    auto& star = kit.Icon(door.GetGameObject(), "Special", "star", {30, 30}, Palette::Paper);
    ScreenKit::Place(star.GetGameObject(), TopRight, {-6, -6}, {30, 30}, {1, 1});
    auto& number = kit.Label(door.GetGameObject(), "Number", std::to_string(day), 44);
    ScreenKit::Place(number.GetGameObject(), Center, {0, -2}, {96, 56});
    // Belongs to the root and not to the door, so it stays in view once the door has peeled away.
    // Its width of 190 fits a cell of two columns, which is 100 + 8 + 100 = 208 wide.
    auto& header = kit.Label(root, "Header", "DAY", 16, Palette::Ink, true, false);
    ScreenKit::Place(header.GetGameObject(), Top, {0, -4}, {190, 22}, {0.5f, 1});

    // Marks the cell for the span grid, which is what allows a special day to take two columns.
    root.AddComponent<Frostmere::Runtime::UI::SpanGridItem>();
    auto& cell = root.AddComponent<Winter::WinterGiftTrailDayCellWidget>();
    cell._rewardWidth = 64; // the row's reward slots
    Winter::WinterGiftTrailDayCellWidget::Parts parts;
    parts.button = &button;
    parts.door = &door;
    parts.peel = &peel;
    parts.flap = &flap;
    parts.claimedRoot = &claimed.GetGameObject();
    parts.readyGlow = &glow.GetGameObject();
    parts.missedBadge = &missed.GetGameObject();
    parts.headerLabel = &header;
    parts.dayLabel = &number;
    parts.specialIcon = &star.GetGameObject();
    parts.rewards = &rewards;
    parts.rewardsRow = rowRect;
    cell.SetParts(parts);
    return cell;
}

// Lays out the calendar with the doors on the left and a side column on the right. The parts are
// gathered along the way and given to the popup at the end, once the pointers are filled in.
Winter::WinterGiftTrailCalendarPopup& CalendarPopup(ScreenKit& kit, Engine::GameObject& layer) {
    const Vector2 size{1120, 600};
    auto& panel = PopupPanel(kit, layer, WinterGiftTrail::WinterGiftTrailViews::CalendarPopupId, size, "WINTER GIFT TRAIL",
                             Frost);
    auto& popup = panel.AddComponent<Winter::WinterGiftTrailCalendarPopup>();
    popup.SetPopupId(WinterGiftTrail::WinterGiftTrailViews::CalendarPopupId);
    popup.SetHiddenScale({0.8f, 0.8f});
    // One group over the whole panel lets the popup switch interaction for everything in it at
    // once.
    auto& group = panel.AddComponent<Engine::CanvasGroup>();
    Winter::WinterGiftTrailCalendarPopup::Parts parts;
    parts.interactionGroup = &group;

    // Seven columns of 100 by 110 with gaps of 8; a special day spans two.
    auto& grid = kit.Rect(panel, "Grid");
    // The width is 7 * 100 + 6 * 8 = 748 and the height is 4 * 110 + 3 * 8 = 464, so four rows
    // fit. That makes 28 places for 24 doors, which leaves four spare places for days that span
    // two columns.
    ScreenKit::Place(grid, {0, 1}, {30, -108}, {748, 464}, {0, 1});
    auto& gridLayout = grid.AddComponent<Frostmere::Runtime::UI::SpanGridLayoutGroup>();
    gridLayout.SetColumns(7);
    gridLayout.SetSpacing({8, 8});
    // The height follows from the column width: 100 * 1.1 = 110.
    gridLayout.SetCellHeightRatio(1.1f);
    gridLayout.SetChildAlignment(Engine::TextAnchor::UpperCenter);
    // Days count from 1 while the list counts from 0, so the cell of day 5 is at index 4. The
    // count comes from DoorCount, but the grid's height and the texts that mention 24 are written
    // by hand and would have to change with it.
    for (int day = 1; day <= WinterGiftTrail::WinterGiftTrailCalendar::DoorCount; ++day)
        parts.dayCells.push_back(&BuildDayCell(kit, grid, day));
    parts.grid = grid.GetComponent<Engine::RectTransform>();

    // The side column: time left, progress and the gift of day 25.
    auto& side = kit.Rect(panel, "Side");
    // The grid ends at 30 + 748 = 778 and this column starts at 1120 - 30 - 300 = 790, so 12 is
    // left between them.
    ScreenKit::Place(side, {1, 1}, {-30, -108}, {300, 470}, {1, 1});
    auto& time = kit.Label(side, "Countdown", "", 24, Palette::Ink, true, false);
    ScreenKit::Place(time.GetGameObject(), Top, {0, 0}, {300, 34}, {0.5f, 1});
    parts.timerLabel = &AttachCountdown(time, "ENDS IN {0}", Utility::TimerFormat::TopTwoUnitsDHM);
    parts.progressFill = &ProgressBar(kit, side, {0, -44}, {280, 34}, parts.progressLabel);

    auto& tile = kit.Rect(side, "Day25");
    ScreenKit::Place(tile, Top, {0, -90}, {240, 290}, {0.5f, 1});
    // Made before the face and larger than the 240 by 290 tile, so it shows as a halo around the
    // tile's edges.
    auto& effects = kit.Icon(tile, "ReadyEffects", "glow", {300, 300}, {1.0f, 0.84f, 0.22f, 0.8f});
    ScreenKit::Place(effects.GetGameObject(), Center, {0, 0}, {300, 300});
    auto& tileFace = kit.Icon(tile, "Face", "panel", {240, 290}, Palette::Red);
    tileFace.SetPreserveAspect(false);
    tileFace.GetRectTransform()->Stretch();
    tileFace.SetRaycastTarget(true);
    auto& tileButton = tile.AddComponent<Engine::Button>();
    tileButton.SetTransition(Engine::Selectable::Transition::None);
    auto& tileTitle = kit.Label(tile, "Title", "DAY 25", 40);
    ScreenKit::Place(tileTitle.GetGameObject(), Top, {0, -14}, {240, 50}, {0.5f, 1});
    auto& gift = kit.Icon(tile, "Gift", "chest", {150, 150});
    ScreenKit::Place(gift.GetGameObject(), Center, {0, -10}, {150, 150});
    // The shade and its text share this root, so the popup can show or hide the locked look with
    // one switch.
    auto& locked = kit.Rect(tile, "Locked");
    locked.GetComponent<Engine::RectTransform>()->Stretch();
    auto& lockedShade = kit.Icon(locked, "Shade", "panel", {240, 290}, {0.05f, 0.10f, 0.22f, 0.45f});
    lockedShade.SetPreserveAspect(false);
    lockedShade.GetRectTransform()->Stretch();
    auto& lockedText = kit.Label(locked, "Text", "OPEN ALL 24 DOORS", 22);
    ScreenKit::Place(lockedText.GetGameObject(), Bottom, {0, 18}, {240, 60}, {0.5f, 0});
    // The whole tile is the animation target, so the glow, gift and locked shade move together
    // with it.
    parts.day25AnimationTarget = tile.GetComponent<Engine::RectTransform>();
    parts.day25LockedRoot = &locked;
    parts.day25ReadyEffects = &effects.GetGameObject();
    parts.day25Button = &tileButton;

    auto& info = kit.RoundButton(side, "Info", "", Palette::Blue, Palette::BlueShade, 64, "i");
    ScreenKit::Place(info.GetGameObject(), Bottom, {0, 0}, {64, 64}, {0.5f, 0});
    parts.infoButton = &info;
    auto& close = kit.CloseButton(panel);
    parts.closeButton = &close;
    popup.SetParts(parts);
    return popup;
}

// Builds the popup that explains the trail. It has no changing parts, so the popup component gets
// just the two buttons.
Winter::WinterGiftTrailIntroPopup& BuildIntroPopup(ScreenKit& kit, Engine::GameObject& layer) {
    const Vector2 size{720, 520};
    auto& panel = PopupPanel(kit, layer, WinterGiftTrail::WinterGiftTrailViews::IntroPopupId, size, "WINTER GIFT TRAIL", Frost);
    auto& popup = panel.AddComponent<Winter::WinterGiftTrailIntroPopup>();
    popup.SetPopupId(WinterGiftTrail::WinterGiftTrailViews::IntroPopupId);
    popup.SetHiddenScale({0.7f, 0.7f});
    auto& gift = kit.Icon(panel, "Gift", "chest", {140, 140});
    ScreenKit::Place(gift.GetGameObject(), Top, {0, -110}, {140, 140}, {0.5f, 1});
    // Fixed text, with the day count and the reward day typed in by hand. The colour tag
    // highlights the words Day 25 inside the line.
    auto& text = kit.Label(
        panel, "Text",
        "24 doors, one for each day until Christmas.\nOpen all 24 to unwrap the big gift of <color=#FFD200>Day 25</color>!\n"
        "Missed a day? Watch a video or use gems to catch up.",
        26, Palette::Ink, true, false);
    ScreenKit::Place(text.GetGameObject(), Center, {0, -40}, {660, 160});
    auto& go = kit.Button(panel, "LetsGo", "LET'S GO!", Palette::Green, Palette::GreenShade, {320, 96}, 42);
    ScreenKit::Place(go.GetGameObject(), Bottom, {0, 28}, {320, 96}, {0.5f, 0});
    auto& close = kit.CloseButton(panel);
    popup.SetParts(&go, &close);
    return popup;
}

// Builds the catch-up popup, which stacks from the top: the message ends at 188, the bar runs from
// 198 to 230, the offer from 240 to 304 and the rewards from 312 to 452. The button's top is at
// 600 - 26 - 96 = 478.
Winter::WinterGiftTrailMissedDaysPopup& MissedDaysPopup(ScreenKit& kit, Engine::GameObject& layer) {
    const Vector2 size{760, 600};
    auto& panel = PopupPanel(kit, layer, WinterGiftTrail::WinterGiftTrailViews::MissedDaysPopupId, size, "MISSED DAYS", Frost);
    auto& popup = panel.AddComponent<Winter::WinterGiftTrailMissedDaysPopup>();
    popup.SetPopupId(WinterGiftTrail::WinterGiftTrailViews::MissedDaysPopupId);
    popup.SetHiddenScale({0.7f, 0.7f});
    Winter::WinterGiftTrailMissedDaysPopup::Parts parts;
    // The rewards strip is left empty here, and the popup gets the kit along with it. This is a
    // raw pointer, so the kit has to outlive the popup.
    parts.kit = &kit;

    auto& badge = kit.Icon(panel, "MissedBadge", "circle", {70, 70}, Palette::Red);
    ScreenKit::Place(badge.GetGameObject(), {0, 1}, {30, -112}, {70, 70}, {0, 1});
    auto& count = kit.Label(badge.GetGameObject(), "Count", "0", 34);
    count.GetRectTransform()->Stretch();
    parts.missedCountLabel = &count;
    auto& missing = kit.Label(panel, "Missing", "", 26, Palette::Ink, true, false);
    ScreenKit::Place(missing.GetGameObject(), Top, {40, -108}, {600, 80}, {0.5f, 1});
    parts.missingLabel = &missing;
    parts.progressFill = &ProgressBar(kit, panel, {0, -198}, {560, 32}, parts.progressLabel);
    auto& offer = kit.Label(panel, "Offer", "", 24, Palette::Ink, true, false);
    ScreenKit::Place(offer.GetGameObject(), Top, {0, -240}, {680, 64}, {0.5f, 1});
    parts.offerLabel = &offer;

    auto& viewport = kit.Icon(panel, "Rewards", "panel", {680, 140}, Palette::PaperShade);
    viewport.SetPreserveAspect(false);
    ScreenKit::Place(viewport.GetGameObject(), Top, {0, -312}, {680, 140}, {0.5f, 1});
    // Clips whatever is put in the content to the viewport's panel. The two rectangles start at
    // the same size and are handed over separately, so the content can change without moving its
    // frame.
    viewport.GetGameObject().AddComponent<Engine::Mask>();
    auto& content = kit.Rect(viewport.GetGameObject(), "Content");
    ScreenKit::Place(content, Center, {0, 0}, {680, 140});
    parts.rewardsViewport = viewport.GetRectTransform();
    parts.rewardsContent = content.GetComponent<Engine::RectTransform>();

    auto& open = kit.Button(panel, "Open", "OPEN", Palette::Green, Palette::GreenShade, {440, 96}, 30);
    ScreenKit::Place(open.GetGameObject(), Bottom, {0, 26}, {440, 96}, {0.5f, 0});
    // The true includes inactive objects, which is needed because the panel was switched off in
    // PopupPanel. The search runs before the price label is added, so it can't pick up that text
    // by mistake.
    auto* caption = open.GetGameObject().GetComponentInChildren<Engine::Text>(true);
    // Moves the caption to the left to make room for the price: it covers 24 to 294 of the
    // button's 440, while the diamond and the price hang from the right edge. If no caption was
    // found, the placement is skipped and openLabel is null.
    if (caption) ScreenKit::Place(caption->GetGameObject(), Left, {24, 4}, {270, 60}, {0, 0.5f});
    auto& diamond = kit.Icon(open.GetGameObject(), "Diamond", "diamond", {44, 44});
    ScreenKit::Place(diamond.GetGameObject(), {1, 0.5f}, {-90, 4}, {44, 44});
    auto& price = kit.Label(open.GetGameObject(), "Price", "", 34);
    ScreenKit::Place(price.GetGameObject(), {1, 0.5f}, {-40, 4}, {70, 50});
    parts.openButton = &open;
    parts.openLabel = caption;
    parts.priceLabel = &price;
    auto& close = kit.CloseButton(panel);
    parts.closeButton = &close;
    popup.SetParts(parts);
    return popup;
}

// Builds the menu's entry to the calendar. The root is what the menu arranges, and the container
// inside it holds the visuals, so the container can be animated without disturbing the
// arrangement.
Winter::WinterGiftTrailMenuButton& BuildMenuButton(ScreenKit& kit, Engine::GameObject& panel) {
    auto& root = kit.Rect(panel, "WinterGiftTrailButton");
    root.GetComponent<Engine::RectTransform>()->SetSizeDelta({150, 170});
    auto& container = kit.Rect(root, "Container");
    ScreenKit::Place(container, Center, {0, 0}, {150, 170});
    auto& button = kit.RoundButton(container, "Button", "chest", Frost, FrostShade, 130);
    ScreenKit::Place(button.GetGameObject(), Top, {0, 0}, {130, 130}, {0.5f, 1});
    auto& day = kit.Label(container, "Day", "", 22, Palette::Paper);
    ScreenKit::Place(day.GetGameObject(), Top, {0, -88}, {150, 30}, {0.5f, 1});
    auto& dot = kit.Icon(container, "Notification", "circle", {34, 34}, Palette::Red);
    ScreenKit::Place(dot.GetGameObject(), TopRight, {-6, -2}, {34, 34}, {1, 1});
    // The pill covers the bottom 44 of a height of 170, so it starts at 126 and overlaps the round
    // button, which ends at 130, by 4.
    auto& timePill = kit.Pill(container, "Time", {150, 44});
    ScreenKit::Place(timePill, Bottom, {0, 0}, {150, 44}, {0.5f, 0});
    auto& time = kit.Label(timePill, "Value", "", 26, Palette::Gold);
    time.GetRectTransform()->Stretch({6, 6, 4, 4});
    // Shows the bare time, unlike the calendar's countdown, because the pill has little room for
    // words.
    auto& countdown = AttachCountdown(time, "{0}", Utility::TimerFormat::TopTwoUnitsDHM);
    auto& menuButton = root.AddComponent<Winter::WinterGiftTrailMenuButton>();
    menuButton.Setup(&button, container.GetComponent<Engine::RectTransform>(), &countdown,
                     Utils::Database::OverrideInfoInt{false, 40, {}});
    menuButton.SetParts(&day, &dot.GetGameObject());
    // Shown only through the right panel's arrangement.
    root.SetActive(false);
    return menuButton;
}

// Builds one day of the welcome-back week. The index counts from 0 while the object's name counts
// from 1, so index 0 is Day1.
Wbg::WelcomeBackGiftDaySlotWidget& BuildPad(ScreenKit& kit, Engine::GameObject& row, int index, Vector2 at, Vector2 size) {
    auto& root = kit.Pill(row, "Day" + std::to_string(index + 1), size);
    ScreenKit::Place(root, Center, at, size);
    auto& tintImage = kit.Icon(root, "Pad", "panel", size, Palette::BlueShade);
    tintImage.SetPreserveAspect(false);
    tintImage.GetRectTransform()->Stretch();
    // The tint works on the pad's background image alone, so the labels and rewards keep their own
    // colours.
    auto& tint = root.AddComponent<Rewards::RewardPadStateTint>();
    tint._background = Engine::Ref<Engine::Image>(&tintImage);
    Wbg::WelcomeBackGiftDaySlotWidget::Parts parts;
    auto& label = kit.Label(root, "Day", "", 22, Palette::Paper);
    ScreenKit::Place(label.GetGameObject(), Top, {0, -4}, {size.x, 28}, {0.5f, 1});
    parts.dayLabel = &label;

    auto& rewardsRow = kit.Rect(root, "Rewards");
    // The inset of 34 keeps the rewards below the day label, which starts at 4 and is 28 high,
    // ending at 32.
    rewardsRow.GetComponent<Engine::RectTransform>()->Stretch({6, 6, 34, 30});
    auto& layout = rewardsRow.AddComponent<Engine::HorizontalLayoutGroup>();
    layout.SetSpacing(4);
    layout.SetChildAlignment(Engine::TextAnchor::MiddleCenter);
    layout.SetChildControlSize(false, false);
    layout.SetChildForceExpand(false, false);
    auto& rewards = rewardsRow.AddComponent<Rewards::LiveOpsRewardEntryWidget>();
    rewards.SetTemplate(&kit, 52);
    parts.rewardsContainer = &rewards;

    auto& badge = kit.Pill(root, "AutoX3", {110, 30});
    ScreenKit::Place(badge, Bottom, {0, 4}, {110, 30}, {0.5f, 0});
    auto& badgeLabel = kit.Label(badge, "Label", "", 20, Palette::Gold);
    badgeLabel.GetRectTransform()->Stretch();
    // The badge and its label are passed separately, so the widget can hide the whole pill or just
    // change the text in it.
    parts.autoTripleBadge = &badge;
    parts.autoTripleDurationLabel = &badgeLabel;
    auto& none = kit.Icon(root, "NoReward", "star", {50, 50}, Palette::PaperShade);
    ScreenKit::Place(none.GetGameObject(), Center, {0, -6}, {50, 50});
    parts.noRewardIcon = &none.GetGameObject();

    // Reaches 5 past the pad on each side. Ordinary pads are 118 wide and set 128 apart, so the
    // outlines of two neighbours would meet without overlapping.
    auto& claimable = kit.Icon(root, "Claimable", "panel_outline", size, Palette::Gold);
    claimable.SetPreserveAspect(false);
    claimable.GetRectTransform()->Stretch({-5, -5, -5, -5});
    parts.claimableState = &claimable.GetGameObject();
    // Holds the shade and the check under one root for a single switch. It is made last, so it
    // darkens everything else on the pad.
    auto& claimed = kit.Rect(root, "Claimed");
    claimed.GetComponent<Engine::RectTransform>()->Stretch();
    auto& shade = kit.Icon(claimed, "Shade", "panel", size, {0.05f, 0.10f, 0.22f, 0.55f});
    shade.SetPreserveAspect(false);
    shade.GetRectTransform()->Stretch();
    auto& check = kit.Icon(claimed, "Check", "check", {56, 56}, Palette::Green);
    ScreenKit::Place(check.GetGameObject(), Center, {0, 0}, {56, 56});
    parts.claimedState = &claimed;

    auto& pad = root.AddComponent<Wbg::WelcomeBackGiftDaySlotWidget>();
    pad.SetParts(parts);
    // The claim's two steps: a bounce of the pad after the tap, a settle after the screens.
    auto bounce = [ref = Engine::Ref<Engine::GameObject>(&root)](float scale) {
        // The outer function fixes the scale and returns an action without arguments, which is the
        // form the animation steps take.
        return [ref, scale] {
            // The action runs later, when the pad may already have been destroyed, so the object
            // is looked up again and a null result does nothing.
            if (auto* o = ref.Get()) o->GetTransform().SetLocalScale({scale, scale, 1});
        };
    };
    // This step sets the scale to 1.12 at once, and the step below sets it back to 1. Nothing else
    // here restores the size, so the two belong together.
    pad._afterTapAnimation = {bounce(1.12f), 0.35f};
    pad._afterRewardScreenAnimation = {bounce(1.0f), 0.25f};
    return pad;
}

// Builds the welcome-back popup with a row of day pads and a claim hint. Unlike the other popups
// here it gets no close button; a tap on the panel is its one input.
Wbg::WelcomeBackGiftPopup& WelcomeBackPopup(ScreenKit& kit, Engine::GameObject& layer) {
    const Vector2 size{1000, 500};
    auto& panel = PopupPanel(kit, layer, WelcomeBackGift::WelcomeBackGiftViews::PopupId, size, "WELCOME BACK!", Palette::Orange);
    auto& popup = panel.AddComponent<Wbg::WelcomeBackGiftPopup>();
    popup.SetPopupId(WelcomeBackGift::WelcomeBackGiftViews::PopupId);
    popup.SetHiddenScale({0.7f, 0.7f});
    auto& subtitle = kit.Label(panel, "Subtitle", "A gift for every day you play this week", 26, Palette::Ink, true, false);
    ScreenKit::Place(subtitle.GetGameObject(), Top, {0, -106}, {900, 36}, {0.5f, 1});

    auto& row = kit.Rect(panel, "Days");
    ScreenKit::Place(row, Center, {0, -10}, {940, 200});
    auto& tracker = row.AddComponent<Wbg::WelcomeBackGiftDayTrackerWidget>();
    std::vector<Wbg::WelcomeBackGiftDaySlotWidget*> pads;
    // One pad for each day of the cycle, in day order, so a pad's position in the list is its day
    // minus one.
    for (int i = 0; i < WelcomeBackGift::WelcomeBackGiftService::CycleDaysCount; ++i) {
        const bool last = i == WelcomeBackGift::WelcomeBackGiftService::CycleDaysCount - 1;
        const Vector2 padSize = last ? Vector2{150, 190} : Vector2{118, 170};
        // Pads sit 128 apart, and the larger last one moves 16 further right to keep the same gap.
        // With seven days, the sixth is centred at 235 and ends at 294, and the last is centred at
        // 379 and starts at 304, leaving the usual 10.
        pads.push_back(&BuildPad(kit, row, i, {-405.0f + 128.0f * static_cast<float>(i) + (last ? 16.0f : 0.0f), 0}, padSize));
    }
    tracker.SetSlots(std::move(pads));

    auto& hint = kit.Pill(panel, "TapToClaim", {420, 60});
    ScreenKit::Place(hint, Bottom, {0, 30}, {420, 60}, {0.5f, 0});
    auto& hintText = kit.Label(hint, "Text", "TAP TO CLAIM", 32, Palette::Gold);
    hintText.GetRectTransform()->Stretch();
    // The whole popup is the tap target.
    auto& tap = panel.AddComponent<Engine::Button>();
    tap.SetTransition(Engine::Selectable::Transition::None);
    // The hint goes to the popup as an object, so it can be hidden when there is nothing to claim.
    popup.SetParts(&tracker, &tap, &hint);
    return popup;
}

} // namespace

// This and the two functions below give other code a way to build a single popup, since the real
// builders are local to this source file.
Winter::WinterGiftTrailCalendarPopup& BuildCalendarPopup(ScreenKit& kit, Engine::GameObject& layer) {
    return CalendarPopup(kit, layer);
}
Winter::WinterGiftTrailMissedDaysPopup& BuildMissedDaysPopup(ScreenKit& kit, Engine::GameObject& layer) {
    return MissedDaysPopup(kit, layer);
}
Wbg::WelcomeBackGiftPopup& BuildWelcomeBackPopup(ScreenKit& kit, Engine::GameObject& layer) {
    return WelcomeBackPopup(kit, layer);
}

// Popups go on the popup layer, while the menu button goes into the offers area. The objects stay
// in the scene under those parents, and the result only refers to their components.
GiftsViews BuildGiftsScreens(ScreenKit& kit, Engine::GameObject& popupLayer, Engine::GameObject& offersArea) {
    auto& intro = BuildIntroPopup(kit, popupLayer);
    auto& calendar = BuildCalendarPopup(kit, popupLayer);
    auto& missedDays = BuildMissedDaysPopup(kit, popupLayer);
    auto& welcomeBack = BuildWelcomeBackPopup(kit, popupLayer);
    // Filled by position, so the order here has to match the fields of GiftsViews.
    return {intro, calendar, missedDays, BuildMenuButton(kit, offersArea), welcomeBack};
}

} // namespace Frostmere::Runtime::Features::Gifts
