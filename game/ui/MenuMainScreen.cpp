#include "game/ui/GameScreenBuilders.h"

#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Shadow.h"
#include "engine/ui/Text.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "game/ui/AttentionNotification.h"
#include "game/ui/MenuBestScoreBar.h"
#include "game/ui/MenuMainUI.h"
#include "game/ui/TweenTranslate.h"
#include "game/ui/WidgetAnimations.h"
#include "engine/ui/CanvasGroup.h"
#include "game/ui/legacy/Transitions.h"

namespace Frostmere::UI {

using namespace Anchor;
using Engine::Vector2;

// The main menu: the title, the level, play, the store, the skins, the chest and the offers' column.
void BuildMainMenu(ScreenKit& kit, Engine::GameObject& screens, const GameScreenCurrencies& currency, GameScreens& s) {
    const std::vector<Currency*> coinsAndGems{currency.coins, currency.gems, currency.tickets};
    auto& menu = ScreenWindow<MenuMainUI>(kit, screens, "Menu", GameState::Menu);
    menu.SetVisibleCurrencies(coinsAndGems);
    s.menu = &menu;
    {
        auto& m = menu.GetGameObject();
        auto& title = kit.Label(m, "Title", "Brindlehop", 96, Palette::Paper);
        // White on snow needs an edge to read.
        auto& edge = title.GetGameObject().AddComponent<Engine::Outline>();
        edge.SetEffectColor({0.14f, 0.20f, 0.31f, 0.9f});
        edge.SetEffectDistance({3, -3});
        ScreenKit::Place(title.GetGameObject(), Top, {0, -110}, {640, 130}, {0.5f, 1});
        // In the right column under the free chest's card, clear of the title and the rider.
        auto& levelPill = kit.PillAt(m, "LevelPill", {TopRight, {-30, -198}, {210, 54}});
        auto& level = kit.Label(levelPill, "Level", "LEVEL {0}", 30, Palette::Gold);
        level.GetRectTransform()->Stretch({10, 10, 2, 14});
        menu.SetLevelLabel(&level);
        BuildMenuBestScoreBar(kit, level.GetGameObject());
        levelPill.AddComponent<Runtime::UI::AppearOnEnable>()._delay = 0.1f;

        // Low and wide, so the rider on the slingshot stays in view above it.
        auto& play = kit.ButtonAt(m, "Play", "PLAY", Palette::Green, Palette::GreenShade, {Bottom, {0, 30}, {420, 140}}, 72);
        OnClick(play, [&menu] { menu.onClickPlay(); });
        // The one button a new player needs: it nudges now and then.
        auto& callToAction = play.GetGameObject().AddComponent<ButtonCTAAnimation>();
        callToAction._playOnEnable = true;
        callToAction._target = play.GetGameObject().Children().back().get();

        // The left column under the settings gear, clear of the booster card sliding in below it.
        auto& store = kit.ButtonAt(m, "Store", "STORE", Palette::Blue, Palette::BlueShade, {TopLeft, {24, -240}, {190, 86}}, 36);
        OnClick(store, [&menu] { menu.OnClickIAPStore(); });
        auto& shop = kit.ButtonAt(m, "Skins", "SKINS", Palette::Orange, Palette::OrangeShade, {TopLeft, {24, -336}, {190, 86}},
                                  36);
        OnClick(shop, [&menu] { menu.onOpenSkinShop(); });
        // The skins shop's badge: something new can be bought.
        auto& shopDot = kit.IconAt(shop.GetGameObject(), "Notification", "circle", {TopRight, {-6, -2}, {34, 34}}, Palette::Red);
        auto& shopBadge = shopDot.GetGameObject().AddComponent<AttentionNotification>();
        shopBadge.doRepeat = true;
        shopDot.GetGameObject().SetActive(false);
        menu.SetShopNotification(&shopBadge);
        // Beside the play button, under the upgrade cards: the right column is the offers'.
        auto& chest = kit.RoundButton(m, "Chest", "chest", Palette::Orange, Palette::OrangeShade, 120);
        ScreenKit::Place(chest.GetGameObject(), Bottom, {330, 46}, {120, 120}, {0.5f, 0});
        OnClick(chest, [&menu] { menu.onClickChest(); });
        menu.SetFeatureButtons(&store.GetGameObject(), &shop.GetGameObject(), &chest.GetGameObject());

        // The offers' column: two buttons show, a third scrolls, over a dark band.
        auto& offersView = kit.Builder().CreateScrollView(m, "Offers", 12);
        ScreenKit::Place(offersView.GetGameObject(), TopRight, {-30, -262}, {170, 440}, {1, 1});
        auto* band = offersView.GetGameObject().GetComponent<Engine::Image>();
        band->SetColor({Palette::Chip.r, Palette::Chip.g, Palette::Chip.b, 0.35f});
        offersView.SetMovementType(Engine::ScrollRect::MovementType::Clamped);
        auto& offers = offersView.Content()->GetGameObject();
        auto& stack = *offers.GetComponent<Engine::VerticalLayoutGroup>();
        stack.SetChildAlignment(Engine::TextAnchor::UpperCenter);
        stack.SetChildControlSize(false, false);
        stack.SetChildForceExpand(false, false);
        menu.SetOffers(&offers, &offersView, {band});
        // Offer buttons come and go: the column settles the frame they do.
        menu.SetOffersLayout(&offers.AddComponent<::ZorOrodUra::DynamicLayoutHelper>());
        menu.SetPostFirstAttemptAreas({&levelPill});
    }
}

// The level-up screen: the name bounces in, the subtitle rises under it.
void BuildLevelUpScreen(ScreenKit& kit, Engine::GameObject& screens, const GameScreenCurrencies& currency) {
    const std::vector<Currency*> coinsAndGems{currency.coins, currency.gems, currency.tickets};
    LevelUpWindow& levelUp = ScreenWindow<LevelUpWindow>(kit, screens, "LevelUp", GameState::LevelUp);
    {
        auto& text = kit.LabelAt(levelUp.GetGameObject(), "Text", "LEVEL UP!", 80, {Top, {0, -140}, {1000, 120}}, Palette::Gold);
        text.GetGameObject().AddComponent<BounceUI>();
        levelUp.SetLabel(&text);
        // The subtitle rises in under the name, the older way.
        auto& subtitle = kit.LabelAt(levelUp.GetGameObject(), "Subtitle", "NEW LOOK!", 44, {Top, {0, -262}, {600, 60}},
                                     Palette::Paper);
        subtitle.GetGameObject().AddComponent<Engine::CanvasGroup>();
        auto& rise = subtitle.GetGameObject().AddComponent<Frostmere::Window>();
        rise.m_closeOnBackPressed = false;
        rise.m_shift = true;
        rise.m_closedShift = {0, -40};
        rise.m_duration = 0.35f;
        rise.m_disableOnFaded = false;
        levelUp.SetSubtitle(&rise);
        levelUp.SetVisibleCurrencies(coinsAndGems);
    }
}

} // namespace Frostmere::UI
