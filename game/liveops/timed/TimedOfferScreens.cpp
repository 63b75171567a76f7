/*
 * Builds the object trees for the chain, piggy bank and Black Friday offers: popups on the popup
 * layer, buttons in the menu's offers area and a shop block. Each builder creates its widgets,
 * collects pointers to them in a Parts struct and passes that to the view component at the end, so
 * the views never search for their widgets. The popups, menu buttons and shop row are left
 * switched off. Widgets belong to their game objects, and the references returned are only
 * borrowed. Creation order matters, since later siblings lie over earlier ones and some builders
 * need what an earlier one made.
 */
#include "game/liveops/timed/TimedOfferScreens.h"

#include "engine/anim/Animator.h"
#include "engine/anim/SkeletonGraphic.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiParticleSystem.h"
#include "engine/ui/SpriteAtlas.h"
#include "game/liveops/timed/ChainArt.h"
#include "game/liveops/blackfriday/ui/BlackFridayViews.h"
#include "game/liveops/chain/ui/ChainOfferViews.h"
#include "game/liveops/piggy/ui/PiggyBankViews.h"
#include "game/shell/utility/CountdownTimerLabel.h"
#include "game/shell/utility/UiTextLabel.h"
#include "game/store/ShopBlocks.h"
#include "game/ui/AttentionNotification.h"
#include "game/ui/MenuMainUI.h"
#include "game/ui/ScreenKit.h"
#include "game/ui/TweenButton.h"
#include "game/ui/UIManager.h"

#include <memory>

namespace Frostmere::Runtime::Features::TimedOffers {

using Engine::Vector2;
using Frostmere::UI::ScreenKit;
using ScheduledOffers::UI::RewardPreviewTooltip;
using ScheduledOffers::UI::RewardSlot;
using ScheduledOffers::UI::ScheduledOfferRewardSlots;
namespace Palette = Frostmere::UI::Palette;
namespace ChainUI = ChainOffer::UI;
namespace PiggyUI = Piggybank::UI;
namespace BFUI = BlackFriday::UI;

// ---- Building the views ----

namespace {

// Anchor points as fractions of the parent, with y going up. Where a call to Place ends in another
// pair, that pair is the child's own pivot, so a Top child with pivot {0.5, 1} hangs down from the
// parent's top edge and takes negative y offsets.
constexpr Vector2 Top{0.5f, 1}, Center{0.5f, 0.5f}, Bottom{0.5f, 0}, TopRight{1, 1}, TopLeft{0, 1};
const Engine::Color Night{0.16f, 0.13f, 0.24f, 1};
const Engine::Color Shade{0.05f, 0.07f, 0.12f, 0.72f};

// Keeps a countdown's text adapter as long as its label.
class CountdownText final : public Engine::Component {
public:
    const char* TypeName() const override { return "CountdownText"; }
    // The countdown holds only a raw pointer to this adapter, so this component has to stay on the
    // label's object for as long as the countdown does.
    std::unique_ptr<Utility::UiTextLabel> text;
};

// Puts the adapter's holder and the countdown on the label's own object, so all three share one
// lifetime. The time replaces {0} in the format: "ENDS IN {0}" keeps its words in front, while the
// menu buttons pass a bare "{0}".
Utility::CountdownTimerLabel& Countdown(Engine::Text& text, const char* format) {
    auto& holder = text.GetGameObject().AddComponent<CountdownText>();
    holder.text = std::make_unique<Utility::UiTextLabel>(text);
    auto& countdown = text.GetGameObject().AddComponent<Utility::CountdownTimerLabel>();
    countdown.label = holder.text.get();
    countdown.format = format;
    countdown.timerFormat = Utility::TimerFormat::TopTwoUnitsDHM;
    return countdown;
}

Engine::GameObject& PopupPanel(ScreenKit& kit, Engine::GameObject& layer, const char* id, Vector2 size, const char* title,
                               Engine::Color band) {
    auto& panel = kit.Panel(layer, id, size, title, band);
    ScreenKit::Place(panel, Center, {0, -10}, size);
    // Switched off before its content is added. That is why later lookups inside a panel pass true
    // to GetComponentInChildren, which includes inactive objects.
    panel.SetActive(false);
    return panel;
}

// Each popup makes one tooltip and shares it among the reward slots of all its cards. Slots takes
// it by reference, so it has to be made before the cards.
RewardPreviewTooltip& Tooltip(ScreenKit& kit, Engine::GameObject& panel) {
    auto& tip = kit.Pill(panel, "ChestTooltip", {520, 70});
    ScreenKit::Place(tip, Center, {0, 160}, {520, 70});
    auto& text = kit.Label(tip, "Text", "", 28);
    text.GetRectTransform()->Stretch({12, 12, 6, 6});
    auto& tooltip = tip.AddComponent<RewardPreviewTooltip>();
    tooltip.SetLabel(&text);
    tip.SetActive(false);
    return tooltip;
}

// A column of reward slots: an icon and its amount each; a chest's shows what it holds.
ScheduledOfferRewardSlots& Slots(ScreenKit& kit, Engine::GameObject& parent, int count, Vector2 at, float size,
                                 RewardPreviewTooltip& tooltip) {
    auto& column = kit.Rect(parent, "Rewards");
    // All measures scale from the slot size. With size 96 and two slots the column is 124.8 wide
    // and 192 high, the second slot starts 96 below the top, and its icon is 57.6 across.
    ScreenKit::Place(column, Center, at, {size * 1.3f, size * static_cast<float>(count)});
    auto& slots = column.AddComponent<ScheduledOfferRewardSlots>();
    std::vector<RewardSlot> parts;
    for (int i = 0; i < count; ++i) {
        auto& slot = kit.Rect(column, "Slot" + std::to_string(i));
        ScreenKit::Place(slot, Top, {0, -size * static_cast<float>(i)}, {size * 1.3f, size}, {0.5f, 1});
        auto& icon = kit.Icon(slot, "Icon", "coin", {size * 0.6f, size * 0.6f});
        ScreenKit::Place(icon.GetGameObject(), Top, {0, -4}, {size * 0.6f, size * 0.6f}, {0.5f, 1});
        auto& amount = kit.Label(slot, "Amount", "", size * 0.28f, Palette::Paper);
        ScreenKit::Place(amount.GetGameObject(), Bottom, {0, 2}, {size * 1.3f, size * 0.34f}, {0.5f, 0});
        auto& tap = slot.AddComponent<Engine::Button>();
        // The slot has no button face of its own to tint, so the press transition is turned off
        // and the button only reports the tap.
        tap.SetTransition(Engine::Selectable::Transition::None);
        parts.push_back({Engine::Ref<Engine::GameObject>(&slot),
                         Engine::Ref<Engine::Image>(&icon),
                         Engine::Ref<Engine::Text>(&amount),
                         Engine::Ref<Engine::Button>(&tap),
                         {}});
    }
    // The parts are moved in only once complete. They refer to objects under this same column, and
    // the atlas goes along with them so that the slots can choose their icons.
    slots.SetSlots(std::move(parts), kit.Sprites());
    slots.SetTooltip(&tooltip);
    slots.SetShortAmounts(true);
    return slots;
}

// Lays the popup out from back to front: backdrop, three cards, then the lock. The pointers
// gathered on the way go to the popup in one SetParts call at the end.
ChainUI::ChainOfferPopup& BuildChainPopup(ScreenKit& kit, Engine::GameObject& layer) {
    auto& panel = PopupPanel(kit, layer, ChainOffer::ChainOfferViews::PopupId, {760, 600}, "CHAIN OFFER", Palette::Blue);
    auto& popup = panel.AddComponent<ChainUI::ChainOfferPopup>();
    popup.SetPopupId(ChainOffer::ChainOfferViews::PopupId);
    popup.SetHiddenScale({0.7f, 0.7f});
    ChainUI::ChainOfferPopup::Parts parts;
    auto& time = kit.Label(panel, "Countdown", "", 30, Palette::Ink, true, false);
    ScreenKit::Place(time.GetGameObject(), Top, {0, -100}, {700, 40}, {0.5f, 1});
    parts.countdown = &Countdown(time, "ENDS IN {0}");
    // Soft rays behind the cards; they swing round as the chain moves on.
    auto& backdrop = kit.Rect(panel, "Backdrop");
    ScreenKit::Place(backdrop, Center, {0, -40}, {560, 560});
    // The child must be named RaysPath, because the tracks of both backdrop clips look it up by
    // that name. The Animator therefore sits on the parent, from which the path is resolved.
    auto& rays = kit.Icon(backdrop, ChainUI::ChainArt::RaysPath, "glow", {560, 560}, {1, 0.86f, 0.4f, 0.45f});
    rays.GetRectTransform()->Stretch({0, 0, 0, 0});
    auto& backdropAnimator = backdrop.AddComponent<Engine::Animator>();
    backdropAnimator.SetController(ChainUI::ChainArt::BuildBackdrop());
    auto& tooltip = Tooltip(kit, panel);
    // Three cards from the current step on, left to right.
    for (int i = 0; i < 3; ++i) {
        auto& card = kit.Rect(panel, "Step" + std::to_string(i));
        // Card centres fall at x = -235, 0 and 235. At 215 wide, neighbours are 20 apart.
        ScreenKit::Place(card, Center, {-235.0f + 235.0f * static_cast<float>(i), -40}, {215, 360});
        auto& group = card.AddComponent<Engine::CanvasGroup>();
        // The rim fills the whole card and shows as a border, since the two panels over it are 199
        // wide and leave 8 on each side. Down the card, 8 + 210 + 130 + 8 = 356 of 360, so 4 of
        // the rim also shows between the panels.
        auto& rim = kit.Icon(card, "Rim", "panel", {215, 360});
        rim.SetPreserveAspect(false);
        rim.GetRectTransform()->Stretch({0, 0, 0, 0});
        auto& upper = kit.Icon(card, "Upper", "panel", {199, 200});
        upper.SetPreserveAspect(false);
        ScreenKit::Place(upper.GetGameObject(), Top, {0, -8}, {199, 210}, {0.5f, 1});
        auto& lower = kit.Icon(card, "Lower", "panel", {199, 130});
        lower.SetPreserveAspect(false);
        ScreenKit::Place(lower.GetGameObject(), Bottom, {0, 8}, {199, 130}, {0.5f, 0});
        // A child of the lower panel, so it moves and hides together with it.
        auto& highlight = kit.Icon(lower.GetGameObject(), "Highlight", "pill", {170, 12});
        highlight.SetPreserveAspect(false);
        ScreenKit::Place(highlight.GetGameObject(), Top, {0, -6}, {170, 12}, {0.5f, 1});
        auto& slots = Slots(kit, card, 2, {0, 62}, 96, tooltip);
        auto& button = kit.Button(card, "Claim", "FREE", Palette::Green, Palette::GreenShade, {180, 84}, 34);
        ScreenKit::Place(button.GetGameObject(), Bottom, {0, 28}, {180, 84}, {0.5f, 0});
        // Created after the slots and the claim button, so that the shade lies over both. Its
        // label is a child, and switching this one object shows or hides the whole locked look.
        auto& locked = kit.Icon(card, "Locked", "white", {215, 360}, Shade);
        locked.SetPreserveAspect(false);
        locked.GetRectTransform()->Stretch({0, 0, 0, 0});
        auto& lockLabel = kit.Label(locked.GetGameObject(), "Label", "LOCKED", 30, Palette::PaperShade);
        ScreenKit::Place(lockLabel.GetGameObject(), Center, {0, 20}, {200, 40});
        auto& widget = card.AddComponent<ChainUI::ChainOfferStepWidget>();
        // The parts are filled by position, so this order must follow the struct's fields. The
        // button's label is fetched from its children because kit.Button returns only the button.
        widget.SetParts({&locked.GetGameObject(), &slots, &button,
                         button.GetGameObject().GetComponentInChildren<Engine::Text>(true), &group, &rim, &upper, &lower,
                         &highlight});
        // Left to right is also step order: entry 0 is the current step and entries 1 and 2 the
        // ones after it.
        parts.stepWidgets.push_back(&widget);
    }
    // The lock over the seam between the current card and the next.
    auto& lock = kit.Rect(panel, "Lock");
    // x = -117.5 is halfway between the first two card centres, -235 and 0. If the card spacing
    // changes, this has to change with it.
    ScreenKit::Place(lock, Center, {-117.5f, 125}, {180, 160});
    auto& skeleton = lock.AddComponent<Engine::SkeletonGraphic>();
    skeleton.SetSkeletonData(ChainUI::ChainArt::BuildLock(), kit.Sprites());
    auto& claimAnimator = lock.AddComponent<ChainUI::ChainOfferClaimAnimator>();
    // The animation names come from the constants BuildLock used, so the two cannot drift apart.
    // The backdrop's animator is passed too, which lets one claim drive both the lock and the
    // rays.
    claimAnimator.SetParts({&skeleton, ChainUI::ChainArt::IdleAnimation, ChainUI::ChainArt::ProgressAnimation,
                            ChainUI::ChainArt::ArriveAnimation, &backdropAnimator});
    parts.claimAnimator = &claimAnimator;
    parts.tooltip = &tooltip;
    parts.closeButton = &kit.CloseButton(panel);
    popup.SetParts(std::move(parts));
    return popup;
}

// Filled by position at the call sites. The strings are plain pointers, so they must outlive the
// build; the callers pass literals.
struct Look {
    const char* icon;
    const char* caption;
    Engine::Color face, shade;
};

// A right-panel button: its icon, caption and countdown, shown through the panel's arrangement.
template <typename TButton>
TButton& BuildButton(ScreenKit& kit, Engine::GameObject& panel, const char* name, const Look& look, int prio,
                     Engine::GameObject** container = nullptr) {
    auto& root = kit.Rect(panel, name);
    // Only the size is set, because the panel's arrangement decides the position.
    root.GetComponent<Engine::RectTransform>()->SetSizeDelta({150, 170});
    auto& box = kit.Rect(root, "Container");
    ScreenKit::Place(box, Center, {0, 0}, {150, 170});
    auto& button = kit.RoundButton(box, "Button", look.icon, look.face, look.shade, 130);
    ScreenKit::Place(button.GetGameObject(), Top, {0, 0}, {130, 130}, {0.5f, 1});
    auto& caption = kit.Label(box, "Caption", look.caption, 22, Palette::Paper);
    // The caption covers 88 to 118 below the top, so it lies across the lower part of the 130-high
    // round button, just above the time pill, which starts at 126.
    ScreenKit::Place(caption.GetGameObject(), Top, {0, -88}, {150, 30}, {0.5f, 1});
    auto& timePill = kit.Pill(box, "Time", {150, 44});
    ScreenKit::Place(timePill, Bottom, {0, 0}, {150, 44}, {0.5f, 0});
    auto& time = kit.Label(timePill, "Value", "", 26, Palette::Gold);
    time.GetRectTransform()->Stretch({6, 6, 4, 4});
    auto& menuButton = root.AddComponent<TButton>();
    // The countdown sits on the pill's label, inside the container. prio is passed on unchanged;
    // the three offers use 15, 25 and 35.
    menuButton.Setup(&button, box.GetComponent<Engine::RectTransform>(), &Countdown(time, "{0}"),
                     Utils::Database::OverrideInfoInt{false, prio, {}});
    if (container) *container = &box;
    root.SetActive(false);
    return menuButton;
}

// Builds a bar whose fill grows from the left, with a mark at three quarters. The component goes
// on the background, so the returned bar stands for the whole widget.
PiggyUI::PiggyBankProgressbar& FillBar(ScreenKit& kit, Engine::GameObject& parent, Vector2 at, Vector2 size, bool labels) {
    auto& back = kit.Icon(parent, "Fill", "pill", size, Palette::PaperShade);
    back.SetPreserveAspect(false);
    ScreenKit::Place(back.GetGameObject(), Center, at, size);
    auto& fill = kit.Icon(back.GetGameObject(), "Bar", "pill", size, Palette::Gold);
    fill.SetPreserveAspect(false);
    // Anchor and pivot are both on the left edge and the width starts at 0, so setting a width
    // makes the fill grow rightwards only. The full width goes to the bar separately, as
    // parts.width.
    ScreenKit::Place(fill.GetGameObject(), {0, 0.5f}, {0, 0}, {0, size.y}, {0, 0.5f});
    auto& mark = kit.Icon(back.GetGameObject(), "Mark", "white", {4, size.y + 10}, Palette::Ink);
    mark.SetPreserveAspect(false);
    // Anchored at 0.75 of the background, so it follows the bar's size: x = 345 on a bar 460 wide,
    // 97.5 on one 130 wide. The extra 10 in height makes it stick out 5 above and below.
    ScreenKit::Place(mark.GetGameObject(), {0.75f, 0.5f}, {0, 0}, {4, size.y + 10});
    auto& full = kit.Label(back.GetGameObject(), "Full", "FULL!", size.y * 0.7f, Palette::RedShade);
    full.GetRectTransform()->Stretch({0, 0, 0, 0});
    auto& bar = back.GetGameObject().AddComponent<PiggyUI::PiggyBankProgressbar>();
    PiggyUI::PiggyBankProgressbar::Parts parts;
    parts.fill = fill.GetRectTransform();
    parts.width = size.x;
    parts.showWhenFull = {&full.GetGameObject()};
    parts.showWhenAbove75 = {&fill.GetGameObject()};
    parts.showWhenAbove75.clear();
    // The popup's large bar asks for the numbers; the small one on the menu button does not, and
    // its two label pointers keep their defaults.
    if (labels) {
        auto& max = kit.Label(back.GetGameObject(), "Max", "", 24, Palette::Ink, true, false);
        ScreenKit::Place(max.GetGameObject(), {1, 0.5f}, {40, 0}, {70, 30});
        auto& threshold = kit.Label(back.GetGameObject(), "Threshold", "", 22, Palette::Ink, true, false);
        ScreenKit::Place(threshold.GetGameObject(), {0.75f, 0}, {0, -18}, {70, 26});
        parts.maxLabel = &max;
        parts.thresholdLabel = &threshold;
    }
    bar.SetParts(std::move(parts));
    return bar;
}

// The bank's explanation: three blocks with dotted arrows between them.
void ExplanationSections(ScreenKit& kit, Engine::GameObject& parent, PiggyUI::InfoSectionsAnimation& animation, float top) {
    const char* lines[] = {"Every ticket you spend drops into the bank.", "Fill it past the mark to break it open.",
                           "All its tickets are yours again - and a bigger bank opens!"};
    for (int i = 0; i < 3; ++i) {
        // One block every 130. With top = 100 the lines start at -100, -230 and -360. A line is 90
        // high and its arrow runs from 92 to 128 below the line's start, just short of the next
        // one.
        const float y = -top - 130.0f * static_cast<float>(i);
        auto& line = kit.Label(parent, "Section" + std::to_string(i), lines[i], 28, Palette::Paper);
        ScreenKit::Place(line.GetGameObject(), Top, {0, y}, {560, 90}, {0.5f, 1});
        // A canvas group on each line and arrow gives the animation one handle for fading that
        // piece, and for an arrow it covers all three dots.
        animation.sections.push_back(&line.GetGameObject().AddComponent<Engine::CanvasGroup>());
        // The last line has nothing to point to, so three sections get two arrows.
        if (i == 2) break;
        auto& arrow = kit.Rect(parent, "Arrow" + std::to_string(i));
        ScreenKit::Place(arrow, Top, {0, y - 92}, {20, 36}, {0.5f, 1});
        for (int dot = 0; dot < 3; ++dot) {
            auto& d = kit.Icon(arrow, "Dot", "circle", {10, 10}, Palette::Gold);
            // The dots shrink as they go down: sizes 10, 8 and 6 at 0, -12 and -24, so the last
            // ends at -30, inside the arrow's height of 36.
            ScreenKit::Place(d.GetGameObject(), Top, {0, -12.0f * static_cast<float>(dot)}, {10 - 2.0f * dot, 10 - 2.0f * dot},
                             {0.5f, 1});
        }
        animation.arrows.push_back(&arrow.AddComponent<Engine::CanvasGroup>());
    }
}

// Stands on the popup layer as a window of its own, not inside the bank's popup, and needs the UI
// manager for its setup. It does not go through PopupPanel, so it makes its own title and is
// hidden by the screen's own SetActive at the end.
PiggyUI::PiggyBankInfoScreen& BuildPiggyInfoWindow(ScreenKit& kit, Engine::GameObject& layer, Frostmere::UI::UIManager& ui) {
    auto& window = kit.Icon(layer, "PiggyBankInfo", "panel", {680, 640}, Night);
    window.SetPreserveAspect(false);
    ScreenKit::Place(window.GetGameObject(), Center, {0, -10}, {680, 640});
    auto& title = kit.Label(window.GetGameObject(), "Title", "HOW THE PIGGY BANK WORKS", 34, Palette::Gold);
    ScreenKit::Place(title.GetGameObject(), Top, {0, -24}, {640, 50}, {0.5f, 1});
    auto& screen = window.GetGameObject().AddComponent<PiggyUI::PiggyBankInfoScreen>();
    screen.SetHiddenScale({0.8f, 0.8f});
    ExplanationSections(kit, window.GetGameObject(), screen.animation, 100);
    auto& gotIt = kit.Button(window.GetGameObject(), "GotIt", "GOT IT", Palette::Green, Palette::GreenShade, {260, 84}, 36);
    ScreenKit::Place(gotIt.GetGameObject(), Bottom, {0, 30}, {260, 84}, {0.5f, 0});
    screen.Setup(&gotIt, &ui);
    screen.SetActive(false, true);
    return screen;
}

// Takes the finished info window because the popup keeps a pointer to it. The popup also gets an
// explanation overlay of its own, so it ends up with two places that show the same text.
PiggyUI::PiggyBankPopup& BuildPiggyPopup(ScreenKit& kit, Engine::GameObject& layer, PiggyUI::PiggyBankInfoScreen& infoWindow) {
    auto& panel = PopupPanel(kit, layer, Piggybank::PiggyBankViews::PopupId, {660, 600}, "PIGGY BANK", Palette::Orange);
    auto& popup = panel.AddComponent<PiggyUI::PiggyBankPopup>();
    popup.SetPopupId(Piggybank::PiggyBankViews::PopupId);
    popup.SetHiddenScale({0.7f, 0.7f});
    PiggyUI::PiggyBankPopup::Parts parts;
    parts.sprites = kit.Sprites();
    auto& timer = kit.Label(panel, "Timer", "", 30, Palette::Ink, true, false);
    ScreenKit::Place(timer.GetGameObject(), Top, {0, -100}, {600, 40}, {0.5f, 1});
    parts.timerText = &timer;
    auto& icon = kit.Icon(panel, "Product", "chest", {180, 180});
    ScreenKit::Place(icon.GetGameObject(), Center, {0, 90}, {180, 180});
    parts.productIcon = &icon;
    auto& ticket = kit.Icon(panel, "Ticket", "ticket", {56, 56});
    ScreenKit::Place(ticket.GetGameObject(), Center, {-50, -30}, {56, 56});
    auto& reward = kit.Label(panel, "Tickets", "0", 48, Palette::Ink, true, false);
    ScreenKit::Place(reward.GetGameObject(), Center, {40, -30}, {140, 60});
    parts.rewardLabel = &reward;
    // The fill spans 460 and the mark falls at 345. This bar shows the maximum and the threshold
    // as numbers.
    parts.progressBar = &FillBar(kit, panel, {-20, -105}, {460, 34}, true);
    auto& buy = kit.Button(panel, "Buy", "BUY", Palette::Green, Palette::GreenShade, {300, 100}, 44);
    ScreenKit::Place(buy.GetGameObject(), Bottom, {0, 30}, {300, 100}, {0.5f, 0});
    parts.buyButton = &buy;
    parts.buyButtonLabel = buy.GetGameObject().GetComponentInChildren<Engine::Text>(true);
    // A child of the buy button stretched over it, so it keeps the button's size. At 0.3 alpha the
    // price stays readable beneath it.
    auto& locked = kit.Icon(buy.GetGameObject(), "Locked", "pill", {300, 100}, {0.05f, 0.07f, 0.12f, 0.3f});
    locked.SetPreserveAspect(false);
    locked.GetRectTransform()->Stretch({0, 0, 0, 0});
    parts.buyLockedOverlay = &locked.GetGameObject();
    auto& info = kit.RoundButton(panel, "Info", "badge", Palette::Blue, Palette::BlueShade, 70);
    // The offset pushes the round button 12 beyond the panel's top left corner.
    ScreenKit::Place(info.GetGameObject(), TopLeft, {-12, 12}, {70, 70}, {0, 1});
    parts.infoButton = &info;
    parts.closeButton = &kit.CloseButton(panel);
    auto& how = kit.Button(panel, "HowItWorks", "HOW IT WORKS", Palette::Blue, Palette::BlueShade, {150, 56}, 18);
    ScreenKit::Place(how.GetGameObject(), {0, 0}, {14, 52}, {150, 56}, {0, 0});
    parts.howItWorksButton = &how;
    // The explanation over the popup.
    auto& overlay = kit.Icon(panel, "Info Screen", "panel", {640, 580}, Night);
    overlay.SetPreserveAspect(false);
    overlay.GetRectTransform()->Stretch({8, 8, 8, 8});
    auto& overlayAnimation = overlay.GetGameObject().AddComponent<PiggyUI::GenericInfoPopupAnimation>();
    ExplanationSections(kit, overlay.GetGameObject(), overlayAnimation.animation, 60);
    auto& gotIt = kit.Button(overlay.GetGameObject(), "GotIt", "GOT IT", Palette::Green, Palette::GreenShade, {260, 84}, 36);
    ScreenKit::Place(gotIt.GetGameObject(), Bottom, {0, 30}, {260, 84}, {0.5f, 0});
    parts.infoScreen = &overlayAnimation;
    parts.infoScreenCloseButton = &gotIt;
    // Hidden only after its text and button are in place; the popup opens it through
    // parts.infoScreen.
    overlay.GetGameObject().SetActive(false);
    parts.infoWindow = &infoWindow;
    popup.SetParts(std::move(parts));
    return popup;
}

// Builds every stage of the reward at once: the bank to tap, the amount, and the next-level
// message with its confirm button. The screen receives all of them as parts and switches between
// them. The currency is passed on by address, so it must outlive this screen.
PiggyUI::PiggyBankRewardScreen& BuildPiggyReward(ScreenKit& kit, Engine::GameObject& layer, Currency& tickets) {
    // The panel title is empty because the heading below is a separate object, which the screen
    // can show or hide by itself.
    auto& panel = PopupPanel(kit, layer, Piggybank::PiggyBankViews::RewardPopupId, {620, 620}, "", Palette::Orange);
    auto& screen = panel.AddComponent<PiggyUI::PiggyBankRewardScreen>();
    screen.SetPopupId(Piggybank::PiggyBankViews::RewardPopupId);
    // A tap outside must not dismiss the popup, so the player leaves it through its own buttons.
    screen.SetAllowBackgroundClose(false);
    screen.SetCurrencyOverride({&tickets});
    PiggyUI::PiggyBankRewardScreen::Parts parts;
    parts.sprites = kit.Sprites();
    parts.tickets = &tickets;
    auto& title = kit.Label(panel, "Title", "YOUR PIGGY BANK", 44, Palette::Ink, true, false);
    ScreenKit::Place(title.GetGameObject(), Top, {0, -40}, {580, 60}, {0.5f, 1});
    parts.title = &title.GetGameObject();
    auto& glow = kit.Icon(panel, "Illustration", "glow", {420, 420}, {1, 0.9f, 0.5f, 1});
    ScreenKit::Place(glow.GetGameObject(), Center, {0, 30}, {420, 420});
    parts.illustration = &glow;
    auto& penguin = kit.Icon(panel, "Penguin", "chest", {260, 260});
    ScreenKit::Place(penguin.GetGameObject(), Center, {0, 30}, {260, 260});
    parts.penguin = &penguin;
    // The same object serves as the picture to tap and as the place dooberSource refers to.
    parts.dooberSource = penguin.GetRectTransform();
    auto& hand = kit.Label(panel, "Hand", "TAP TO BREAK IT!", 34, Palette::OrangeShade, true, false);
    ScreenKit::Place(hand.GetGameObject(), Bottom, {0, 60}, {560, 50}, {0.5f, 0});
    parts.hand = &hand.GetGameObject();
    auto& reward = kit.Label(panel, "Reward", "", 64, Palette::Gold);
    ScreenKit::Place(reward.GetGameObject(), Center, {0, 0}, {400, 90});
    parts.rewardLabel = &reward;
    // Groups the message and the confirm button under one stretched object, so that a single
    // switch shows both. It starts off, since it belongs to the last stage.
    auto& next = kit.Rect(panel, "NextLevel");
    next.GetComponent<Engine::RectTransform>()->Stretch({0, 0, 0, 0});
    auto& nextLabel = kit.Label(next, "Message", "", 32, Palette::Ink, true, false);
    ScreenKit::Place(nextLabel.GetGameObject(), Bottom, {0, 140}, {560, 50}, {0.5f, 0});
    auto& confirm = kit.Button(next, "Confirm", "GREAT!", Palette::Green, Palette::GreenShade, {260, 88}, 38);
    ScreenKit::Place(confirm.GetGameObject(), Bottom, {0, 34}, {260, 88}, {0.5f, 0});
    parts.nextLevelGroup = &next;
    parts.nextLevelLabel = &nextLabel;
    parts.confirmButton = &confirm;
    next.SetActive(false);
    // The whole popup takes the tap.
    auto& tapCover = kit.Icon(panel, "Tap", "white", {620, 620}, {1, 1, 1, 0});
    tapCover.SetPreserveAspect(false);
    tapCover.GetRectTransform()->Stretch({0, 0, 0, 0});
    auto& tap = tapCover.GetGameObject().AddComponent<Engine::Button>();
    tap.SetTransition(Engine::Selectable::Transition::None);
    tapCover.GetGameObject().SetActive(false);
    parts.tapButton = &tap;
    screen.SetParts(std::move(parts));
    // Sparkles as it opens, a burst of tickets at the tap, stars round the next bank.
    auto sparkles = [&](const char* name, const char* sprite, int burst, float rate, std::vector<Engine::Color> colours) {
        auto& object = kit.Rect(panel, name);
        ScreenKit::Place(object, Center, {0, 30}, {10, 10});
        auto& particles = object.AddComponent<Engine::UiParticleSystem>();
        if (kit.Sprites()) particles.SetSprite(kit.Sprites()->Find(sprite));
        particles.settings.burstCount = burst;
        particles.settings.emissionRate = rate;
        particles.settings.duration = 0.8f;
        particles.settings.colors = std::move(colours);
        return &particles;
    };
    PiggyUI::PiggyBankVFXController::Parts vfx;
    vfx.rewardScreen = &screen;
    // The opening effect has 18 particles at once plus 10 a second for 0.8 s, about 8 more. The
    // other two have a rate of 0 and consist of their burst alone.
    vfx.onScreenVisible = {sparkles("OpenSparkles", "star", 18, 10, {Palette::Gold, Palette::Paper})};
    vfx.onCollect = {sparkles("CollectBurst", "ticket", 40, 0, {{1, 1, 1, 1}})};
    vfx.onNextLevel = {sparkles("NextLevelStars", "star", 30, 0, {Palette::Gold, Palette::Orange})};
    // front() needs each list to hold at least one effect. An effect added to a list later would
    // miss this size, as only the first of each is touched.
    for (auto* effect : {vfx.onScreenVisible.front(), vfx.onCollect.front(), vfx.onNextLevel.front()})
        effect->settings.size = {40, 64};
    // Gives the ticket burst its own speed range. This has to come before the move below, after
    // which the lists in vfx may be empty.
    vfx.onCollect.front()->settings.speed = {300, 600};
    panel.AddComponent<PiggyUI::PiggyBankVFXController>().SetParts(std::move(vfx));
    return screen;
}

// Same pattern as the chain popup: one shared tooltip, three cards in a row, then the controls for
// the whole offer along the bottom.
BFUI::BlackFridayPopup& BuildBlackFridayPopup(ScreenKit& kit, Engine::GameObject& layer) {
    auto& panel = PopupPanel(kit, layer, BlackFriday::BlackFridayViews::PopupId, {820, 600}, "BLACK FRIDAY", Night);
    auto& popup = panel.AddComponent<BFUI::BlackFridayPopup>();
    popup.SetPopupId(BlackFriday::BlackFridayViews::PopupId);
    popup.SetHiddenScale({0.7f, 0.7f});
    BFUI::BlackFridayPopup::Parts parts;
    auto& time = kit.Label(panel, "Countdown", "", 30, Palette::Ink, true, false);
    ScreenKit::Place(time.GetGameObject(), Top, {0, -100}, {700, 40}, {0.5f, 1});
    parts.countdown = &Countdown(time, "ENDS IN {0}");
    auto& tooltip = Tooltip(kit, panel);
    parts.tooltip = &tooltip;
    for (int i = 0; i < 3; ++i) {
        auto& card = kit.Icon(panel, "Offer" + std::to_string(i), "panel", {240, 330}, Night);
        card.SetPreserveAspect(false);
        // Centres at x = -255, 0 and 255 with cards 240 wide leave gaps of 15.
        ScreenKit::Place(card.GetGameObject(), Center, {-255.0f + 255.0f * static_cast<float>(i), 10}, {240, 300});
        auto& slots = Slots(kit, card.GetGameObject(), 2, {0, 44}, 84, tooltip);
        auto& count = kit.Label(card.GetGameObject(), "Bought", "", 22, Palette::Gold);
        ScreenKit::Place(count.GetGameObject(), Bottom, {0, 98}, {220, 28}, {0.5f, 0});
        auto& buy = kit.Button(card.GetGameObject(), "Buy", "BUY", Palette::Green, Palette::GreenShade, {200, 80}, 34);
        ScreenKit::Place(buy.GetGameObject(), Bottom, {0, 16}, {200, 80}, {0.5f, 0});
        auto& offerCard = card.GetGameObject().AddComponent<BFUI::BlackFridayOfferCard>();
        // The card is told its index, counting from 0, and offerCards is filled in the same order.
        offerCard.SetParts({i, &buy, buy.GetGameObject().GetComponentInChildren<Engine::Text>(true), &count, &slots});
        parts.offerCards.push_back(&offerCard);
    }
    auto& remaining = kit.Label(panel, "Remaining", "", 26, Palette::Ink, true, false);
    ScreenKit::Place(remaining.GetGameObject(), Bottom, {0, 112}, {700, 34}, {0.5f, 0});
    parts.remainingPurchasesLabel = &remaining;
    auto& buyAll = kit.Button(panel, "BuyAll", "BUY ALL", Palette::Orange, Palette::OrangeShade, {300, 84}, 40);
    ScreenKit::Place(buyAll.GetGameObject(), Bottom, {40, 20}, {300, 84}, {0.5f, 0});
    parts.buyAllButton = &buyAll;
    parts.buyAllPriceLabel = buyAll.GetGameObject().GetComponentInChildren<Engine::Text>(true);
    auto& allCaption = kit.Label(panel, "BuyAllCaption", "ALL THREE", 26, Palette::Ink, true, false);
    ScreenKit::Place(allCaption.GetGameObject(), Bottom, {-250, 62}, {200, 34}, {0.5f, 0});
    auto& original = kit.Label(panel, "OriginalPrice", "", 30, Palette::RedShade, true, false);
    ScreenKit::Place(original.GetGameObject(), Bottom, {-250, 22}, {150, 40}, {0.5f, 0});
    // The strike is a child of the price label, so it disappears with it. Its width is fixed at
    // 130 and does not follow the length of the text.
    auto& strike = kit.Icon(original.GetGameObject(), "Strike", "white", {130, 4}, Palette::RedShade);
    strike.SetPreserveAspect(false);
    ScreenKit::Place(strike.GetGameObject(), Center, {0, 0}, {130, 4});
    parts.originalPriceLabel = &original;
    // The discount's number, with its sign beside it.
    auto& discount = kit.Label(buyAll.GetGameObject(), "Discount", "", 30, Palette::Red, true, false);
    ScreenKit::Place(discount.GetGameObject(), {1, 0.5f}, {80, 12}, {96, 36});
    // Hangs from the number's label, so hiding the discount hides the sign too.
    auto& sign = kit.Label(discount.GetGameObject(), "Sign", "% OFF", 20, Palette::Red, true, false);
    ScreenKit::Place(sign.GetGameObject(), {0.5f, 0}, {0, -14}, {96, 26});
    parts.discountPercentLabel = &discount;
    // Shares the bottom of the panel with the buy-all button: the banner covers heights 36 to 106,
    // the button 20 to 104. It therefore starts hidden.
    auto& soldOut = kit.Label(panel, "SoldOut", "SOLD OUT", 52, Palette::RedShade, true, false);
    ScreenKit::Place(soldOut.GetGameObject(), Bottom, {0, 36}, {500, 70}, {0.5f, 0});
    soldOut.GetGameObject().SetActive(false);
    parts.soldOutBanner = &soldOut.GetGameObject();
    parts.closeButton = &kit.CloseButton(panel);
    popup.SetParts(std::move(parts));
    return popup;
}

// Extends the common menu button with a progress bar, a notification dot and a wobble. BuildButton
// fills box because its address is passed, so it is used below without a check.
PiggyUI::PiggyBankMenuButton& BuildPiggyButton(ScreenKit& kit, Engine::GameObject& panel) {
    Engine::GameObject* box = nullptr;
    auto& button = BuildButton<PiggyUI::PiggyBankMenuButton>(kit, panel, "PiggyBankButton",
                                                             {"chest", "PIGGY", Palette::Orange, Palette::OrangeShade}, 25, &box);
    auto& root = button.GetGameObject();
    PiggyUI::PiggyBankMenuButton::Parts parts;
    parts.sprites = kit.Sprites();
    // BuildButton does not hand out the round button, so it is found again through its
    // TweenButton. Neither lookup is checked for null, so RoundButton must go on creating both
    // that component and an image under it.
    parts.icon =
        box->GetComponentInChildren<Frostmere::UI::TweenButton>(true)->GetGameObject().GetComponentInChildren<Engine::Image>(
            true);
    // Relies on the name "Time" that BuildButton gives the pill. The result is checked before use
    // below, so a renamed pill would quietly stay visible and leave the view without a container.
    parts.timerContainer = box->FindChild("Time");
    parts.progressBar = &FillBar(kit, *box, {0, -10}, {130, 16}, false);
    auto& dot = kit.Icon(*box, "Notification", "circle", {34, 34}, Palette::Red);
    ScreenKit::Place(dot.GetGameObject(), TopRight, {-6, -2}, {34, 34}, {1, 1});
    auto& notification = dot.GetGameObject().AddComponent<Frostmere::UI::AttentionNotification>();
    notification.doRepeat = true;
    dot.GetGameObject().SetActive(false);
    parts.notification = &notification;
    auto& wobble = root.AddComponent<Frostmere::UI::ButtonCTAAnimation>();
    // The component sits on the root but moves only the inner button, so the root that the panel
    // arranges stays still.
    wobble._target = &box->GetComponentInChildren<Frostmere::UI::TweenButton>(true)->GetGameObject();
    parts.wobble = &wobble;
    // The layout element belongs on the root, because that is the object the panel arranges.
    parts.layout = &root.AddComponent<Engine::LayoutElement>();
    if (parts.timerContainer) parts.timerContainer->SetActive(false);
    button.SetParts(std::move(parts));
    return button;
}

} // namespace

// Fills a ready-made offer block from the shop kit with this offer's texts, moves the label for
// the takes left and adds a discount. It is called separately from BuildTimedOfferScreens, and its
// row stays off until someone switches it on.
BlackFriday::UI::BlackFridayShopBlock& BuildBlackFridayShopBlock(Store::ShopBlockKit& blocks) {
    auto parts = blocks.OfferBlockParts("black_friday", Palette::Gold, {Store::ShopSection::Specials, -70});
    auto& row = parts.entry.Object();
    parts.title.SetText("BLACK FRIDAY");
    parts.buy.SetText("SEE DEALS");
    // The takes left, then the buy-all's discount with its sign once the offer has one.
    ScreenKit::Place(parts.cards.GetGameObject(), {0, 0}, {24, 8}, {150, 48}, {0, 0});
    auto& discount = blocks.Kit().Label(row, "Discount", "", 26, Palette::Red, true, false);
    // Along the row, the takes left span x = 24 to 174, the number 180 to 236, and the sign starts
    // 2 after the number's right edge, at 238.
    ScreenKit::Place(discount.GetGameObject(), {0, 0}, {180, 18}, {56, 30}, {0, 0});
    auto& sign = blocks.Kit().Label(discount.GetGameObject(), "Sign", "% OFF", 18, Palette::Red, true, false);
    ScreenKit::Place(sign.GetGameObject(), {1, 0.5f}, {2, 0}, {76, 26}, {0, 0.5f});
    // Hides the sign too, since it is a child of the number.
    discount.GetGameObject().SetActive(false);
    auto& block = row.AddComponent<BlackFriday::UI::BlackFridayShopBlock>();
    // Filled by position; the empty braces keep the second field at its default so that the
    // countdown lands in the third.
    block.SetParts({&parts.buy, {}, &Countdown(parts.countdown, "ENDS IN {0}"), &parts.cards, &discount});
    row.SetActive(false);
    return block;
}

TimedOfferScreenViews BuildTimedOfferScreens(ScreenKit& kit, Engine::GameObject& popupLayer, Frostmere::UI::MenuMainUI& menu,
                                             Frostmere::UI::UIManager& ui, Currency& tickets) {
    // Has to come first, because the bank's popup takes a reference to this window. That also puts
    // it beneath every popup made after it, which is why it is moved to the end of the layer once
    // they all exist.
    auto& infoWindow = BuildPiggyInfoWindow(kit, popupLayer, ui);
    auto& piggyPopup = BuildPiggyPopup(kit, popupLayer, infoWindow);
    auto& chainPopup = BuildChainPopup(kit, popupLayer);
    auto& piggyReward = BuildPiggyReward(kit, popupLayer, tickets);
    auto& blackFridayPopup = BuildBlackFridayPopup(kit, popupLayer);
    // The bank's explanation window opens over its popup.
    infoWindow.GetGameObject().SetAsLastSibling();
    // The menu must already have its offers area, as the pointer is used without a check. All
    // three buttons go into it.
    auto& panel = *menu.OffersArea();
    auto& chainButton = BuildButton<ChainUI::ChainOfferMenuButton>(kit, panel, "ChainOfferButton",
                                                                   {"star", "CHAIN", Palette::Blue, Palette::BlueShade}, 15);
    auto& piggyButton = BuildPiggyButton(kit, panel);
    // Spent tickets dropping into the bank, shown at the menu's left edge.
    auto& ticket = kit.Pill(menu.GetGameObject(), "PiggyBankTicket", {190, 70});
    ScreenKit::Place(ticket, {0, 0.62f}, {24, 0}, {190, 70}, {0, 0.5f});
    auto& icon = kit.Icon(ticket, "Ticket", "ticket", {56, 56});
    ScreenKit::Place(icon.GetGameObject(), {0, 0.5f}, {10, 0}, {56, 56}, {0, 0.5f});
    auto& caption = kit.Label(ticket, "Caption", "+ BANK", 26, Palette::Gold);
    ScreenKit::Place(caption.GetGameObject(), {1, 0.5f}, {-10, 0}, {110, 40}, {1, 0.5f});
    ticket.AddComponent<PiggyUI::PiggyBankTicketAnimation>();
    auto& blackFridayButton = BuildButton<BFUI::BlackFridayMenuButton>(kit, panel, "BlackFridayButton",
                                                                       {"diamond", "BLACK FRIDAY", Night, Palette::Ink}, 35);
    // Groups the views by offer, only as references. They stay valid as long as the popup layer
    // and the menu keep these objects.
    return {{chainPopup, chainButton}, {piggyPopup, piggyButton, piggyReward}, {blackFridayPopup, blackFridayButton}};
}

} // namespace Frostmere::Runtime::Features::TimedOffers
