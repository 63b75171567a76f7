/*
 * Builds the festival's screens in code: the main popup with its reward track, two intro popups,
 * the last-chance popup, the menu button and the main widget. Each builder creates the objects
 * under a parent, places them by anchor, offset and size, collects pointers to the pieces in a
 * Parts struct and hands that to a view component, which drives them from then on. Track cells and
 * reward list rows are passed as functions, so the views make them when they know how many they
 * need. Later children draw over earlier ones, so the order of creation is part of the layout. The
 * lookups at the end find a built popup by its id.
 */
#include "game/liveops/festival/ui/FestivalScreens.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/SpriteAtlas.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiParticleSystem.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "game/ui/MenuMainUI.h"
#include "game/ui/PopupManager.h"
#include "game/ui/ProgressBar.h"
#include "game/ui/ScreenKit.h"
#include "game/ui/TweenButton.h"

#include <string>

namespace Frostmere::Runtime::Features::LiveOps {

using Engine::Vector2;
using Frostmere::UI::ScreenKit;
namespace Palette = Frostmere::UI::Palette;
namespace Views = EventPass::UI;

namespace {

// Anchor points as fractions of the parent, x from its left edge and y from its bottom: Top is the
// middle of the upper edge, TopLeft the upper left corner.
constexpr Vector2 Top{0.5f, 1}, Center{0.5f, 0.5f}, Bottom{0.5f, 0}, TopRight{1, 1}, TopLeft{0, 1}, Left{0, 0.5f}, Right{1, 0.5f};

// A bar's fill from its left edge; the views move its right anchor.
void Fill(Engine::RectTransform& fill) {
    // Both x anchors start at 0, so the bar begins empty at full height. With zero offsets the
    // edges follow the anchors exactly: moving the right anchor to 0.25 on a 440 wide bar fills
    // 110.
    fill.SetAnchorMin({0, 0});
    fill.SetAnchorMax({0, 1});
    fill.SetOffsetMin({0, 0});
    fill.SetOffsetMax({0, 0});
}

// One row of reward icons with an amount under each, shared by the track's lanes and the
// last-chance popup. The number of icons is fixed here and is the most the row has places for. Two
// icons of 58 make a row 136 wide and 88 high.
Views::RewardRow& Row(ScreenKit& kit, Engine::GameObject& parent, const char* name, Vector2 at, int icons, float iconSize) {
    auto& root = kit.Rect(parent, name);
    ScreenKit::Place(root, Center, at, {iconSize * static_cast<float>(icons) + 20, iconSize + 30});
    std::vector<Engine::Image*> images;
    std::vector<Engine::Text*> amounts;
    for (int i = 0; i < icons; ++i) {
        // Centres the icons around 0 with a gap of 8. For two icons of 58 the step is 66, which
        // gives -33 and 33; for three of 80 it is 88, giving -88, 0 and 88. The division has to be
        // in floats, or an even count would sit off centre.
        const float x = (static_cast<float>(i) - static_cast<float>(icons - 1) / 2) * (iconSize + 8);
        auto& icon = kit.Icon(root, "Icon" + std::to_string(i), "gem", {iconSize, iconSize});
        ScreenKit::Place(icon.GetGameObject(), Center, {x, 12}, {iconSize, iconSize});
        auto& amount = kit.Label(root, "Amount" + std::to_string(i), "", 24, Palette::Gold);
        // The label sits just below its icon, at -31 for an icon of 58, and is 40 wider so that
        // longer amounts fit.
        ScreenKit::Place(amount.GetGameObject(), Center, {x, -iconSize / 2 - 2}, {iconSize + 40, 30});
        // The two lists are filled together, so one index means the icon and its own amount.
        images.push_back(&icon);
        amounts.push_back(&amount);
    }
    auto& row = root.AddComponent<Views::RewardRow>();
    row.SetParts(images, amounts, kit.Sprites());
    return row;
}

// One half of a tier's cell: a tinted pill with the outline, rewards, collect label and claimed
// mark on it, and the whole pill as the tap area. All the states are built visible; the cell's
// widget receives the pointers to switch them.
Views::LaneParts Lane(ScreenKit& kit, Engine::GameObject& cell, const char* name, float x, Engine::Color tint) {
    Views::LaneParts lane;
    auto& pill = kit.Pill(cell, name, {270, 126});
    ScreenKit::Place(pill, Center, {x, 0}, {270, 126});
    if (auto* image = pill.GetComponent<Engine::Image>()) image->SetColor(tint);
    auto& reached = kit.Icon(pill, "Reached", "panel_outline", {270, 126}, Palette::Gold);
    // The outline has to follow the pill's 270 by 126 shape, so its own proportions are given up.
    reached.SetPreserveAspect(false);
    reached.GetRectTransform()->Stretch({-4, -4, -4, -4});
    lane.reached = &reached.GetGameObject();
    lane.rewards = &Row(kit, pill, "Rewards", {0, 10}, 2, 58);
    // The chest and the reward row are the same object, so hiding one hides the other.
    lane.chest = &lane.rewards->GetGameObject();
    auto& collect = kit.Label(pill, "Collect", "COLLECT", 22, Palette::Green);
    ScreenKit::Place(collect.GetGameObject(), Bottom, {0, 2}, {240, 28}, {0.5f, 0});
    lane.collect = &collect.GetGameObject();
    auto& check = kit.Icon(pill, "Claimed", "check", {56, 56}, Palette::Green);
    ScreenKit::Place(check.GetGameObject(), TopRight, {-6, -6}, {56, 56}, {1, 1});
    lane.claimed = &check.GetGameObject();
    auto& tap = pill.AddComponent<Engine::Button>();
    // The button has no press or disabled look of its own, which leaves the pill's tint as set
    // above.
    tap.SetTransition(Engine::Selectable::Transition::None);
    lane.button = &tap;
    return lane;
}

// One tier of the track, with the free lane on the left, the premium lane on the right and the
// points threshold between them. The tier counts from 0 while the object's name counts from 1, so
// tier 0 is "Tier1". Lock, video badge and rider belong to the premium lane.
Views::EventPassMilestoneWidget& MakeCell(ScreenKit& kit, Engine::GameObject& holder, int tier) {
    auto& cell = kit.Rect(holder, "Tier" + std::to_string(tier + 1));
    cell.GetComponent<Engine::RectTransform>()->SetSizeDelta({700, 140});
    // The layout element tells the scrolling list how much room the cell wants; the size above is
    // the cell's own rectangle. The two have to agree.
    cell.AddComponent<Engine::LayoutElement>().SetPreferredSize(700, 140);
    Views::EventPassMilestoneWidget::Parts parts;
    // Lanes 270 wide at 205 from the middle cover 70 to 340 on each side. That leaves 18 to the
    // threshold circle, which reaches 52, and 10 to the cell's edge at 350.
    parts.free = Lane(kit, cell, "Free", -205, Palette::Chip);
    parts.premium = Lane(kit, cell, "Premium", 205, Engine::Color{0.45f, 0.22f, 0.55f, 0.85f});
    auto& circle = kit.Icon(cell, "Threshold", "circle", {104, 104}, Palette::Orange);
    ScreenKit::Place(circle.GetGameObject(), Center, {0, 0}, {104, 104});
    auto& threshold = kit.Label(circle.GetGameObject(), "Value", "", 28);
    threshold.GetRectTransform()->Stretch({4, 4, 4, 4});
    parts.threshold = &threshold;
    // Looks the lane up by the name given to Lane above. If that name is changed in one place
    // only, the lock, badge and rider land on the whole cell instead of the premium lane.
    auto& premium = cell.FindChild("Premium") ? *cell.FindChild("Premium") : cell;
    // Created after the lane's own content, so it covers the rewards and the claimed mark. The
    // badge and the rider come later still and stay clear of the veil.
    auto& lock = kit.Pill(premium, "Lock", {270, 126});
    lock.GetComponent<Engine::RectTransform>()->Stretch({0, 0, 0, 0});
    // The locked rewards stay visible under a veil.
    if (auto* veil = lock.GetComponent<Engine::Image>()) veil->SetColor({0.10f, 0.08f, 0.16f, 0.55f});
    auto& lockText = kit.Label(lock, "Text", "PREMIUM", 26, Palette::PaperShade);
    ScreenKit::Place(lockText.GetGameObject(), Bottom, {0, 6}, {250, 30}, {0.5f, 0});
    parts.lock = &lock;
    auto& badge = kit.Pill(premium, "Video", {118, 44});
    ScreenKit::Place(badge, TopLeft, {6, -6}, {118, 44}, {0, 1});
    auto& play = kit.Icon(badge, "Icon", "arrow_right", {30, 30}, Palette::Gold);
    ScreenKit::Place(play.GetGameObject(), Left, {20, 0}, {30, 30});
    auto& rvText = kit.Label(badge, "Count", "0/0", 24, Palette::Paper);
    ScreenKit::Place(rvText.GetGameObject(), Right, {-40, 0}, {70, 36});
    // A thin track along the badge's lower edge with a fill inside it. Both give up their
    // proportions, as the pill picture would otherwise not stretch to 100 by 6.
    auto& rvBar = kit.Icon(badge, "Bar", "pill", {100, 6}, Palette::PaperShade);
    rvBar.SetPreserveAspect(false);
    ScreenKit::Place(rvBar.GetGameObject(), Bottom, {0, 2}, {100, 6}, {0.5f, 0});
    auto& rvFill = kit.Icon(rvBar.GetGameObject(), "Fill", "pill", {100, 6}, Palette::Gold);
    rvFill.SetPreserveAspect(false);
    Fill(*rvFill.GetRectTransform());
    parts.rvBadge = &badge;
    parts.rvText = &rvText;
    parts.rvFill = rvFill.GetRectTransform();
    parts.rvIcon = &play;
    // A premium rider shows as a dark silhouette until this tier has given it.
    auto& skin = kit.Rect(premium, "Skin");
    ScreenKit::Place(skin, Center, {70, 10}, {110, 110});
    auto& skinIcon = kit.Icon(skin, "Icon", "rider", {96, 96}, Engine::Color{0.08f, 0.06f, 0.14f, 1});
    // The rider stands to the right of the lane's middle, over part of the reward row, which is
    // why it is an object of its own that can be switched apart from the rewards.
    ScreenKit::Place(skinIcon.GetGameObject(), Center, {0, 4}, {96, 96});
    auto& skinLabel = kit.Label(skin, "Label", "NEW RIDER", 20, Palette::Gold);
    ScreenKit::Place(skinLabel.GetGameObject(), Bottom, {0, -16}, {130, 26}, {0.5f, 0});
    // Hidden from the start, so a tier without a rider needs nothing done to it.
    skin.SetActive(false);
    parts.skinRoot = &skin;
    parts.skinIcon = &skinIcon;
    parts.skinLabel = &skinLabel.GetGameObject();
    // The two anchors are the lanes' own pills, so whatever is placed by them follows the lane.
    parts.freeAnchor = cell.FindChild("Free");
    parts.premiumAnchor = &premium;
    auto& widget = cell.AddComponent<Views::EventPassMilestoneWidget>();
    // Handed over last, when every pointer in the parts has been filled.
    widget.SetParts(parts);
    return widget;
}

// The main popup, laid out from the top down: title, time left, points with a bar, description,
// lane titles, the scrolling track and the buttons at the bottom. It is built hidden and empty of
// tiers.
Views::FarmFestPopup& BuildFestivalPopup(ScreenKit& kit, Engine::GameObject& layer) {
    const Vector2 size{760, 1320};
    auto& panel = kit.Panel(layer, Views::FarmFestPopup::Id, size, "FARM FESTIVAL", Palette::Green);
    ScreenKit::Place(panel, Center, {0, -20}, size);
    // Switched off before the popup component is added, so nothing is seen while the rest is being
    // built.
    panel.SetActive(false);
    auto& popup = panel.AddComponent<Views::FarmFestPopup>();
    // The same id names the panel and the popup. FestivalPopupsByName compares this one with the
    // name in the config.
    popup.SetPopupId(Views::FarmFestPopup::Id);
    popup.SetHiddenScale({0.7f, 0.7f});
    Views::FarmFestPopup::Parts parts;

    auto& time = kit.Label(panel, "TimeLeft", "", 28, Palette::Ink, true, false);
    // From here each block hangs from the panel's top edge: the time ends at 136, the header runs
    // from 144 to 224, the description from 234 to 270, the lane titles from 274 to 310, and the
    // track starts at 316. Making one taller means moving those below it.
    ScreenKit::Place(time.GetGameObject(), Top, {0, -100}, {700, 36}, {0.5f, 1});
    parts.timeLeft = &time;
    auto& header = kit.Pill(panel, "Points", {700, 80});
    ScreenKit::Place(header, Top, {0, -144}, {700, 80}, {0.5f, 1});
    auto& star = kit.Icon(header, "Icon", "snowflake", {56, 56}, Palette::Gold);
    ScreenKit::Place(star.GetGameObject(), Left, {40, 0}, {56, 56});
    auto& points = kit.Label(header, "Value", "0", 34, Palette::Gold);
    ScreenKit::Place(points.GetGameObject(), Left, {120, 0}, {110, 44});
    parts.progressTexts.push_back(&points);
    auto& back = kit.Icon(header, "Bar", "pill", {440, 26}, Palette::PaperShade);
    back.SetPreserveAspect(false);
    ScreenKit::Place(back.GetGameObject(), Right, {-250, 0}, {440, 26}, {0.5f, 0.5f});
    auto& fill = kit.Icon(back.GetGameObject(), "Fill", "pill", {440, 26}, Palette::Gold);
    fill.SetPreserveAspect(false);
    Fill(*fill.GetRectTransform());
    parts.progressFill = fill.GetRectTransform();
    auto& description = kit.Label(panel, "Description", "", 26, Palette::Ink, true, false);
    ScreenKit::Place(description.GetGameObject(), Top, {0, -234}, {700, 36}, {0.5f, 1});
    parts.description = &description;

    auto& lanes = kit.Rect(panel, "Lanes");
    ScreenKit::Place(lanes, Top, {0, -274}, {700, 36}, {0.5f, 1});
    auto& freeTitle = kit.Label(lanes, "Free", "FREE", 26, Palette::Blue, true, false);
    // The titles use the same 205 offset and 270 width as the lanes in Lane and MakeCell, so they
    // stand above their columns; change them together.
    ScreenKit::Place(freeTitle.GetGameObject(), Center, {-205, 0}, {270, 36});
    auto& premiumTitle = kit.Label(lanes, "Premium", "PREMIUM", 26, Palette::OrangeShade, true, false);
    ScreenKit::Place(premiumTitle.GetGameObject(), Center, {205, 0}, {270, 36});

    auto& scroll = kit.Builder().CreateScrollView(panel, "Track", 10);
    ScreenKit::Place(scroll.GetGameObject(), Top, {0, -316}, {720, 800}, {0.5f, 1});
    auto* content = scroll.Content();
    // Without a content object the cells would go straight on the scroll view. The content pointer
    // is passed on as it is, so it can be null for the popup.
    parts.holder = content ? &content->GetGameObject() : &scroll.GetGameObject();
    parts.content = content;
    parts.scroll = &scroll;
    // The step from one tier to the next: the cell's height of 140 plus the 10 given to the scroll
    // view. It must change with either of them, or positions computed from it drift further off
    // with each tier.
    parts.rowHeight = 150;
    ScreenKit* kitPtr = &kit;
    // The popup keeps this function and calls it after this builder has returned, so it holds a
    // pointer to the kit, which has to live as long as the popup may make cells.
    parts.makeCell = [kitPtr](Engine::GameObject& holder, int tier) -> Views::EventPassMilestoneWidget& {
        return MakeCell(*kitPtr, holder, tier);
    };

    auto& banner = kit.Pill(panel, "Ended", {700, 60});
    // Above the two buttons, which take up 30 to 130 from the bottom; the banner starts at 150. It
    // begins hidden.
    ScreenKit::Place(banner, Bottom, {0, 150}, {700, 60}, {0.5f, 0});
    auto& bannerText = kit.Label(banner, "Text", "THE FESTIVAL IS OVER", 30, Palette::Gold);
    bannerText.GetRectTransform()->Stretch({8, 8, 4, 4});
    banner.SetActive(false);
    parts.endedBanner = &banner;

    auto& collect = kit.Button(panel, "CollectAll", "COLLECT ALL", Palette::Blue, Palette::BlueShade, {340, 100}, 36);
    // Two buttons of 340 centred at -180 and 180 leave a gap of 20 and together span 700, the
    // width of the blocks above.
    ScreenKit::Place(collect.GetGameObject(), Bottom, {-180, 30}, {340, 100}, {0.5f, 0});
    parts.collectAll = &collect;
    // The label is searched for with inactive objects included, so it is found even though the
    // panel is switched off.
    parts.collectAllLabel = collect.GetGameObject().GetComponentInChildren<Engine::Text>(true);
    // The face is passed as well as the button, so the popup can recolour it without searching
    // again.
    parts.collectAllFace = collect.GetGameObject().GetComponent<Engine::Image>();
    auto& buy = kit.Button(panel, "BuyPremium", "PREMIUM", Palette::Orange, Palette::OrangeShade, {340, 100}, 36);
    ScreenKit::Place(buy.GetGameObject(), Bottom, {180, 30}, {340, 100}, {0.5f, 0});
    parts.buyPremium = &buy;
    parts.buyPremiumLabel = buy.GetGameObject().GetComponentInChildren<Engine::Text>(true);
    auto& info = kit.RoundButton(panel, "Info", "", Palette::Blue, Palette::BlueShade, 76, "?");
    // Hangs 14 out over the panel's upper left corner, to keep it off the title.
    ScreenKit::Place(info.GetGameObject(), TopLeft, {-14, 14}, {76, 76}, {0, 1});
    parts.info = &info;
    auto& close = kit.CloseButton(panel);
    parts.close = &close;
    // The whole track completed: confetti from both top corners.
    for (const auto& [name, at, direction] :
         {std::tuple{"ConfettiLeft", Vector2{-300, -120}, -60.0f}, std::tuple{"ConfettiRight", Vector2{300, -120}, -120.0f}}) {
        // The two emitters mirror each other: they stand 300 either side of the middle, and their
        // directions of -60 and -120 lie 30 to each side of -90.
        auto& o = kit.Rect(panel, name);
        ScreenKit::Place(o, Top, at, {10, 10}, {0.5f, 1});
        auto& p = o.AddComponent<Engine::UiParticleSystem>();
        // The kit may have no atlas; the particles are then left without a picture and still get
        // their settings.
        if (kit.Sprites()) p.SetSprite(kit.Sprites()->Find("star"));
        p.settings.burstCount = 40;
        p.settings.speed = {350, 700};
        p.settings.direction = direction;
        p.settings.spread = 70;
        p.settings.lifetime = {1.2f, 1.8f};
        p.settings.colors = {Palette::Gold, Palette::Green, Palette::Orange, {1, 1, 1, 1}};
        parts.completedParticles.push_back(&p);
    }
    // The parts hold lists and a function, so they are moved; the local is not used again.
    popup.SetParts(std::move(parts));
    return popup;
}

// Builds either intro popup, both of the same class and told apart by the id. With a skin it also
// gets the skin's picture and name; without one those parts are left unset, so the popup has to
// cope with both forms.
Views::FarmFestIntroPopup& BuildIntro(ScreenKit& kit, Engine::GameObject& layer, const char* id, bool withSkin) {
    const Vector2 size{660, 760};
    auto& panel = kit.Panel(layer, id, size, "FARM FESTIVAL", Palette::Green);
    ScreenKit::Place(panel, Center, {0, 0}, size);
    panel.SetActive(false);
    auto& popup = panel.AddComponent<Views::FarmFestIntroPopup>();
    popup.SetPopupId(id);
    popup.SetHiddenScale({0.7f, 0.7f});
    Views::FarmFestIntroPopup::Parts parts;
    auto& title = kit.Label(panel, "Pitch", withSkin ? "Win a new rider on the farm hill!" : "Ride the farm hill for chests!", 32,
                            Palette::Ink, true, false);
    ScreenKit::Place(title.GetGameObject(), Top, {0, -110}, {620, 44}, {0.5f, 1});
    auto& icon = kit.Icon(panel, "Art", withSkin ? "rider" : "chest", {200, 200});
    ScreenKit::Place(icon.GetGameObject(), Top, {0, -170}, {200, 200}, {0.5f, 1});
    if (withSkin) {
        // Over the icon: the prize skin's own picture, drawn by its stage's camera.
        auto& pictureObject = kit.Rect(panel, "SkinPicture");
        // The picture covers the icon with 10 to spare on each side: it runs from 160 to 380 below
        // the top, the icon from 170 to 370.
        ScreenKit::Place(pictureObject, Top, {0, -160}, {220, 220}, {0.5f, 1});
        auto& picture = pictureObject.AddComponent<Engine::RawImage>();
        picture.SetFlipVertical(true);
        // The picture is there to be looked at and must not catch taps.
        picture.SetRaycastTarget(false);
        // Hidden until there is a picture to show. The plain icon is handed over too, so the popup
        // can swap the one for the other.
        pictureObject.SetActive(false);
        parts.skinPicture = &picture;
        parts.art = &icon.GetGameObject();
        auto& skin = kit.Label(panel, "Skin", "", 30, Palette::OrangeShade, true, false);
        ScreenKit::Place(skin.GetGameObject(), Top, {0, -376}, {600, 40}, {0.5f, 1});
        parts.skinName = &skin;
    }
    auto& reopen = kit.Label(panel, "Reopen", "", 28, Palette::Ink, true, false);
    ScreenKit::Place(reopen.GetGameObject(), Center, {0, -84}, {600, 80});
    parts.reopenRuns = &reopen;
    auto& counter = kit.Pill(panel, "Counter", {360, 50});
    ScreenKit::Place(counter, Center, {0, -160}, {360, 50});
    // The fill is created before the counter's text, so the number stays readable on top of it. It
    // starts at zero width through Fill.
    auto& counterFill = kit.Icon(counter, "Fill", "pill", {360, 50}, Palette::Green);
    counterFill.SetPreserveAspect(false);
    Fill(*counterFill.GetRectTransform());
    parts.runsFill = counterFill.GetRectTransform();
    auto& counterText = kit.Label(counter, "Value", "", 28);
    counterText.GetRectTransform()->Stretch({4, 4, 4, 4});
    parts.runsCounter = &counterText;
    auto& play = kit.Button(panel, "Play", "PLAY", Palette::Green, Palette::GreenShade, {360, 100}, 40);
    ScreenKit::Place(play.GetGameObject(), Bottom, {0, 34}, {360, 100}, {0.5f, 0});
    parts.play = &play;
    auto& close = kit.CloseButton(panel);
    parts.close = &close;
    popup.SetParts(parts);
    return popup;
}

// The last-chance popup holds two complete panels in the same place, one for a single reward group
// and one for several. Both start hidden, and each has its own description and buttons, so showing
// one needs nothing from the other.
Views::FarmFestLeavingPopup& BuildLeaving(ScreenKit& kit, Engine::GameObject& layer) {
    // The list scrolls, so the popup keeps within the design height.
    const Vector2 size{660, 700};
    auto& panel = kit.Panel(layer, Views::FarmFestLeavingPopup::Id, size, "LAST CHANCE", Palette::Orange);
    ScreenKit::Place(panel, Center, {0, 0}, size);
    panel.SetActive(false);
    auto& popup = panel.AddComponent<Views::FarmFestLeavingPopup>();
    popup.SetPopupId(Views::FarmFestLeavingPopup::Id);
    popup.SetHiddenScale({0.7f, 0.7f});
    Views::FarmFestLeavingPopup::Parts parts;
    // The buttons and the text of a panel: each panel has its own.
    auto panelParts = [&kit](Engine::GameObject& container, Views::FarmFestLeavingPopup::Panel& out) {
        out.container = &container;
        auto& description = kit.Label(container, "Description", "", 28, Palette::Ink, true, false);
        ScreenKit::Place(description.GetGameObject(), Top, {0, -100}, {620, 70}, {0.5f, 1});
        out.description = &description;
        auto& buy = kit.Button(container, "BuyPremium", "GET PREMIUM", Palette::Orange, Palette::OrangeShade, {400, 100}, 36);
        ScreenKit::Place(buy.GetGameObject(), Bottom, {0, 120}, {400, 100}, {0.5f, 0});
        out.buyPremium = &buy;
        out.buyPremiumLabel = buy.GetGameObject().GetComponentInChildren<Engine::Text>(true);
        auto& no = kit.Button(container, "NoThanks", "NO, THANKS", Palette::PaperShade, Palette::Ink, {300, 80}, 30);
        ScreenKit::Place(no.GetGameObject(), Bottom, {0, 24}, {300, 80}, {0.5f, 0});
        out.noThanks = &no;
    };
    // One group: its row large in the middle.
    auto& single = kit.Stretch(panel, "Single");
    panelParts(single, parts.single);
    // Three icons of 80 give a row 260 wide, raised by 40 to leave room for the buttons.
    auto& one = Row(kit, single, "Group", {0, 40}, 3, 80);
    auto& onePill = kit.Pill(one.GetGameObject(), "Pill", {300, 130});
    onePill.GetComponent<Engine::RectTransform>()->Stretch({-20, -20, -10, -10});
    // The pill is made after the icons, so it is moved to the front of the child list; otherwise
    // it would be drawn over them.
    onePill.SetAsFirstSibling();
    parts.singleRow = &one;
    single.SetActive(false);
    // Several groups: every one of them in a scrolling list, a "+" between them.
    auto& multi = kit.Stretch(panel, "Multi");
    panelParts(multi, parts.multi);
    auto& list = kit.Builder().CreateScrollView(multi, "Rewards", 14);
    // The list fills the space between the description and the buttons. It runs from 176 to 466
    // below the top, and on a panel 700 high the upper button begins at 480.
    ScreenKit::Place(list.GetGameObject(), Top, {0, -176}, {600, 290}, {0.5f, 1});
    // Clamped stops the list at its ends with no elastic overshoot, so rows do not slide past the
    // edges.
    list.SetMovementType(Engine::ScrollRect::MovementType::Clamped);
    auto* content = list.Content();
    // Both the content and its layout group may be absent; the list then keeps its default
    // arrangement.
    if (auto* stack = content ? content->GetGameObject().GetComponent<Engine::VerticalLayoutGroup>() : nullptr) {
        stack->SetChildAlignment(Engine::TextAnchor::UpperCenter);
        // The layout only positions the rows. Their size of 420 by 100 is set in makeRow, and
        // letting the layout control or expand it would override that.
        stack->SetChildControlSize(false, false);
        stack->SetChildForceExpand(false, false);
    }
    parts.rowsHolder = content ? &content->GetGameObject() : &list.GetGameObject();
    ScreenKit* kitPtr = &kit;
    // Called by the popup for each group, after this builder has returned, which is why it keeps a
    // pointer to the kit and not a reference to a local.
    parts.makeRow = [kitPtr](Engine::GameObject& holder) -> Views::RewardRow& {
        auto& row = Row(*kitPtr, holder, "Group", {0, 0}, 2, 52);
        // Row has sized itself to its icons, 124 by 82 for two of 52. This widens it to the full
        // slot, while the icons stay centred in it.
        ScreenKit::Place(row.GetGameObject(), Top, {0, 0}, {420, 100}, {0.5f, 1});
        auto& slot = kitPtr->Pill(row.GetGameObject(), "Pill", {420, 100});
        slot.GetComponent<Engine::RectTransform>()->Stretch({0, 0, 0, 0});
        // As in the single panel, the background has to come before the icons in the child list.
        slot.SetAsFirstSibling();
        auto& plus = kitPtr->Label(row.GetGameObject(), "Plus", "+", 44, Palette::OrangeShade, true, false);
        ScreenKit::Place(plus.GetGameObject(), Left, {16, 0}, {44, 60}, {0, 0.5f});
        // Each row carries its own plus, because nothing here tells whether it will be the first
        // in the list. The row gets the pointer and so can switch it.
        row.SetPlusSign(&plus.GetGameObject());
        return row;
    };
    multi.SetActive(false);
    popup.SetParts(parts);
    return popup;
}

// The festival's button in the menu, with two faces of the same size on one root: the way into the
// event and the way back home. The second starts hidden. The event face carries every state it can
// be in, and the view component chooses among them.
FarmFestV2::UI::FarmFestV2MenuButton& BuildMenuButton(ScreenKit& kit, Frostmere::UI::MenuMainUI& menu) {
    // The offers area is dereferenced, so the menu has to be built before this runs.
    auto& root = kit.Rect(*menu.OffersArea(), "FarmFestButton");
    root.GetComponent<Engine::RectTransform>()->SetSizeDelta({150, 190});
    FarmFestV2::UI::FarmFestV2MenuButton::Parts parts;
    auto& eventRoot = kit.Rect(root, "Event");
    ScreenKit::Place(eventRoot, Top, {0, 0}, {150, 190}, {0.5f, 1});
    auto& button = kit.RoundButton(eventRoot, "Button", "star", Palette::Green, Palette::GreenShade, 130);
    ScreenKit::Place(button.GetGameObject(), Top, {0, 0}, {130, 130}, {0.5f, 1});
    parts.eventButtonRoot = &eventRoot;
    parts.eventButton = &button;
    // Takes the images of the round button alone, inactive ones included. The lock, strips and dot
    // hang from the event root beside it, so they keep their colours when the button is tinted.
    button.GetGameObject().GetComponentsInChildren<Engine::Image>(parts.tintTargets, true);
    auto& caption = kit.Label(eventRoot, "Caption", "FARM FEST", 22);
    ScreenKit::Place(caption.GetGameObject(), Top, {0, -92}, {150, 30}, {0.5f, 1});
    auto& lock = kit.Icon(eventRoot, "Lock", "badge", {50, 50}, Palette::Ink);
    ScreenKit::Place(lock.GetGameObject(), TopRight, {0, 0}, {50, 50}, {1, 1});
    parts.lockBadge = &lock.GetGameObject();
    auto& level = kit.Pill(eventRoot, "Level", {150, 44});
    // The level, counter and time strips all take this same place at the bottom, 150 by 44. Shown
    // together they would cover each other, so the view has to pick one.
    ScreenKit::Place(level, Bottom, {0, 0}, {150, 44}, {0.5f, 0});
    auto& levelText = kit.Label(level, "Value", "", 24, Palette::Gold);
    levelText.GetRectTransform()->Stretch({4, 4, 2, 2});
    parts.levelStrip = &level;
    parts.levelStripText = &levelText;
    auto& counter = kit.Pill(eventRoot, "Counter", {150, 44});
    ScreenKit::Place(counter, Bottom, {0, 0}, {150, 44}, {0.5f, 0});
    auto& counterFill = kit.Icon(counter, "Fill", "pill", {150, 44}, Palette::Green);
    counterFill.SetPreserveAspect(false);
    Fill(*counterFill.GetRectTransform());
    auto& counterText = kit.Label(counter, "Value", "", 24);
    counterText.GetRectTransform()->Stretch({4, 4, 2, 2});
    parts.counterPill = &counter;
    parts.counterFill = counterFill.GetRectTransform();
    parts.counterText = &counterText;
    auto& timeStrip = kit.Pill(eventRoot, "Time", {150, 44});
    ScreenKit::Place(timeStrip, Bottom, {0, 0}, {150, 44}, {0.5f, 0});
    auto& timeText = kit.Label(timeStrip, "Value", "", 24, Palette::Gold);
    timeText.GetRectTransform()->Stretch({4, 4, 2, 2});
    parts.timeStrip = &timeStrip;
    parts.timeText = &timeText;
    auto& skip = kit.Button(eventRoot, "Skip", "SKIP", Palette::Orange, Palette::OrangeShade, {150, 50}, 22);
    // Sits below the button's own 190 height, from 4 to 54 under it.
    ScreenKit::Place(skip.GetGameObject(), Bottom, {0, -54}, {150, 50}, {0.5f, 0});
    parts.skipButton = &skip;
    // How far the skip button reaches below the root: its height of 50 plus the gap of 4. Keep it
    // equal to the offset above.
    parts.skipHeight = 54;
    parts.skipText = skip.GetGameObject().GetComponentInChildren<Engine::Text>(true);
    auto& circle = kit.Icon(eventRoot, "Milestone", "circle", {48, 48}, Palette::Orange);
    ScreenKit::Place(circle.GetGameObject(), TopLeft, {0, 0}, {48, 48}, {0, 1});
    auto& milestone = kit.Label(circle.GetGameObject(), "Value", "", 22);
    milestone.GetRectTransform()->Stretch({2, 2, 2, 2});
    parts.milestoneCircle = &circle.GetGameObject();
    parts.milestoneText = &milestone;
    auto& sliderBack = kit.Icon(eventRoot, "Progress", "pill", {120, 10}, Palette::Chip);
    sliderBack.SetPreserveAspect(false);
    // Fits between the round button, which ends at 130, and the strips, which start at 146: the
    // bar runs from 134 back up to 124, across the button's lower edge.
    ScreenKit::Place(sliderBack.GetGameObject(), Top, {0, -124}, {120, 10}, {0.5f, 1});
    auto& sliderFill = kit.Icon(sliderBack.GetGameObject(), "Fill", "pill", {120, 10}, Palette::Gold);
    sliderFill.SetPreserveAspect(false);
    Fill(*sliderFill.GetRectTransform());
    parts.progressSlider = &sliderBack.GetGameObject();
    parts.progressFill = sliderFill.GetRectTransform();
    auto& dot = kit.Icon(eventRoot, "Dot", "circle", {26, 26}, Palette::Red);
    ScreenKit::Place(dot.GetGameObject(), TopRight, {-6, -40}, {26, 26}, {1, 1});
    parts.notification = &dot.GetGameObject();
    // Over the button's own lower half: the right panel clips what sticks out, and beside it
    // lie the title and the upgrade cards.
    auto& bubble = kit.Pill(root, "Bubble", {150, 84});
    // Covers 106 to 190, down to the root's lower edge, and so hides the strips while it is shown.
    // It hangs from the root, not from the event face.
    ScreenKit::Place(bubble, Top, {0, -106}, {150, 84}, {0.5f, 1});
    auto& bubbleText = kit.Label(bubble, "Text", "", 20);
    // Longer texts shrink from 20 down to 14 at the least, since the bubble's size is fixed.
    bubbleText.SetBestFit(true, 14, 20);
    bubbleText.GetRectTransform()->Stretch({6, 6, 4, 4});
    parts.bubble = &bubble;
    parts.bubbleText = &bubbleText;
    auto& homeRoot = kit.Rect(root, "Home");
    ScreenKit::Place(homeRoot, Top, {0, 0}, {150, 190}, {0.5f, 1});
    auto& home = kit.RoundButton(homeRoot, "Button", "arrow_left", Palette::Blue, Palette::BlueShade, 130);
    ScreenKit::Place(home.GetGameObject(), Top, {0, 0}, {130, 130}, {0.5f, 1});
    auto& homeCaption = kit.Label(homeRoot, "Caption", "BACK HOME", 22);
    ScreenKit::Place(homeCaption.GetGameObject(), Top, {0, -136}, {150, 30}, {0.5f, 1});
    parts.homeButtonRoot = &homeRoot;
    parts.homeButton = &home;
    homeRoot.SetActive(false);
    auto& button2 = root.AddComponent<FarmFestV2::UI::FarmFestV2MenuButton>();
    // Set before the button is given to the menu below, so the right panel never holds one without
    // its parts.
    button2.SetParts(std::move(parts));
    root.SetActive(false); // shown through the right panel's arrangement
    menu.AddRightPanelButton(root);
    return button2;
}

} // namespace

// Builds everything once and returns references to it. The objects belong to the scene, so the
// result is good only while the scene's objects exist. The four popups share one layer.
FestivalViews BuildFestivalScreens(ScreenKit& kit, Engine::GameObject& popupLayer, Frostmere::UI::MenuMainUI& menu) {
    auto& main = BuildFestivalPopup(kit, popupLayer);
    // The ids are the names by which Intro finds these two, so they have to differ from each
    // other.
    auto& introRewards = BuildIntro(kit, popupLayer, "FarmFestIntroRewards", false);
    auto& introWithSkin = BuildIntro(kit, popupLayer, "FarmFestIntroWithSkin", true);
    auto& leaving = BuildLeaving(kit, popupLayer);
    auto& button = BuildMenuButton(kit, menu);
    auto& widget = Views::FarmFestMainWidget::Build(kit, menu.GetGameObject());
    // The values are matched to the fields of FestivalViews by position. The two intros have the
    // same type, so swapping them would still compile.
    return {main, introRewards, introWithSkin, leaving, button, widget};
}

// An exact comparison with the popup's own id; another name gives null, which CheckContent turns
// into its message.
Views::FarmFestPopup* FestivalPopupsByName::Festival(const std::string& id) const {
    return _views.main.GetPopupId() == id ? &_views.main : nullptr;
}

Views::FarmFestIntroPopup* FestivalPopupsByName::Intro(const std::string& id) const {
    // Two candidates are compared in turn, and at most one can match as their ids differ.
    for (auto* intro : {&_views.introRewards, &_views.introWithSkin})
        if (intro->GetPopupId() == id) return intro;
    return nullptr;
}

Views::FarmFestLeavingPopup* FestivalPopupsByName::Leaving(const std::string& id) const {
    return _views.leaving.GetPopupId() == id ? &_views.leaving : nullptr;
}

EventPass::EventPassViews PassViewsOf(const FestivalViews& views) {
    // The main popup appears twice: on its own, and first in the list of all four popups.
    return {views.main, {&views.main, &views.introRewards, &views.introWithSkin, &views.leaving}};
}

} // namespace Frostmere::Runtime::Features::LiveOps
