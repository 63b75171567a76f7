/*
 * Builds the task screens in code and later connects them to the game's services.
 * BuildTasksScreens makes the popups, the menu button and the toasts from small nested builders,
 * which follow one pattern: create the objects, collect pointers in a Parts struct, add the
 * component and hand it the parts. The result is a TasksViews, which TasksScreensRoot::Inject
 * takes from the container to construct each piece with its managers, so building has to come
 * first. Row and tier factories keep a reference to the ScreenKit and run long after the builders
 * return, so the kit must outlive the screens.
 */
#include "game/tasks/ui/TasksUi.h"

#include "game/ui/WidgetKitExtras.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/di/Container.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiBuilder.h"
#include "engine/ui/Text.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "game/economy/rewards/RewardGranterController.h"
#include "game/economy/rewards/ui/RewardFlights.h"
#include "game/levels/ITimeLimitedEventLevelsManager.h"
#include "game/run/collectables/CollectableSounds.h"
#include "game/economy/rewards/ui/RewardPreviewTooltip.h"
#include "game/economy/rewards/ui/RewardProcessingScreen.h"
#include "game/shell/counters/AttemptTracker.h"
#include "game/shell/counters/ILevelsProgressionTracker.h"
#include "game/shell/currencies/Currency.h"
#include "game/shell/currencies/TicketsFeatureConfig.h"
#include "game/tasks/TasksManager.h"
#include "game/tasks/ui/TaskRows.h"
#include "game/tasks/ui/TasksMenu.h"
#include "game/tasks/ui/TasksManagerUI.h"
#include "game/tasks/ui/TasksScreens.h"
#include "game/ui/AttentionNotification.h"
#include "game/ui/MenuMainUI.h"
#include "game/ui/PopupManager.h"
#include "game/ui/ProgressBar.h"
#include "game/ui/ScreenKit.h"
#include "game/ui/TweenButton.h"
#include "game/ui/WidgetAnimations.h"

#include <cmath>

namespace Frostmere::Runtime::Features::Quests::UI {

using Engine::Vector2;
using Frostmere::UI::ScreenKit;
namespace Palette = Frostmere::UI::Palette;

namespace {

// Anchors are fractions of the parent's rectangle with y pointing up: {0.5, 1} is the middle of
// the top edge. Offsets from a top anchor are therefore negative to go down.
constexpr Vector2 Top{0.5f, 1}, Center{0.5f, 0.5f}, Bottom{0.5f, 0}, TopRight{1, 1}, Left{0, 0.5f}, Right{1, 0.5f};
// The width is shared by the rows, the lists, the day tabs and the round panel so that their edges
// line up. In a popup 800 wide it leaves 40 on either side.
constexpr float RowWidth = 720, RowHeight = 70;

// A scrolling list: its content lays out the rows' placeholders, and the rows themselves live
// in a plain rectangle over it, gliding to their placeholders.
struct RowListParts {
    Engine::GameObject* holder = nullptr;
    LayoutTweenGroup* tweenGroup = nullptr;
    Engine::RectTransform* content = nullptr;
    Engine::ScrollRect* scroll = nullptr;
};

// The content carries two things: the column that lays out the placeholders, and one stretched
// rectangle over it in which the real rows live. The second is returned as the holder. Keeping
// them apart lets a row glide while the layout has already settled.
RowListParts RowList(ScreenKit& kit, Engine::GameObject& parent, Vector2 at, float height) {
    auto& view = kit.Builder().CreateScrollView(parent, "Rows", 8);
    // The pivot sits on the top edge, so the position names the top of the list and a change of
    // height moves its lower edge alone.
    ScreenKit::Place(view.GetGameObject(), Top, at, {RowWidth, height}, {0.5f, 1});
    auto& content = view.Content()->GetGameObject();
    // Relies on the scroll view's content already having a vertical layout group, as the result is
    // used without a test.
    auto* column = content.GetComponent<Engine::VerticalLayoutGroup>();
    column->SetChildAlignment(Engine::TextAnchor::UpperCenter);
    // The column sets its children's sizes itself, while the next line stops it from spreading
    // spare room among them. Two rows in a tall list therefore keep their own height instead of
    // filling it.
    column->SetChildControlSize(true, true);
    column->SetChildForceExpand(false, false);
    auto& rows = kit.Rect(content, "RowViews");
    rows.GetComponent<Engine::RectTransform>()->Stretch();
    // Without this the column would treat the holder as one more item and give it a slot among the
    // placeholders, instead of leaving it stretched over them.
    rows.AddComponent<Engine::LayoutElement>().SetIgnoreLayout(true);
    auto& group = content.AddComponent<LayoutTweenGroup>();
    // The group takes its targets from the column, not from the holder, because the column is
    // where the places to glide to are computed.
    group.SetTweenTargetsContainer(column);
    return {&rows, &group, view.Content(), &view};
}

// Accepts null, so optional parts can be switched without a test at each call.
void SetActiveIfAny(Engine::GameObject* object, bool active) {
    if (object) object->SetActive(active);
}

// A stretched fill inside a stretched back: the component is given the fill's rectangle and shows
// progress by its width. Callers that want numbers on the bar attach a label afterwards.
Frostmere::UI::WidthProgressBar& Bar(ScreenKit& kit, Engine::GameObject& parent, const char* name, Vector2 anchor, Vector2 at,
                                     Vector2 size, Engine::Color fill) {
    auto& back = kit.Icon(parent, name, "pill", size, Palette::PaperShade);
    // The same small sprite serves bars as different as 520 by 26 and 340 by 16. Keeping its
    // aspect would shrink the picture inside the rectangle instead of filling it.
    back.SetPreserveAspect(false);
    ScreenKit::Place(back.GetGameObject(), anchor, at, size);
    auto& f = kit.Icon(back.GetGameObject(), "Fill", "pill", size, fill);
    f.SetPreserveAspect(false);
    f.GetRectTransform()->Stretch();
    auto& bar = back.GetGameObject().AddComponent<Frostmere::UI::WidthProgressBar>();
    bar.SetFill(f.GetRectTransform());
    return bar;
}

Engine::GameObject& Badge(ScreenKit& kit, Engine::GameObject& parent, Vector2 at) {
    auto& dot = kit.Icon(parent, "Badge", "circle", {30, 30}, Palette::Red);
    // The pivot is the centre, so the position is where the dot's middle goes. At {-8, -8} the
    // middle lies 8 inside the corner, and a dot with radius 15 sticks out by 7 on both sides.
    ScreenKit::Place(dot.GetGameObject(), TopRight, at, {30, 30}, {0.5f, 0.5f});
    // The dot overlaps the button it marks, and as a raycast target it would swallow taps on that
    // corner. It starts hidden, so whoever owns it has to switch it on.
    dot.SetRaycastTarget(false);
    dot.GetGameObject().SetActive(false);
    return dot.GetGameObject();
}

// One row: the sliding content with icon, description, bar and reward, and the three looks.
TaskRowParts BuildRowParts(ScreenKit& kit, Engine::GameObject& root, bool weekly, Engine::Color backColor) {
    TaskRowParts parts;
    // The root keeps the row's place in the list, and what is seen sits in a child of the same
    // size. The content can thus slide and fade without disturbing the position the list gives to
    // the root.
    root.GetComponent<Engine::RectTransform>()->SetSizeDelta({RowWidth, RowHeight});
    auto& content = kit.Rect(root, "Content");
    ScreenKit::Place(content, Center, {0, 0}, {RowWidth, RowHeight});
    parts.content = &content;
    // One group over the whole content lets a single alpha fade the back, the texts and the
    // buttons together.
    parts.group = &content.AddComponent<Engine::CanvasGroup>();
    auto& back = kit.Icon(content, "Back", "panel", {RowWidth, RowHeight}, backColor);
    back.SetPreserveAspect(false);
    back.GetRectTransform()->Stretch();
    // A drag that starts on a row moves the list.
    back.GetGameObject().AddComponent<Frostmere::Runtime::UI::ScrollChildElement>();
    parts.icon = &kit.Icon(content, "Icon", "star", {52, 52});
    ScreenKit::Place(parts.icon->GetGameObject(), Left, {14, 0}, {52, 52}, {0, 0.5f});
    parts.description = &kit.Label(content, "Description", "", 24, Palette::Ink, true, false);
    parts.description->SetAlignment(Engine::TextAnchor::MiddleLeft);
    ScreenKit::Place(parts.description->GetGameObject(), Left, {78, 12}, {380, 32}, {0, 0.5f});
    auto& bar = Bar(kit, content, "Progress", Left, {78, -16}, {340, 16}, Palette::Green);
    parts.progress = &bar;
    auto& progressLabel = kit.Label(bar.GetGameObject(), "Value", "", 14, Palette::Ink, true, false);
    progressLabel.GetRectTransform()->Stretch();
    bar.SetLabel(&progressLabel, std::string("{0}/{1}"));
    // The icon is 80 high in a row of 70 and is centred 10 above the middle, so it reaches from
    // -30 to 50 while the row ends at 35. It stands 15 above the upper edge on purpose of its
    // placement, and the amount below overlaps its lower part.
    parts.rewardIcon = &kit.Icon(content, "RewardIcon", "coin", {80, 80});
    ScreenKit::Place(parts.rewardIcon->GetGameObject(), Right, {-240, 10}, {80, 80}, {0.5f, 0.5f});
    parts.rewardLabel = &kit.Label(content, "RewardAmount", "", 24, Palette::OrangeShade, true, false);
    ScreenKit::Place(parts.rewardLabel->GetGameObject(), Right, {-240, -22}, {110, 28}, {0.5f, 0.5f});

    // The three looks occupy the same 170 by 56 rectangle, 12 from the right edge, so changing
    // from one to the next shifts nothing else in the row. They are all left active here, so the
    // row component has to pick the one to show.
    auto& normal = kit.Rect(content, "InProgress");
    ScreenKit::Place(normal, Right, {-12, 0}, {170, 56}, {1, 0.5f});
    auto& pill = kit.Pill(normal, "Pill", {170, 56});
    ScreenKit::Place(pill, Center, {0, 0}, {170, 56});
    kit.Label(pill, "Text", "IN PROGRESS", 20, Palette::Paper).GetRectTransform()->Stretch({4, 4, 4, 4});
    parts.normalView = &normal;

    auto& completed = kit.Rect(content, "Claimable");
    ScreenKit::Place(completed, Right, {-12, 0}, {170, 56}, {1, 0.5f});
    // The weekly caption is longer than the daily one and has to fit the same width, hence the
    // smaller type, 18 against 28.
    auto& claim = kit.Button(completed, "Claim", weekly ? "CLAIM REWARD!" : "CLAIM", Palette::Green, Palette::GreenShade,
                             {170, 56}, weekly ? 18 : 28);
    ScreenKit::Place(claim.GetGameObject(), Center, {0, 0}, {170, 56});
    parts.claimButton = &claim;
    // The kit creates the caption inside the button, so it is looked up rather than built. The
    // argument includes inactive objects, which keeps the search working if part of the button is
    // switched off.
    parts.claimLabel = claim.GetGameObject().GetComponentInChildren<Engine::Text>(true);
    auto& shine = completed.AddComponent<Frostmere::UI::ShineTween>();
    // The shine would otherwise start each time the claimable view is enabled. With this off, the
    // row decides when it plays.
    shine._playOnEnable = false;
    parts.shine = &shine;
    // Daily rows have no such overlay and leave claimLockOverlay null, so code working on both
    // kinds must test it. The overlay is a look and not a barrier: it takes no taps, and they pass
    // through to the claim button beneath.
    if (weekly) {
        auto& lock = kit.Icon(completed, "Lock", "panel", {170, 56}, {0.3f, 0.35f, 0.45f, 0.55f});
        lock.SetPreserveAspect(false);
        lock.GetRectTransform()->Stretch();
        lock.SetRaycastTarget(false);
        parts.claimLockOverlay = &lock.GetGameObject();
    }
    parts.completedView = &completed;

    auto& collected = kit.Rect(content, "Claimed");
    ScreenKit::Place(collected, Right, {-12, 0}, {170, 56}, {1, 0.5f});
    auto& check = kit.Icon(collected, "Check", "check", {46, 46}, Palette::Green);
    ScreenKit::Place(check.GetGameObject(), Center, {-40, 0}, {46, 46});
    auto& done = kit.Label(collected, "Text", "DONE", 22, Palette::GreenShade, true, false);
    ScreenKit::Place(done.GetGameObject(), Center, {30, 0}, {90, 40});
    parts.collectedView = &collected;
    return parts;
}

// Serves both kinds of row, as long as the row type is a component whose SetParts takes these
// parts and the sprites. The weekly flag has to agree with the type chosen, because it decides the
// caption and the lock overlay.
template <typename TRow>
TRow& BuildRow(ScreenKit& kit, Engine::GameObject& holder, bool weekly, Engine::Color back = Palette::PaperShade) {
    auto& root = kit.Rect(holder, weekly ? "WeeklyTask" : "Task");
    const TaskRowParts parts = BuildRowParts(kit, root, weekly, back);
    // States the same size to the layout as the root's rectangle has, so the space reserved for a
    // row matches what it draws.
    root.AddComponent<Engine::LayoutElement>().SetPreferredSize(RowWidth, RowHeight);
    // Added before the row component, so it is already on the object when the row is attached and
    // receives its parts.
    root.AddComponent<LayoutTweenElement>();
    auto& row = root.AddComponent<TRow>();
    row.SetParts(parts, kit.Sprites());
    return row;
}

TaskManagerRoundRewardsUI& BuildRoundRewards(ScreenKit& kit, Engine::GameObject& parent, const char* name, bool amplified,
                                             Engine::CanvasGroup* fade) {
    using Frostmere::Game::Runtime::UI::RectTransformCopier;
    // Stretched over the whole list area, so the bottom-anchored positions below are measured in
    // the list's space and the flight can cross the rows.
    auto& root = kit.Rect(parent, name);
    root.GetComponent<Engine::RectTransform>()->Stretch();
    TaskManagerRoundRewardsUI::Parts parts;
    // From its place at the end of the round bar the chest swings up over the list, where it opens.
    for (Vector2 at : {Vector2{360, -300}, Vector2{300, 40}, Vector2{240, 300}, Vector2{0, 220}, Vector2{-260, 0}}) {
        // The points are real rectangles rather than fixed coordinates, so they follow the layout
        // on any screen size. In the usual scheme the curve runs from the second point through the
        // third to the fourth, at {0, 220}, where the glow also sits. The first and last points
        // shape its ends.
        auto& point = kit.Rect(root, "PathPoint");
        ScreenKit::Place(point, Bottom, at, {4, 4});
        parts.path.push_back(point.GetComponent<Engine::RectTransform>());
    }
    // The second point is where the flight starts, so it copies the chest's placeholder. World
    // mode is needed because the two have different parents. The numbers agree at rest: the
    // placeholder is 20 above a panel that is itself 20 above the bottom, which gives the 40
    // written in the path.
    auto& start = parts.path[1]->GetGameObject().AddComponent<RectTransformCopier>();
    start.SetCopyMode(RectTransformCopier::CopyMode::World);
    parts.startPointCopier = &start;
    auto& particles = kit.Icon(root, "Glow", "glow", {220, 220}, Palette::Gold);
    ScreenKit::Place(particles.GetGameObject(), Bottom, {0, 220}, {220, 220});
    particles.SetRaycastTarget(false);
    particles.GetGameObject().SetActive(false);
    parts.particles = &particles.GetGameObject();
    auto& chest = kit.Icon(root, "Chest", "chest", amplified ? Vector2{92, 92} : Vector2{76, 76},
                           amplified ? Palette::Gold : Engine::Color{1, 1, 1, 1});
    ScreenKit::Place(chest.GetGameObject(), Bottom, {300, 40}, {84, 84});
    // While this copier is at work it holds the chest on the placeholder, so the chest cannot
    // travel along the path until the copier lets go. That is why it is passed on with the parts.
    auto& follow = chest.GetGameObject().AddComponent<RectTransformCopier>();
    follow.SetCopyMode(RectTransformCopier::CopyMode::World);
    parts.chestCopier = &follow;
    parts.chest = &chest.GetGameObject();
    // The chest's own rectangle is the source of the currency icons, so they leave from wherever
    // the chest has got to.
    parts.reward = chest.GetRectTransform();
    // A child of the chest, so the amount travels and scales with it.
    auto& amount = kit.Label(chest.GetGameObject(), "Amount", "", 24, Palette::Paper);
    ScreenKit::Place(amount.GetGameObject(), Bottom, {0, -18}, {120, 30});
    parts.rewardAmount = &amount;
    parts.fade = fade;
    auto& widget = root.AddComponent<TaskManagerRoundRewardsUI>();
    // The curve set next is 1 + 0.5 sin(πt): scale 1 at t = 0, 1.5 at t = 0.5 and 1 again at t =
    // 1. The chest so leaves and lands at its normal size, without a jump when the flight begins
    // or ends.
    widget.SetParts(parts);
    // It swells as it rises and settles as it lands.
    widget._scaleCurve = [](float t) { return 1.0f + 0.5f * std::sin(t * 3.14159265f); };
    widget._wooshSound = Collectables::CollectableSounds::Get("whoosh");
    widget._popSound = Collectables::CollectableSounds::Get("coin");
    return widget;
}

// The daily list: rows, the round bar with its chest, the hint, the countdown.
DailyTasksScreen::Parts BuildDailyList(ScreenKit& kit, Engine::GameObject& root) {
    // The daily screen's parts serve as the carrier for both daily lists. BuildTasksManagerUI
    // copies the fields it needs into its own struct.
    DailyTasksScreen::Parts parts;
    // The caption and the countdown are two labels that meet at one line. The caption is centred
    // at -70 and 260 wide, so it ends at 60, and the countdown is centred at 130 and 140 wide, so
    // it begins there. Aligning one right and the other left keeps them together whatever their
    // length.
    auto& timerPrefix = kit.Label(root, "TimerPrefix", "Ends in:", 24, Palette::Ink, true, false);
    timerPrefix.SetAlignment(Engine::TextAnchor::MiddleRight);
    ScreenKit::Place(timerPrefix.GetGameObject(), Top, {-70, -6}, {260, 32}, {0.5f, 1});
    auto& timer = kit.Label(root, "Timer", "", 24, Palette::OrangeShade, true, false);
    timer.SetAlignment(Engine::TextAnchor::MiddleLeft);
    ScreenKit::Place(timer.GetGameObject(), Top, {130, -6}, {140, 32}, {0.5f, 1});
    parts.timerPrefix = &timerPrefix;
    parts.timer = &timer;
    const RowListParts list = RowList(kit, root, {0, -44}, 300);
    parts.holder = list.holder;
    parts.tweenGroup = list.tweenGroup;
    parts.content = list.content;
    parts.scroll = list.scroll;

    auto& panel = kit.Rect(root, "RoundPanel");
    ScreenKit::Place(panel, Bottom, {0, 20}, {RowWidth, 90}, {0.5f, 0});
    // The group covers the round panel alone. The chests are built under the root and not under
    // this panel, so fading the panel during a flight leaves the flying chest fully visible.
    auto& fade = panel.AddComponent<Engine::CanvasGroup>();
    auto& roundLabel = kit.Label(panel, "Label", "ROUND REWARD", 22, Palette::Ink, true, false);
    ScreenKit::Place(roundLabel.GetGameObject(), Top, {-60, 0}, {400, 30}, {0.5f, 1});
    parts.roundProgress = &Bar(kit, panel, "RoundProgress", Bottom, {-60, 26}, {520, 26}, Palette::Gold);
    // An empty rectangle that marks where the chest rests. The chest itself cannot be its child,
    // since it would fade with the panel.
    auto& placeholder = kit.Rect(panel, "ChestPlaceholder");
    ScreenKit::Place(placeholder, Bottom, {300, 20}, {84, 84});
    placeholder.AddComponent<Frostmere::Game::Runtime::UI::RectTransformChangeNotifier>();
    parts.chestTransformPlaceholder = placeholder.GetComponent<Engine::RectTransform>();
    parts.roundRewardPanel = &panel;
    auto& completedPanel = kit.Label(root, "RoundsDone", "ALL ROUNDS DONE - COME BACK TOMORROW!", 24, Palette::GreenShade, true,
                                     false);
    ScreenKit::Place(completedPanel.GetGameObject(), Bottom, {0, 40}, {RowWidth, 40}, {0.5f, 0});
    parts.roundCompletedPanel = &completedPanel.GetGameObject();
    auto& next = kit.Label(root, "NextRound", "MORE TASKS AFTER THIS ROUND!", 20, Palette::BlueShade, true, false);
    ScreenKit::Place(next.GetGameObject(), Bottom, {0, 0}, {RowWidth, 28}, {0.5f, 0});
    parts.nextRoundTooltipPanel = &next.GetGameObject();
    // Both variants are built, with the same panel to fade, and the screen chooses between them
    // later. They come after the list and the panel in the hierarchy because the chest has to pass
    // over both.
    parts.roundRewardsDefault = &BuildRoundRewards(kit, root, "RoundReward", false, &fade);
    parts.roundRewardsAmplified = &BuildRoundRewards(kit, root, "RoundRewardAmplified", true, &fade);
    return parts;
}

DailyTasksScreen& BuildDailyScreen(ScreenKit& kit, Engine::GameObject& parent) {
    auto& root = kit.Rect(parent, "Daily");
    root.GetComponent<Engine::RectTransform>()->Stretch({0, 0, 150, 0});
    const DailyTasksScreen::Parts parts = BuildDailyList(kit, root);
    auto& screen = root.AddComponent<DailyTasksScreen>();
    // The return type is spelled out because a lambda without it would return the row by value.
    // The kit is captured by reference and used whenever the screen asks for a new row.
    screen.SetParts(parts, [&kit](Engine::GameObject& h) -> TaskUI& { return BuildRow<TaskUI>(kit, h, false); });
    return screen;
}

// The daily-only popup's list: the same pieces, rows made per task kind and dropped with their round.
TasksManagerUI& BuildTasksManagerUI(ScreenKit& kit, Engine::GameObject& parent) {
    auto& root = kit.Rect(parent, "DailyList");
    root.GetComponent<Engine::RectTransform>()->Stretch({0, 0, 150, 0});
    const DailyTasksScreen::Parts list = BuildDailyList(kit, root);
    // One message for the day's end is enough here: the caption says when new tasks come.
    SetActiveIfAny(list.roundCompletedPanel, false);
    // The fields are copied one by one because the two screens have separate parts types. The
    // panel hidden above is not handed over, so this screen has no means of showing it again.
    TasksManagerUI::Parts parts;
    parts.tasksScroll = list.scroll;
    parts.tasksHolder = list.holder;
    parts.tweenGroup = list.tweenGroup;
    parts.content = list.content;
    parts.timerLabel = list.timerPrefix;
    parts.timer = list.timer;
    parts.roundRewardPanel = list.roundRewardPanel;
    parts.chestTransformPlaceholder = list.chestTransformPlaceholder;
    parts.roundProgress = list.roundProgress;
    parts.nextRoundTooltipPanel = list.nextRoundTooltipPanel;
    parts.roundRewardsDefault = list.roundRewardsDefault;
    parts.roundRewardsAmplified = list.roundRewardsAmplified;
    auto& screen = root.AddComponent<TasksManagerUI>();
    // Distance tasks wear the sky's colour.
    screen.SetParts(parts, [&kit](Engine::GameObject& h) -> TaskUI& { return BuildRow<TaskUI>(kit, h, false); },
                    {{"sled_distance", [&kit](Engine::GameObject& h) -> TaskUI& {
                          // The entry's key names a task kind that gets a factory of its own. The
                          // row has the same parts and the same component as the others and
                          // differs just in its back colour, so the screen can treat both alike.
                          return BuildRow<TaskUI>(kit, h, false, Engine::Color{0.78f, 0.88f, 1.0f, 1});
                      }}});
    return screen;
}

WeeklyMilestoneTierWidget& BuildTier(ScreenKit& kit, Engine::GameObject& holder, float fraction, float width) {
    auto& root = kit.Rect(holder, "Tier");
    // The fraction is the tier's place along the track: 0.5 of a width of 560 puts its centre at
    // 280. The pivot is the centre, so the chest stands over its mark and not beside it.
    ScreenKit::Place(root, Left, {fraction * width, 10}, {70, 80}, {0.5f, 0.5f});
    WeeklyMilestoneTierWidget::Parts parts;
    auto& dot = kit.Icon(root, "Dot", "circle", {18, 18}, {0.5f, 0.5f, 0.5f, 1});
    // The tier is raised by 10 and the dot lowered by 10 within it, so the dot lands exactly on
    // the middle of the bar.
    ScreenKit::Place(dot.GetGameObject(), Center, {0, -10}, {18, 18});
    parts.dot = &dot;
    auto& normal = kit.Rect(root, "Normal");
    normal.GetComponent<Engine::RectTransform>()->Stretch();
    auto& complete = kit.Rect(root, "Complete");
    complete.GetComponent<Engine::RectTransform>()->Stretch();
    parts.normalView = &normal;
    parts.completeView = &complete;
    auto& chest = kit.Icon(normal, "Chest", "chest", {52, 52});
    ScreenKit::Place(chest.GetGameObject(), Top, {0, 12}, {52, 52}, {0.5f, 1});
    auto& open = kit.Icon(complete, "ChestOpen", "chest_open", {52, 52});
    ScreenKit::Place(open.GetGameObject(), Top, {0, 12}, {52, 52}, {0.5f, 1});
    auto& check = kit.Icon(complete, "Check", "check", {26, 26}, Palette::Green);
    ScreenKit::Place(check.GetGameObject(), TopRight, {0, 6}, {26, 26}, {1, 1});
    // Each chest icon lives inside its own view, the closed one in the normal view and the open
    // one in the complete view. Showing an icon therefore has no effect while its view is off.
    parts.chestIcon = &chest.GetGameObject();
    parts.chestClaimedIcon = &open.GetGameObject();
    auto& label = kit.Label(root, "Threshold", "", 18, Palette::Ink, true, false);
    ScreenKit::Place(label.GetGameObject(), Bottom, {0, 0}, {70, 22}, {0.5f, 0});
    parts.threshold = &label;
    auto& tap = root.AddComponent<Engine::Button>();
    // The tier changes its look through its views and its bounce, so the button must not add a
    // tint or a swap of its own.
    tap.SetTransition(Engine::Selectable::Transition::None);
    parts.tap = &tap;
    auto& tier = root.AddComponent<WeeklyMilestoneTierWidget>();
    tier.SetParts(parts);
    return tier;
}

WeeklyMilestoneTrackWidget& BuildTrack(ScreenKit& kit, Engine::GameObject& parent, Vector2 at) {
    // Being a constexpr, the width can be used in the factory below without being captured. If it
    // became an ordinary variable it would have to be captured by value, since the factory
    // outlives this function.
    constexpr float width = 560;
    auto& root = kit.Rect(parent, "MilestoneTrack");
    ScreenKit::Place(root, Top, at, {RowWidth, 100}, {0.5f, 1});
    WeeklyMilestoneTrackWidget::Parts parts;
    auto& icon = kit.Icon(root, "PointsIcon", "star", {54, 54}, Palette::Gold);
    ScreenKit::Place(icon.GetGameObject(), Left, {10, 6}, {54, 54}, {0, 0.5f});
    parts.currencyIcon = icon.GetRectTransform();
    auto& points = kit.Label(root, "Points", "0", 24, Palette::Ink, true, false);
    ScreenKit::Place(points.GetGameObject(), Left, {10, -34}, {60, 26}, {0, 0.5f});
    parts.currencyLabel = &points;
    parts.slider = &Bar(kit, root, "Slider", Left, {120, 0}, {width, 20}, Palette::Gold);
    auto& tiers = kit.Rect(root, "Tiers");
    // The holder has the slider's position and width, so a tier at a given fraction stands where
    // the fill ends at that same fraction. Changing one without the other would put the chests
    // beside their marks.
    ScreenKit::Place(tiers, Left, {120, 0}, {width, 100}, {0, 0.5f});
    parts.tiersHolder = &tiers;
    // The week's big prize stands at the end of the track, its chest in gold.
    auto& final = BuildTier(kit, tiers, 1.0f, width);
    final.GetGameObject().SetName("FinalTier");
    // The chest is found by the names BuildTier gives its objects, so renaming them there would
    // quietly leave this chest in its plain colour. Both lookups tolerate a missing object.
    if (auto* chest = final.GetGameObject().FindChild("Normal/Chest"))
        if (auto* image = chest->GetComponent<Engine::Image>()) image->SetColor(Palette::Gold);
    // Stays off until the track takes it into use, since not every list of milestones has to need
    // it.
    final.GetGameObject().SetActive(false);
    parts.finalTier = &final;
    auto& track = root.AddComponent<WeeklyMilestoneTrackWidget>();
    // The tier's index is not used in building: the fraction alone decides its place. The index is
    // part of the signature because the track passes it.
    track.SetParts(parts, [&kit](Engine::GameObject& holder, int, float fraction) -> WeeklyMilestoneTierWidget& {
        return BuildTier(kit, holder, fraction, width);
    });
    return track;
}

WeeklyTasksScreen& BuildWeeklyScreen(ScreenKit& kit, Engine::GameObject& parent) {
    auto& root = kit.Rect(parent, "Weekly");
    root.GetComponent<Engine::RectTransform>()->Stretch({0, 0, 150, 0});
    WeeklyTasksScreen::Parts parts;
    auto& timer = kit.Label(root, "Timer", "", 24, Palette::OrangeShade, true, false);
    ScreenKit::Place(timer.GetGameObject(), Top, {0, -6}, {300, 30}, {0.5f, 1});
    parts.timer = &timer;
    auto& days = kit.Rect(root, "Days");
    ScreenKit::Place(days, Top, {0, -40}, {RowWidth, 64}, {0.5f, 1});
    for (int d = 0; d < WeeklyTasksScreen::DaysPerWeek; ++d) {
        // The names and captions count from 1, while the day index stays zero-based. The object
        // "Day1" is dayTabs[0].
        auto& tab = kit.Button(days, "Day" + std::to_string(d + 1), std::to_string(d + 1), Palette::Blue, Palette::BlueShade,
                               {92, 56}, 28);
        // A step of 103 with tabs 92 wide leaves a gap of 11. The first tab is at 50 and the
        // seventh at 50 + 6 × 103 = 668, which stays within the row's 720.
        ScreenKit::Place(tab.GetGameObject(), Left, {50.0f + 103.0f * static_cast<float>(d), 0}, {92, 56});
        WeeklyDayTab::Parts p;
        p.button = &tab;
        p.dayLabel = tab.GetGameObject().GetComponentInChildren<Engine::Text>(true);
        auto& selected = kit.Icon(tab.GetGameObject(), "Selected", "panel_outline", {100, 64}, Palette::Gold);
        selected.SetPreserveAspect(false);
        // Negative insets push the outline 4 beyond the tab on each side, which turns 92 by 56
        // into 100 by 64, the size given to the icon above.
        selected.GetRectTransform()->Stretch({-4, -4, -4, -4});
        selected.SetRaycastTarget(false);
        p.selectedFace = &selected.GetGameObject();
        auto& locked = kit.Icon(tab.GetGameObject(), "Locked", "panel", {92, 56}, {0.2f, 0.25f, 0.35f, 0.5f});
        locked.SetPreserveAspect(false);
        locked.GetRectTransform()->Stretch();
        // The shade lies over the button but lets taps through, so a tap on a locked day still
        // reaches the tab, and the decision about it is made there.
        locked.SetRaycastTarget(false);
        p.lockedState = &locked.GetGameObject();
        // An empty rectangle that draws nothing. It gives the unlocked state an object to switch
        // like the other two, with no special case.
        auto& unlocked = kit.Rect(tab.GetGameObject(), "Unlocked");
        p.unlockedState = &unlocked;
        auto& completed = kit.Icon(tab.GetGameObject(), "Completed", "star", {22, 22}, Palette::Gold);
        // The star takes the upper left corner, the check the lower right and the badge the upper
        // right, so the marks can show together without covering each other.
        ScreenKit::Place(completed.GetGameObject(), {0, 1}, {14, -12}, {22, 22});
        p.completedState = &completed.GetGameObject();
        auto& claimed = kit.Icon(tab.GetGameObject(), "Claimed", "check", {26, 26}, Palette::Green);
        ScreenKit::Place(claimed.GetGameObject(), {1, 0}, {-12, 12}, {26, 26});
        p.claimedCheckbox = &claimed.GetGameObject();
        p.notificationDot = &Badge(kit, tab.GetGameObject(), {-6, -6});
        auto& dayTab = tab.GetGameObject().AddComponent<WeeklyDayTab>();
        dayTab.SetParts(p);
        parts.dayTabs.push_back(&dayTab);
    }
    parts.milestoneTrack = &BuildTrack(kit, root, {0, -110});
    // The track begins at -110 and is 100 high, so it ends at -210 and the list starts 6 below it.
    // Moving the track means moving the list as well.
    const RowListParts list = RowList(kit, root, {0, -216}, 244);
    parts.holder = list.holder;
    parts.tweenGroup = list.tweenGroup;
    parts.content = list.content;
    parts.scroll = list.scroll;
    auto& screen = root.AddComponent<WeeklyTasksScreen>();
    screen.SetParts(parts, [&kit](Engine::GameObject& h) -> WeeklyTaskUI& { return BuildRow<WeeklyTaskUI>(kit, h, true); });
    return screen;
}

Frostmere::UI::TweenButton& CloseButton(ScreenKit& kit, Engine::GameObject& panel) {
    auto& close = kit.CloseButton(panel);
    return close;
}

// Shared by the three popups. The positions and heights inside them are worked out for this size
// and do not follow it.
constexpr Vector2 PopupSize{800, 620};

WeeklyTasksPopup& BuildTasksPopup(ScreenKit& kit, Engine::GameObject& layer) {
    auto& panel = kit.Panel(layer, WeeklyTasksPopup::PopupId, PopupSize, "TASKS", Palette::Blue);
    ScreenKit::Place(panel, Center, {0, -40}, PopupSize);
    // Switched off before the popup component is added, so the half-built window is not on screen
    // and stays hidden until something opens it.
    panel.SetActive(false);
    auto& popup = panel.AddComponent<WeeklyTasksPopup>();
    popup.SetPopupId(WeeklyTasksPopup::PopupId);
    popup.SetHiddenScale({0.7f, 0.7f});
    WeeklyTasksPopup::Parts parts;
    auto& tabs = kit.Rect(panel, "Tabs");
    ScreenKit::Place(tabs, Top, {0, -104}, {520, 60}, {0.5f, 1});
    auto& daily = kit.Button(tabs, "DailyTab", "DAILY", Palette::Orange, Palette::OrangeShade, {250, 56}, 30);
    ScreenKit::Place(daily.GetGameObject(), Left, {0, 0}, {250, 56});
    auto& weekly = kit.Button(tabs, "WeeklyTab", "WEEKLY", Palette::Orange, Palette::OrangeShade, {250, 56}, 30);
    ScreenKit::Place(weekly.GetGameObject(), Right, {0, 0}, {250, 56});
    parts.dailyButton = &daily;
    parts.weeklyButton = &weekly;
    // The shown tab wears a gold outline; the other is dimmed behind a shade.
    const auto tabCue = [&kit](Frostmere::UI::TweenButton& tab, Engine::GameObject*& selectedOut, Engine::GameObject*& dimOut) {
        // The two pointers are passed by reference, so this helper writes straight into the parts.
        // Both marks are left active, which means the popup has to set them before either tab
        // looks right.
        auto& selected = kit.Icon(tab.GetGameObject(), "Selected", "panel_outline", {258, 64}, Palette::Gold);
        selected.SetPreserveAspect(false);
        selected.GetRectTransform()->Stretch({-4, -4, -4, -4});
        selected.SetRaycastTarget(false);
        selectedOut = &selected.GetGameObject();
        auto& dim = kit.Icon(tab.GetGameObject(), "Dim", "panel", {250, 56}, {0.1f, 0.12f, 0.2f, 0.35f});
        dim.SetPreserveAspect(false);
        dim.GetRectTransform()->Stretch();
        dim.SetRaycastTarget(false);
        dimOut = &dim.GetGameObject();
    };
    tabCue(daily, parts.dailySelected, parts.dailyDim);
    tabCue(weekly, parts.weeklySelected, parts.weeklyDim);
    parts.dailyNotification = &Badge(kit, daily.GetGameObject(), {-8, -8});
    parts.weeklyNotification = &Badge(kit, weekly.GetGameObject(), {-8, -8});
    parts.tabs = &tabs;
    parts.daily = &BuildDailyScreen(kit, panel);
    parts.weekly = &BuildWeeklyScreen(kit, panel);
    // Matches the popup's initial state, which is Daily. With both screens active they would lie
    // over each other.
    parts.weekly->GetGameObject().SetActive(false);
    parts.closeButton = &CloseButton(kit, panel);
    // The parts are copied here, so each field has to be filled in before this line.
    popup.SetParts(parts);
    return popup;
}

// The list screen goes back through the reference parameter, because the caller needs it as well
// as the popup. It is set before SetParts uses it.
DailyTasksPopup& BuildDailyPopup(ScreenKit& kit, Engine::GameObject& layer, TasksManagerUI*& screen) {
    auto& panel = kit.Panel(layer, DailyTasksPopup::PopupId, PopupSize, "DAILY TASKS", Palette::Orange);
    ScreenKit::Place(panel, Center, {0, -40}, PopupSize);
    panel.SetActive(false);
    auto& popup = panel.AddComponent<DailyTasksPopup>();
    popup.SetPopupId(DailyTasksPopup::PopupId);
    popup.SetHiddenScale({0.7f, 0.7f});
    auto& body = kit.Rect(panel, "Body");
    // The negative inset makes the body reach 60 beyond the panel on that side. The list inside
    // has an inset of 150, meant for a popup with tabs, so the two together leave 90, and the list
    // moves into the room the missing tabs would take.
    body.GetComponent<Engine::RectTransform>()->Stretch({0, 0, -60, 0});
    screen = &BuildTasksManagerUI(kit, body);
    popup.SetParts(screen, &CloseButton(kit, panel));
    return popup;
}

WeeklyTasksResetScreen& BuildResetScreen(ScreenKit& kit, Engine::GameObject& layer) {
    auto& panel = kit.Panel(layer, WeeklyTasksResetScreen::PopupId, PopupSize, "THE WEEK IS OVER", Palette::Orange);
    ScreenKit::Place(panel, Center, {0, -40}, PopupSize);
    panel.SetActive(false);
    auto& popup = panel.AddComponent<WeeklyTasksResetScreen>();
    popup.SetPopupId(WeeklyTasksResetScreen::PopupId);
    popup.SetHiddenScale({0.7f, 0.7f});
    // A stray tap outside the window must not dismiss it while rewards are still unclaimed, so
    // leaving goes through the popup's own Close.
    popup.SetAllowBackgroundClose(false);
    WeeklyTasksResetScreen::Parts parts;
    auto& hint = kit.Label(panel, "Hint", "CLAIM WHAT YOU EARNED BEFORE THE NEW WEEK!", 24, Palette::Ink, true, false);
    ScreenKit::Place(hint.GetGameObject(), Top, {0, -104}, {740, 32}, {0.5f, 1});
    parts.milestoneTrack = &BuildTrack(kit, panel, {0, -144});
    // The track covers 144 to 244 from the top, and the list 252 to 508. The button below reaches
    // 96 up from the bottom of 620, that is to 524, so 16 remain between them. A taller list would
    // run into the button.
    const RowListParts list = RowList(kit, panel, {0, -252}, 256);
    parts.holder = list.holder;
    parts.tweenGroup = list.tweenGroup;
    parts.content = list.content;
    auto& claimAll = kit.Button(panel, "ClaimAll", "CLAIM ALL", Palette::Green, Palette::GreenShade, {360, 76}, 34);
    ScreenKit::Place(claimAll.GetGameObject(), Bottom, {0, 20}, {360, 76}, {0.5f, 0});
    parts.claimAllButton = &claimAll;
    parts.closeButton = &CloseButton(kit, panel);
    // The list's scroll view is not among this screen's parts. The scrolling works by itself, but
    // the screen cannot steer it.
    popup.SetParts(parts, [&kit](Engine::GameObject& h) -> WeeklyTaskUI& { return BuildRow<WeeklyTaskUI>(kit, h, true); });
    return popup;
}

// The icon is returned through the reference parameter because both kinds of toast pass it on to
// their own view component.
Engine::GameObject& ToastPanel(ScreenKit& kit, Engine::GameObject& layer, const char* name, Engine::Image*& icon) {
    auto& root = kit.Panel(layer, name, {560, 120});
    ScreenKit::Place(root, Top, {0, -20}, {560, 120}, {0.5f, 1});
    icon = &kit.Icon(root, "Icon", "star", {76, 76});
    ScreenKit::Place(icon->GetGameObject(), Left, {20, 0}, {76, 76}, {0, 0.5f});
    return root;
}

Engine::Text& ToastLabel(ScreenKit& kit, Engine::GameObject& root, const char* name, const char* text, int size,
                         Engine::Color color, Vector2 at) {
    auto& label = kit.Label(root, name, text, size, color, true, false);
    label.SetAlignment(Engine::TextAnchor::MiddleLeft);
    // The callers place text at 112: the icon covers 20 to 96, so this leaves a gap of 16.
    ScreenKit::Place(label.GetGameObject(), Left, at, {420, 36}, {0, 0.5f});
    return label;
}

Content::CompletionContent& BuildCompletionToast(ScreenKit& kit, Engine::GameObject& layer, const char* name, bool weekly) {
    Engine::Image* icon = nullptr;
    auto& root = ToastPanel(kit, layer, name, icon);
    auto& title = ToastLabel(kit, root, "Title", weekly ? "WEEKLY TASK DONE!" : "TASK COMPLETED!", 28,
                             weekly ? Palette::BlueShade : Palette::OrangeShade, {112, 0});
    auto& check = kit.Icon(root, "Check", "check", {56, 56}, Palette::Green);
    ScreenKit::Place(check.GetGameObject(), Right, {-20, 0}, {56, 56}, {1, 0.5f});
    auto& view = root.AddComponent<Content::CompletionContent>();
    view._sound = Collectables::CollectableSounds::Get("chime");
    view.SetIcon(icon, kit.Sprites());
    view.SetParts(&check, &title);
    return view;
}

Content::ProgressContent& BuildProgressToast(ScreenKit& kit, Engine::GameObject& layer, const char* name, bool weekly) {
    Engine::Image* icon = nullptr;
    auto& root = ToastPanel(kit, layer, name, icon);
    auto& title = ToastLabel(kit, root, "Title", "", 24, weekly ? Palette::BlueShade : Palette::Ink, {112, 30});
    auto& bar = Bar(kit, root, "Progress", Left, {112, 0}, {400, 18}, Palette::Green);
    auto& bottom = ToastLabel(kit, root, "Bottom", "", 24, Palette::Ink, {112, -32});
    // Needed for the markup in this line to be drawn as style. Without it the tags would appear as
    // text.
    bottom.SetRichText(true);
    auto& view = root.AddComponent<Content::ProgressContent>();
    view._sound = Collectables::CollectableSounds::Get("chime");
    view.SetIcon(icon, kit.Sprites());
    // The cheers below go from the highest threshold down to 0. Read from the top, a progress of
    // 0.5 passes over 0.75 and stops at 0.4, and the entry at 0 catches whatever is left. A new
    // entry has to keep this order.
    view.SetParts(&title, &bottom, &bar);
    // The further along, the warmer the cheer.
    view._labelsTypes = {
        {0.75f, Palette::GreenShade, {"ALMOST THERE!", "SO CLOSE!"}, 110},
        {0.4f, Engine::Color::FromRgba8(0xFFC33BFF), {"HALFWAY!", "NICE!"}, 100},
        {0.0f, Palette::BlueShade, {"KEEP GOING!", "GOOD START!"}, 90},
    };
    return view;
}

// A task may have no reward, and a reward may have no currency. In both cases there is no balance
// to refresh and nothing happens.
void RefreshShownBalance(const Task& task) {
    const auto& reward = task.definition.rewardDefinition;
    if (Currency* currency = reward ? reward->GetCurrency() : nullptr) currency->Update(true);
}

} // namespace

TasksViews BuildTasksScreens(ScreenKit& kit, Engine::GameObject& popupLayer, Frostmere::UI::MenuMainUI& menu) {
    auto& layer = popupLayer;
    auto& tasksPopup = BuildTasksPopup(kit, layer);
    // Starts as null and is filled in by BuildDailyPopup through its reference parameter, in time
    // for the returned views.
    TasksManagerUI* onlyDaily = nullptr;
    auto& dailyPopup = BuildDailyPopup(kit, layer, onlyDaily);
    auto& reset = BuildResetScreen(kit, layer);

    // The tasks button sits on the main menu left of the play button, clear of the cards above.
    auto& holder = kit.Rect(menu.GetGameObject(), "Tasks");
    ScreenKit::Place(holder, {0, 0}, {232, 44}, {180, 90}, {0, 0});
    auto& button = kit.Button(holder, "TasksButton", "TASKS", Palette::Green, Palette::GreenShade, {180, 90}, 36);
    ScreenKit::Place(button.GetGameObject(), Center, {0, 0}, {180, 90});
    // The button has two marks, a plain dot and a "NEW" label. Both begin hidden, and one
    // component is given the pair so that it can choose between them.
    auto& plain = Badge(kit, button.GetGameObject(), {-8, -8});
    auto& fresh = kit.Icon(button.GetGameObject(), "NewBadge", "badge", {64, 34}, Palette::Red);
    ScreenKit::Place(fresh.GetGameObject(), TopRight, {-10, -4}, {64, 34}, {0.5f, 0.5f});
    kit.Label(fresh.GetGameObject(), "Text", "NEW", 18, Palette::Paper).GetRectTransform()->Stretch();
    fresh.GetGameObject().SetActive(false);
    auto& plainBadge = plain.AddComponent<Frostmere::UI::AttentionNotification>();
    auto& freshBadge = fresh.GetGameObject().AddComponent<Frostmere::UI::AttentionNotification>();
    auto& pointer = kit.Icon(button.GetGameObject(), "Pointer", "arrow_down", {56, 56}, Palette::Gold);
    ScreenKit::Place(pointer.GetGameObject(), Top, {0, 40}, {56, 56});
    pointer.SetRaycastTarget(false);
    auto& tutorial = holder.AddComponent<TasksTutorial>();
    tutorial.SetView(&pointer.GetGameObject());
    // The pointer is created visible, so its state is brought up to date at once. Otherwise it
    // could show on the menu until the next update.
    tutorial.UpdateUI();
    auto& attention = button.GetGameObject().AddComponent<TasksAttentionNotification>();
    attention.SetBadges(&plainBadge, &freshBadge);
    // This component sits on the holder and gets the button's object as a part. The button can
    // then be switched off while the code that would switch it on again stays active.
    auto& tasksButton = holder.AddComponent<TasksButton>();
    tasksButton.SetParts(&button.GetGameObject(), &button, &tutorial);

    // The toasts pass over the screens, under the reward screens' flights.
    auto& toasts = kit.Stretch(layer, "TaskToasts");
    auto& canvas = toasts.AddComponent<Engine::Canvas>();
    // A nested canvas follows its parent's order unless it overrides it, so the sort order on the
    // next line would have no effect without this.
    canvas.SetOverrideSorting(true);
    canvas.SetSortOrder(700);
    TasksNotificationsManager::Views views;
    views.progress = &BuildProgressToast(kit, toasts, "ProgressToast", false);
    views.weeklyProgress = &BuildProgressToast(kit, toasts, "WeeklyProgressToast", true);
    views.completion = &BuildCompletionToast(kit, toasts, "CompletionToast", false);
    views.weeklyCompletion = &BuildCompletionToast(kit, toasts, "WeeklyCompletionToast", true);
    auto& manager = toasts.AddComponent<TasksNotificationsManager>();
    manager.SetViews(views);
    // The values are matched to the members of TasksViews by position, so their order here has to
    // follow the struct.
    return {tasksPopup, dailyPopup, onlyDaily, reset, attention, tasksButton, manager};
}

void TasksScreensRoot::Inject(Engine::Container& container) {
    // Wires once: a later call would construct the screens a second time. The flag is raised
    // before the work starts, so a call arriving in the middle of it returns as well.
    if (_wired) return;
    _wired = true;
    // The views must already be registered in the container, so BuildTasksScreens has to run
    // before this. The services are resolved up front, ahead of the first Construct.
    auto& built = container.Resolve<TasksViews>();
    auto& kit = container.Resolve<ScreenKit>();
    auto& popups = container.Resolve<Frostmere::UI::PopupManager>();
    auto& daily = container.Resolve<TasksManager>();
    auto& weekly = container.Resolve<WeeklyTasksController>();
    auto& levels = container.Resolve<ILevelsProgressionTracker>();
    auto& attempts = container.Resolve<IAttemptTracker>();
    auto& events = container.Resolve<Levels::ITimeLimitedEventLevelsManager>();
    auto& granter = container.Resolve<Rewards::RewardGranterController>();
    auto& queue = container.Resolve<IMilestoneRewardQueue>();
    auto& flights = container.Resolve<Rewards::IRewardFlights>();
    auto& flyTo = container.Resolve<RewardProcessingScreen>();
    auto& tooltip = container.Resolve<Rewards::RewardPreviewTooltipWidget>();
    auto& granterService = container.Resolve<Rewards::RewardGranterService>();
    auto& chests = container.Resolve<ITaskChestOpening>();
    // The economy's tickets switch, or the interface's default that keeps tickets off.
    const auto* tickets = &container.Resolve<TicketsFeatureConfig>();

    // A claim is one committed step; the shown balance follows at once.
    TaskUI::Claim claim = [&daily, &chests](Task& task, bool reserve, Engine::RectTransform* from) {
        // With reserve set, the manager is also given a function that shows the chest opening, and
        // otherwise the claim goes without one. The balance is refreshed after a successful claim
        // alone, and the row learns the outcome from the returned value. The lambda holds
        // references to container services, which must outlive the screens keeping a copy of it.
        const bool claimed = reserve ? daily.ClaimTask(task, from,
                                                       [&chests] { return chests.Show(TasksManager::DAILY_TASK_CHEST_LABEL); })
                                     : daily.ClaimTask(task, from);
        if (claimed) RefreshShownBalance(task);
        return claimed;
    };
    auto emit = [&flyTo](Currency& currency, int amount, Engine::RectTransform& from) {
        flyTo.EmitCurrencyReceive(currency, amount, from, 0.35f, 1.0f, {}, true);
    };
    auto preview = [&tooltip, &granterService](const Rewards::LiveOpsReward& reward, Engine::RectTransform* at) {
        // A reward without a place on screen gets no balloon, since the balloon needs a rectangle
        // to point at.
        if (at) tooltip.Show(*at, reward, granterService);
    };

    auto& tasksPopup = built.tasksPopup;
    auto& reset = built.reset;
    // The popup is inactive at this point, so the search has to include inactive objects. Without
    // the argument the screen could be missed and stay unconstructed.
    auto* tasksDaily = tasksPopup.GetGameObject().GetComponentInChildren<DailyTasksScreen>(true);
    if (tasksDaily) tasksDaily->Construct(daily, tickets, levels, claim, emit);
    // Gets copies of the same claim and emit functions as the tabbed screen, so a task is claimed
    // in the same way in whichever popup it is shown.
    if (built.onlyDaily) built.onlyDaily->Construct(daily, tickets, levels, claim, emit);
    tasksPopup.Construct(weekly);
    tasksPopup.hideTooltip = [&tooltip] { tooltip.Hide(); };
    std::vector<WeeklyMilestoneTrackWidget*> tracks;
    tasksPopup.GetGameObject().GetComponentsInChildren(tracks, true);
    reset.GetGameObject().GetComponentsInChildren(tracks, true);
    for (auto* track : tracks) {
        // The tracks share one granter and one reward queue, so they do not keep separate books of
        // what is still to be shown.
        track->Construct(granter, queue, &flights, kit.Sprites());
        track->showPreview = preview;
    }
    if (auto* weeklyScreen = tasksPopup.GetGameObject().GetComponentInChildren<WeeklyTasksScreen>(true))
        weeklyScreen->Construct(weekly, tickets, RefreshShownBalance);
    reset.Construct(RefreshShownBalance);
    built.attention.Construct(daily, weekly);
    built.button.Construct(attempts, popups, weekly, events);
    built.toasts.Construct(daily, weekly, attempts, levels, events);
}

} // namespace Frostmere::Runtime::Features::Quests::UI
