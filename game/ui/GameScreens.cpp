#include "game/ui/GameScreens.h"

#include "game/config/OverrideInfo.h"

#include "engine/ui/SpriteAtlas.h"
#include "engine/ui/UiParticleSystem.h"
#include "game/ui/MultiplierEffect.h"

#include "game/ui/AttentionNotification.h"
#include "game/ui/TicketMultiplierGameOverWindow.h"
#include "game/ui/WidgetAnimations.h"
#include "game/ui/hud/AirTimeCounterAnimated.h"
#include "game/ui/hud/AirTimeCounterUI.h"
#include "engine/ui/CanvasGroup.h"

#include "engine/ui/Shadow.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SafeArea.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/SpriteAtlas.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "engine/ui/Text.h"
#include "game/shell/currencies/Currency.h"
#include "game/ui/CurrenciesHUD.h"
#include "game/ui/CurrencyLabel.h"
#include "game/ui/CurrencySpendAnimation.h"
#include "game/ui/DesignResolutionScaler.h"
#include "game/ui/CurrencyWidgets.h"
#include "game/ui/CoreLoopPopups.h"
#include "game/ui/PopupId.h"
#include "game/ui/GameOverScoreWindow.h"
#include "game/ui/GameOverUI.h"
#include "game/ui/tally/VictoryTallyView.h"
#include "game/ui/tally/VictoryTallyWindow.h"
#include "game/ui/GameUI.h"
#include "game/ui/MenuMainUI.h"
#include "game/ui/OutOfTicketsPopup.h"
#include "game/ui/PrefsIntLabel.h"
#include "game/ui/TweenTranslate.h"
#include "game/ui/legacy/Transitions.h"
#include "game/ui/PopupManager.h"
#include "game/ui/ProgressBar.h"
#include "game/ui/ScreenKit.h"
#include "game/ui/SlingshotUI.h"
#include "game/ui/TicketMultiplierCurrencyAnimation.h"
#include "game/ui/TweenButton.h"
#include "game/ui/UILayerManager.h"
#include "game/ui/UIManager.h"
#include "game/ui/WindowManager.h"

namespace Frostmere::UI {

using Engine::Vector2;
using Runtime::UI::GameOver::GameOverRewardWidget;

namespace {

constexpr Vector2 TopLeft{0, 1}, Top{0.5f, 1}, TopRight{1, 1}, Left{0, 0.5f}, Center{0.5f, 0.5f}, Right{1, 0.5f},
    BottomLeft{0, 0}, Bottom{0.5f, 0}, BottomRight{1, 0};

template <typename W>
W& Window(ScreenKit& kit, Engine::GameObject& layer, const char* name, GameState state) {
    auto& o = kit.Stretch(layer, name);
    o.SetActive(false);
    auto& window = o.AddComponent<W>();
    window.SetState(state);
    window.SetHiddenScale({1, 1});
    window.SetDuration(0.2f);
    return window;
}

void OnClick(TweenButton& button, std::function<void()> action) { button._onClick.AddPersistentListener(std::move(action)); }

CurrencyLabel& CurrencyChip(ScreenKit& kit, Engine::GameObject& bar, const char* name, Currency* currency,
                            std::string_view sprite) {
    auto& chip = kit.Pill(bar, name, {200, 64});
    auto& holder = kit.Rect(chip, "IconHolder");
    ScreenKit::Place(holder, Left, {8, 0}, {64, 64}, {0, 0.5f});
    auto& icon = kit.Icon(holder, "Icon", sprite, {64, 64});
    icon.GetRectTransform()->Stretch();
    auto& value = kit.Label(chip, "Value", "0", 36);
    value.SetAlignment(Engine::TextAnchor::MiddleCenter);
    value.GetRectTransform()->Stretch({72, 16, 4, 6});
    auto& label = chip.AddComponent<CurrencyLabel>();
    label.Setup(currency, &value, &icon, &holder, kit.Sprites());
    return label;
}

GameOverRewardWidget& RewardLine(ScreenKit& kit, Engine::GameObject& parent, const char* name, std::string_view sprite,
                                 float y) {
    auto& line = kit.Rect(parent, name);
    ScreenKit::Place(line, Top, {0, y}, {460, 68}, {0.5f, 1});
    auto& icon = kit.Icon(line, "Icon", sprite, {64, 64});
    ScreenKit::Place(icon.GetGameObject(), Left, {0, 0}, {64, 64}, {0, 0.5f});
    auto& text = kit.Label(line, "Value", "0", 48, Palette::Ink, true, false);
    text.SetAlignment(Engine::TextAnchor::MiddleLeft);
    text.GetRectTransform()->Stretch({84, 0, 0, 0});
    auto& widget = line.AddComponent<GameOverRewardWidget>();
    widget.SetParts(&text, &icon, kit.Sprites());
    return widget;
}

// Asked on Escape in the menu: leaving is one more key away, staying is the default.
SimplePopup& BuildQuitPrompt(ScreenKit& kit, Engine::GameObject& popups) {
    auto& panel = kit.Panel(popups, "QuitPrompt", {600, 380}, "QUIT GAME?", Palette::Blue);
    auto& popup = panel.AddComponent<SimplePopup>();
    popup.SetPopupId(QuitPromptId);
    popup.SetHiddenScale({0.7f, 0.7f});
    auto& text = kit.Label(panel, "Text", "Your progress is saved.", 36, Palette::Ink, false, false);
    ScreenKit::Place(text.GetGameObject(), Center, {0, 10}, {540, 70});
    auto& quit = kit.Button(panel, "Quit", "QUIT", Palette::Red, Palette::RedShade, {240, 96}, 40);
    ScreenKit::Place(quit.GetGameObject(), Bottom, {-135, 28}, {240, 96}, {0.5f, 0});
    auto& stay = kit.Button(panel, "Stay", "STAY", Palette::Green, Palette::GreenShade, {240, 100}, 40);
    ScreenKit::Place(stay.GetGameObject(), Bottom, {135, 28}, {240, 100}, {0.5f, 0});
    OnClick(quit, [&popup] { popup.GetRuntime().RequestQuit(); });
    OnClick(stay, [&popup] { popup.Close(); });
    return popup;
}

} // namespace

GameScreens BuildGameScreens(Engine::GameObject& root, ScreenKit& kit, const GameScreenCurrencies& currency) {
    GameScreens s;
    s.canvas = &root;
    // Nothing wakes before every part is wired: the caller (or the scope) wakes the root.
    root.SetActive(false);
    if (!root.GetComponent<Engine::RectTransform>()) root.AddComponent<Engine::RectTransform>();
    root.AddComponent<Engine::Canvas>().SetSortOrder(10);
    auto& scaler = root.AddComponent<Engine::CanvasScaler>();
    scaler.SetReferenceResolution(DesignResolution);
    scaler.SetScreenMatchMode(Engine::CanvasScaler::ScreenMatchMode::Expand);

    auto& safe = kit.Stretch(root, "Safe");
    safe.AddComponent<Engine::SafeArea>();
    auto& screens = kit.Stretch(safe, "Screens");
    auto& popups = kit.Stretch(safe, "Popups");
    // Popups are drawn for the whole design resolution: where the safe area is narrower (a notch
    // on the long side), they shrink until they fit inside it.
    auto& popupsFit = popups.AddComponent<DesignResolutionScaler>();
    popupsFit._designTargetResolution = {static_cast<int>(DesignResolution.x), static_cast<int>(DesignResolution.y)};
    auto& bar = kit.Rect(safe, "Currencies");
    ScreenKit::Place(bar, Top, {0, -16}, {1000, 64}, {0.5f, 1});
    // The bar draws above the popups' backdrop.
    auto& barCanvas = bar.AddComponent<Engine::Canvas>();
    barCanvas.SetOverrideSorting(true);
    barCanvas.SetSortOrder(500);

    s.layers = &safe.AddComponent<UILayerManager>();
    s.layers->SetLayerRoot(UILayer::Screen, &screens);
    s.layers->SetLayerRoot(UILayer::Popup, &popups);
    s.layers->SetLayerRoot(UILayer::CurrencyOverlay, &bar);

    // Currency bar.
    auto& row = bar.AddComponent<Engine::HorizontalLayoutGroup>();
    row.SetSpacing(18);
    row.SetChildAlignment(Engine::TextAnchor::MiddleCenter);
    row.SetChildControlSize(false, false);
    row.SetChildForceExpand(false, false);
    bar.AddComponent<CurrenciesHUDLayoutController>().SetLayout(&row);
    for (Currency* c : {currency.coins, currency.gems, currency.tickets, currency.eventIncome})
        if (c && c->_spendAnimation) bar.AddComponent<CurrencySpendAnimation>().Setup(c, &bar);
    std::vector<CurrencyLabel*> labels{&CurrencyChip(kit, bar, "Coins", currency.coins, "coin"),
                                       &CurrencyChip(kit, bar, "Gems", currency.gems, "gem"),
                                       &CurrencyChip(kit, bar, "Tickets", currency.tickets, "ticket")};
    // The event level's coins, shown in the place of the coins while its income upgrade is the active one.
    if (currency.eventIncome) labels.push_back(&CurrencyChip(kit, bar, "EventCoins", currency.eventIncome, "coin"));
    s.currencies = &bar.AddComponent<CurrenciesHUD>();
    s.currencies->SetLabels(labels);
    s.currencies->SetTicketsCurrency(currency.tickets);
    const std::vector<Currency*> coinsAndGems{currency.coins, currency.gems, currency.tickets};

    // Main menu.
    auto& menu = Window<MenuMainUI>(kit, screens, "Menu", GameState::Menu);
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
        auto& levelPill = kit.Pill(m, "LevelPill", {210, 54});
        ScreenKit::Place(levelPill, TopRight, {-30, -198}, {210, 54}, {1, 1});
        auto& level = kit.Label(levelPill, "Level", "LEVEL {0}", 32, Palette::Gold);
        level.GetRectTransform()->Stretch({10, 10, 4, 6});
        menu.SetLevelLabel(&level);
        levelPill.AddComponent<Runtime::UI::AppearOnEnable>()._delay = 0.1f;

        // Low and wide, so the rider on the slingshot stays in view above it.
        auto& play = kit.Button(m, "Play", "PLAY", Palette::Green, Palette::GreenShade, {420, 140}, 72);
        ScreenKit::Place(play.GetGameObject(), Bottom, {0, 30}, {420, 140}, {0.5f, 0});
        OnClick(play, [&menu] { menu.onClickPlay(); });
        // The one button a new player needs: it nudges now and then.
        auto& callToAction = play.GetGameObject().AddComponent<ButtonCTAAnimation>();
        callToAction._playOnEnable = true;
        callToAction._target = play.GetGameObject().Children().back().get();

        // The left column under the settings gear, clear of the booster card sliding in below it.
        auto& store = kit.Button(m, "Store", "STORE", Palette::Blue, Palette::BlueShade, {190, 86}, 36);
        ScreenKit::Place(store.GetGameObject(), TopLeft, {24, -240}, {190, 86}, {0, 1});
        OnClick(store, [&menu] { menu.OnClickIAPStore(); });
        auto& shop = kit.Button(m, "Skins", "SKINS", Palette::Orange, Palette::OrangeShade, {190, 86}, 36);
        ScreenKit::Place(shop.GetGameObject(), TopLeft, {24, -336}, {190, 86}, {0, 1});
        OnClick(shop, [&menu] { menu.onOpenSkinShop(); });
        // The skins shop's badge: something new can be bought.
        auto& shopDot = kit.Icon(shop.GetGameObject(), "Notification", "circle", {34, 34}, Palette::Red);
        ScreenKit::Place(shopDot.GetGameObject(), TopRight, {-6, -2}, {34, 34}, {1, 1});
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
    LevelUpWindow& levelUp = Window<LevelUpWindow>(kit, screens, "LevelUp", GameState::LevelUp);
    {
        auto& text = kit.Label(levelUp.GetGameObject(), "Text", "LEVEL UP!", 80, Palette::Gold);
        ScreenKit::Place(text.GetGameObject(), Top, {0, -140}, {1000, 120}, {0.5f, 1});
        text.GetGameObject().AddComponent<BounceUI>();
        levelUp.SetLabel(&text);
        // The subtitle rises in under the name, the older way.
        auto& subtitle = kit.Label(levelUp.GetGameObject(), "Subtitle", "NEW LOOK!", 44, Palette::Paper);
        ScreenKit::Place(subtitle.GetGameObject(), Top, {0, -262}, {600, 60}, {0.5f, 1});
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

    // Launch screen.
    auto& launchWindow = Window<WindowBase>(kit, screens, "Launch", GameState::Slingshot);
    launchWindow.SetVisibleCurrencies({currency.coins, currency.tickets});
    s.launchWindow = &launchWindow;
    {
        auto& l = launchWindow.GetGameObject();
        auto& hint = kit.Pill(l, "Hint", {620, 72});
        ScreenKit::Place(hint, Top, {0, -110}, {620, 72}, {0.5f, 1});
        auto& hintText = kit.Label(hint, "Text", "PULL BACK AND LET GO!", 38);
        hintText.GetRectTransform()->Stretch({16, 16, 4, 6});
        // The hint drops in with the screen and breathes until the pull.
        auto& drop = hint.AddComponent<ZorOrodUra::UIAnimationHelpers::UIEnableMoveAnimation>();
        drop.moveFromLocalOffset = {0, 30, 0};
        drop.moveDuration = 0.4f;
        auto& glow = hintText.GetGameObject().AddComponent<IdleGlowTween>();
        glow._minAlpha = 0.6f;

        auto& back = kit.RoundButton(l, "Back", "arrow_left", Palette::Red, Palette::RedShade, 100);
        ScreenKit::Place(back.GetGameObject(), TopLeft, {32, -32}, {100, 100}, {0, 1});

        auto& gauge = kit.Rect(l, "Speedometer");
        ScreenKit::Place(gauge, BottomRight, {-40, 40}, {220, 220}, {1, 0});
        auto& ring = kit.Icon(gauge, "Ring", "circle", {220, 220}, Palette::Chip);
        ring.GetRectTransform()->Stretch();
        auto& fill = kit.Icon(gauge, "Fill", "circle", {220, 220}, Palette::Orange);
        fill.GetRectTransform()->Stretch({14, 14, 14, 14});
        fill.SetType(Engine::Image::Type::Filled);
        fill.SetFillMethod(Engine::Image::FillMethod::Radial360);
        fill.SetFillAmount(0);
        auto& hole = kit.Icon(gauge, "Hole", "circle", {150, 150}, {0.12f, 0.18f, 0.30f, 1});
        hole.GetRectTransform()->Stretch({36, 36, 36, 36});
        auto& power = kit.Label(gauge, "Value", "{0}", 56);
        power.GetRectTransform()->Stretch({40, 40, 60, 70});
        auto& caption = kit.Label(gauge, "Caption", "POWER", 24, Palette::Gold);
        caption.GetRectTransform()->Stretch({40, 40, 130, 48});
        auto& speedometer = gauge.AddComponent<SpeedometerUI>();
        speedometer.Setup(&fill, &power, 1, 100);

        // The tickets block: what the next launch costs. The multiplier widget sits above it
        // and fades away while the player pulls.
        auto& tickets = kit.Rect(l, "Tickets");
        ScreenKit::Place(tickets, BottomLeft, {40, 40}, {360, 230}, {0, 0});
        auto& cost = kit.Pill(tickets, "Cost", {220, 84});
        ScreenKit::Place(cost, BottomLeft, {0, 0}, {220, 84}, {0, 0});
        auto& ticketIcon = kit.Icon(cost, "Ticket", "ticket", {72, 72});
        ScreenKit::Place(ticketIcon.GetGameObject(), Left, {14, 0}, {72, 72}, {0, 0.5f});
        auto& bob = ticketIcon.GetGameObject().AddComponent<IdleWiggleTween>();
        bob._positionOffset = {0, 4};
        bob._scaleAmount = 0.04f;
        auto& count = kit.Label(cost, "Count", "1", 44);
        ScreenKit::Place(count.GetGameObject(), Left, {96, 0}, {110, 70}, {0, 0.5f});
        auto& widgetObject = kit.Pill(tickets, "Multiplier", {360, 110});
        ScreenKit::Place(widgetObject, BottomLeft, {0, 110}, {360, 110}, {0, 0});
        auto& minus = kit.RoundButton(widgetObject, "Minus", {}, Palette::Blue, Palette::BlueShade, 84, "-");
        ScreenKit::Place(minus.GetGameObject(), Left, {14, 0}, {84, 84}, {0, 0.5f});
        auto& plus = kit.RoundButton(widgetObject, "Plus", {}, Palette::Blue, Palette::BlueShade, 84, "+");
        ScreenKit::Place(plus.GetGameObject(), Right, {-14, 0}, {84, 84}, {1, 0.5f});
        auto& multiplierLabel = kit.Label(widgetObject, "Value", "x1", 52, Palette::Gold);
        ScreenKit::Place(multiplierLabel.GetGameObject(), Center, {0, 0}, {150, 80});
        auto& widget = widgetObject.AddComponent<TicketMultiplierWidget>();
        widget.Setup(&plus, &minus, {}, &count, &multiplierLabel);
        {
            // Sparkles round the widget that grow with the multiplier, with a burst at each rise.
            auto& effectObject = kit.Stretch(widgetObject, "MultiplierEffect");
            auto& effect = effectObject.AddComponent<UiMultiplierEffect>();
            auto particles = [&](const char* name) -> Engine::UiParticleSystem& {
                auto& o = kit.Stretch(effectObject, name);
                auto& p = o.AddComponent<Engine::UiParticleSystem>();
                if (kit.Sprites()) p.SetSprite(kit.Sprites()->Find("star"));
                p.settings.gravity = {0, 40};
                p.settings.colors = {{1, 0.86f, 0.35f, 0.9f}, {1, 1, 1, 0.9f}};
                return p;
            };
            effect._glow = &particles("Glow");
            auto& burst = particles("Burst");
            burst.settings.burstCount = 18;
            burst.settings.duration = 0.1f;
            burst.settings.speed = {200, 420};
            effect._burst = &burst;
            widget._multiplierEffect = &effect;
        }
        s.ticketMultiplier = &widget;
        // The stack beside the cost: one ticket per step of the multiplier.
        auto& stack = kit.Rect(tickets, "Stack");
        ScreenKit::Place(stack, BottomLeft, {236, 4}, {120, 100}, {0, 0});
        std::vector<std::string> stackPaths;
        std::vector<TicketMultiplierCurrencyAnimation::Pose> rests;
        for (int i = 0; i < 4; ++i) {
            const std::string name = "Ticket" + std::to_string(i + 1);
            auto& ticket = kit.Icon(stack, name, "ticket", {72, 72});
            TicketMultiplierCurrencyAnimation::Pose rest;
            rest.Position = {static_cast<float>(i) * 9 - 12, static_cast<float>(i) * 11 - 14};
            rest.Angle = i % 2 ? -7.0f : 5.0f;
            ticket.GetRectTransform()->SetAnchoredPosition(rest.Position);
            rests.push_back(rest);
            stackPaths.push_back("Stack/" + name);
        }
        auto& stackAnimation = stack.AddComponent<TicketMultiplierCurrencyAnimation>();
        stackAnimation._animationRoot = &tickets;
        stackAnimation._labelTarget = &multiplierLabel.GetGameObject();
        const auto clips = TicketMultiplierCurrencyAnimation::MakeStackClips(
            stackPaths, rests, "Multiplier/Value", stackAnimation._increaseBoundaries, stackAnimation._decreaseBoundaries,
            stackAnimation._increaseImpactTime);
        stackAnimation._increase = clips.increase;
        stackAnimation._decrease = clips.decrease;
        widget.SetCurrencyAnimation(&stackAnimation);

        auto& launch = l.AddComponent<SlingshotUI>();
        launch.Setup(&tickets, &widget, &speedometer);
        OnClick(back, [&launch] { launch.onClickBack(); });
        launchWindow.SetBackAction([&launch] { launch.onClickBack(); });
        s.launch = &launch;
    }

    // Run HUD.
    auto& hudWindow = Window<WindowBase>(kit, screens, "Hud", GameState::Play);
    hudWindow.SetVisibleCurrencies({currency.coins});
    s.hudWindow = &hudWindow;
    {
        auto& h = hudWindow.GetGameObject();
        // The stick's area comes first so every button draws and takes touches above it.
        auto& stickArea = kit.Rect(h, "StickArea");
        stickArea.GetComponent<Engine::RectTransform>()->SetAnchors({0, 0}, {0.5f, 0.75f});
        stickArea.GetComponent<Engine::RectTransform>()->SetOffsetMin({0, 0});
        stickArea.GetComponent<Engine::RectTransform>()->SetOffsetMax({0, 0});
        stickArea.AddComponent<Engine::Image>().SetColor({1, 1, 1, 0});
        auto& base = kit.Icon(stickArea, "Base", "circle", {220, 220}, {1, 1, 1, 0.25f});
        ScreenKit::Place(base.GetGameObject(), Center, {0, 0}, {220, 220});
        auto& knob = kit.Icon(base.GetGameObject(), "Knob", "circle", {110, 110}, {1, 1, 1, 0.85f});
        ScreenKit::Place(knob.GetGameObject(), Center, {0, 0}, {110, 110});
        auto& stick = stickArea.AddComponent<OnScreenStick>();
        stick.Setup(base.GetRectTransform(), knob.GetRectTransform());
        s.stick = &stick;

        auto& distancePill = kit.Pill(h, "Distance", {300, 90});
        ScreenKit::Place(distancePill, Top, {0, -100}, {300, 90}, {0.5f, 1});
        auto& distance = kit.Label(distancePill, "Value", "0m", 60);
        distance.GetRectTransform()->Stretch({12, 12, 4, 8});

        auto& speedPill = kit.Pill(h, "Speed", {290, 100});
        ScreenKit::Place(speedPill, BottomRight, {-40, 40}, {290, 100}, {1, 0});
        auto& track = kit.Icon(speedPill, "Track", "white", {230, 24}, {1, 1, 1, 0.2f});
        track.SetPreserveAspect(false);
        ScreenKit::Place(track.GetGameObject(), Left, {30, -20}, {230, 24}, {0, 0.5f});
        auto& fill = kit.Icon(speedPill, "Fill", "white", {230, 24}, Palette::Green);
        fill.SetPreserveAspect(false);
        ScreenKit::Place(fill.GetGameObject(), Left, {30, -20}, {230, 24}, {0, 0.5f});
        fill.SetType(Engine::Image::Type::Filled);
        fill.SetFillMethod(Engine::Image::FillMethod::Horizontal);
        fill.SetFillAmount(0);
        auto& speedValue = kit.Label(speedPill, "Value", "{0}", 40);
        speedValue.SetAlignment(Engine::TextAnchor::MiddleLeft);
        ScreenKit::Place(speedValue.GetGameObject(), Left, {30, 16}, {110, 50}, {0, 0.5f});
        auto& unit = kit.Label(speedPill, "Unit", "km/h", 28, Palette::Gold);
        unit.SetAlignment(Engine::TextAnchor::MiddleLeft);
        ScreenKit::Place(unit.GetGameObject(), Left, {150, 16}, {110, 50}, {0, 0.5f});
        auto& gauge = speedPill.AddComponent<FillProgressBar>();
        gauge.SetFillImage(&fill);
        gauge._maxValue = GameUI::GaugeFullSpeed * GameUI::MetresPerSecondToKmh;
        gauge.SetLabel(&speedValue);

        auto& boost = kit.RoundButton(h, "Boost", "arrow_up", Palette::Orange, Palette::OrangeShade, 170, "");
        ScreenKit::Place(boost.GetGameObject(), BottomRight, {-70, 230}, {170, 170}, {1, 0});
        auto& boostCaption = kit.Label(boost.GetGameObject(), "Caption", "BOOST", 30);
        ScreenKit::Place(boostCaption.GetGameObject(), Bottom, {0, -8}, {170, 40}, {0.5f, 1});
        // White on snow needs an edge to read, as the title has.
        auto& captionEdge = boostCaption.GetGameObject().AddComponent<Engine::Outline>();
        captionEdge.SetEffectColor({0.14f, 0.20f, 0.31f, 0.9f});
        captionEdge.SetEffectDistance({2, -2});
        boost.GetGameObject().SetActive(false);

        auto& restart = kit.Button(h, "Restart", "RETRY", Palette::Blue, Palette::BlueShade, {170, 84}, 34);
        ScreenKit::Place(restart.GetGameObject(), TopRight, {-32, -32}, {170, 84}, {1, 1});

        // The flight's coins, under the distance while in the air, between arrows that slide in.
        auto& airRoot = kit.Rect(h, "AirTime");
        ScreenKit::Place(airRoot, Top, {0, -206}, {260, 80}, {0.5f, 1});
        auto& arrows = kit.Stretch(airRoot, "Arrows");
        auto& arrowsGroup = arrows.AddComponent<Engine::CanvasGroup>();
        auto& airPill = kit.Pill(arrows, "Back", {260, 80});
        airPill.GetComponent<Engine::RectTransform>()->Stretch();
        auto arrow = [&](const char* name, const char* sprite, float x, float size) -> Engine::Image& {
            auto& a = kit.Icon(arrows, name, sprite, {size, size}, Palette::Gold);
            ScreenKit::Place(a.GetGameObject(), Center, {x, 0}, {size, size});
            return a;
        };
        AirTimeCounterUI_B::Parts airParts;
        airParts.LeftOuter = &arrow("LeftOuter", "arrow_right", -196, 40);
        airParts.LeftInner = &arrow("LeftInner", "arrow_right", -160, 48);
        airParts.RightInner = &arrow("RightInner", "arrow_left", 160, 48);
        airParts.RightOuter = &arrow("RightOuter", "arrow_left", 196, 40);
        airParts.Arrows = &arrowsGroup;
        auto& airIcon = kit.Icon(airRoot, "Icon", "coin", {56, 56});
        ScreenKit::Place(airIcon.GetGameObject(), Left, {44, 0}, {56, 56});
        airParts.TitleLogo = &airIcon;
        auto& airLabel = kit.Label(airRoot, "Value", "", 46, Palette::Paper);
        ScreenKit::Place(airLabel.GetGameObject(), Center, {30, 0}, {170, 70});
        airParts.Label = &airLabel;
        auto& airTime = airRoot.AddComponent<AirTimeCounterUI_B>();
        airTime._tierColors = {Engine::Color(1, 1, 1, 1), Palette::Gold, Palette::Orange, Engine::Color(1, 0.45f, 0.75f, 1)};
        airTime.Setup(airParts, {"+{0}"});
        s.airTime = &airTime;
        // The event levels' counter: one fading pill with the income currency's icon in the same place.
        auto& plainRoot = kit.Pill(h, "AirTimePlain", {220, 72});
        ScreenKit::Place(plainRoot, Top, {0, -210}, {220, 72}, {0.5f, 1});
        auto& plainGroup = plainRoot.AddComponent<Engine::CanvasGroup>();
        auto& plainIcon = kit.Icon(plainRoot, "Icon", "coin", {52, 52});
        ScreenKit::Place(plainIcon.GetGameObject(), Left, {14, 0}, {52, 52}, {0, 0.5f});
        auto& plainLabel = kit.Label(plainRoot, "Value", "", 40, Palette::Paper);
        ScreenKit::Place(plainLabel.GetGameObject(), Center, {30, 0}, {140, 64});
        auto& plain = plainRoot.AddComponent<AirTimeCounterUI>();
        plain.Setup(&plainLabel, &plainGroup, {"+{0}"});
        plainRoot.SetActive(false);
        auto& counters = h.AddComponent<AirTimeCounterChoice>();
        counters.Setup(&airRoot, &plainRoot);
        s.airTimeChoice = &counters;

        // The level's progress up the left edge, with the best distance and the pickups ahead.
        auto& progress = kit.Pill(h, "Progress", {44, 420});
        ScreenKit::Place(progress, Left, {40, 0}, {44, 420}, {0, 0.5f});
        auto& progressFill = kit.Icon(progress, "Fill", "white", {28, 0}, Palette::Green);
        progressFill.SetPreserveAspect(false);
        ScreenKit::Place(progressFill.GetGameObject(), Bottom, {0, 0}, {28, 0}, {0.5f, 0});
        auto& markers = kit.Rect(progress, "Markers");
        markers.GetComponent<Engine::RectTransform>()->Stretch({0, 0, 0, 0});
        auto& best = kit.Icon(progress, "Best", "star", {40, 40}, Palette::Gold);
        ScreenKit::Place(best.GetGameObject(), Bottom, {0, 0}, {40, 40}, {0.5f, 0.5f});
        best.GetGameObject().SetActive(false);
        // The percentage sits over the snow: on a dark chip of its own, white on white never reads.
        auto& percentChip = kit.Pill(progress, "ValueChip", {84, 40});
        ScreenKit::Place(percentChip, Top, {0, 36}, {84, 40}, {0.5f, 0});
        auto& percent = kit.Label(percentChip, "Value", "0%", 28);
        ScreenKit::Place(percent.GetGameObject(), Center, {0, 0}, {84, 40});
        s.progressBar = &progress;
        s.progressFill = progressFill.GetRectTransform();
        s.progressBest = best.GetRectTransform();
        s.progressMarkers = markers.GetComponent<Engine::RectTransform>();
        s.progressLabel = &percent;

        auto& hud = h.AddComponent<GameUI>();
        hud.Setup(&boost.GetGameObject(), &gauge, &unit, {"mph", "km/h"}, &distance);
        OnClick(boost, [&hud] { hud.onClickBoost(); });
        OnClick(restart, [&hud] { hud.onClickRestart(); });
        s.hud = &hud;
    }

    // Level end.
    auto& gameOverWindow = Window<WindowBase>(kit, screens, "GameOver", GameState::GameOver);
    gameOverWindow.SetVisibleCurrencies({currency.coins, currency.gems});
    s.gameOverWindow = &gameOverWindow;
    {
        auto& g = gameOverWindow.GetGameObject();
        auto& scorePanel = kit.Panel(g, "Score", {560, 520}, "GREAT RIDE!", Palette::Blue);
        ScreenKit::Place(scorePanel, Center, {0, -30}, {560, 520});
        scorePanel.SetActive(false);
        auto& score = scorePanel.AddComponent<GameOverScoreWindow>();
        score.SetHiddenScale({0.8f, 0.8f});
        GameOverScoreWindow::Parts parts;
        // The lines stack, so a run without air time leaves no gap.
        auto& lines = kit.Rect(scorePanel, "Lines");
        ScreenKit::Place(lines, Top, {0, -116}, {460, 230}, {0.5f, 1});
        auto& stack = lines.AddComponent<Engine::VerticalLayoutGroup>();
        stack.SetSpacing(8);
        stack.SetChildAlignment(Engine::TextAnchor::UpperCenter);
        stack.SetChildControlSize(false, false);
        stack.SetChildForceExpand(false, false);
        parts.finalScore = &RewardLine(kit, lines, "Coins", "coin", 0);
        parts.bonus = &RewardLine(kit, lines, "AirBonus", "coin", 0);
        parts.finalGems = &RewardLine(kit, lines, "Gems", "gem", 0);
        auto& rvText = kit.Label(scorePanel, "Multiplier", "x3", 96, Palette::Gold);
        ScreenKit::Place(rvText.GetGameObject(), Center, {180, 60}, {200, 120});
        parts.rvText = &rvText;
        auto& triple = kit.Button(scorePanel, "Triple", "x3 COINS", Palette::Orange, Palette::OrangeShade, {300, 100}, 40);
        ScreenKit::Place(triple.GetGameObject(), Bottom, {0, 130}, {300, 100}, {0.5f, 0});
        parts.rvButton = &triple.GetGameObject();
        auto& tripleBonus = kit.Button(scorePanel, "TripleBonus", "x6 ALL", Palette::Orange, Palette::OrangeShade, {300, 100}, 40);
        ScreenKit::Place(tripleBonus.GetGameObject(), Bottom, {0, 130}, {300, 100}, {0.5f, 0});
        parts.rvBonusButton = &tripleBonus.GetGameObject();
        auto& noThanks = kit.Button(scorePanel, "NoThanks", "NO THANKS", Palette::Blue, Palette::BlueShade, {300, 90}, 34);
        ScreenKit::Place(noThanks.GetGameObject(), Bottom, {0, 28}, {300, 90}, {0.5f, 0});
        parts.rvContinueButton = &noThanks.GetGameObject();
        noThanks.SetFocusFirst(true); // Enter goes on, never into an advert
        auto& cont = kit.Button(scorePanel, "Continue", "CONTINUE", Palette::Green, Palette::GreenShade, {340, 110}, 44);
        ScreenKit::Place(cont.GetGameObject(), Bottom, {0, 40}, {340, 110}, {0.5f, 0});
        parts.continueButton = &cont.GetGameObject();
        // The auto-triple perk's time left, counting down while the window shows.
        auto& perkTimer = kit.Pill(scorePanel, "AutoTriple", {300, 52});
        ScreenKit::Place(perkTimer, Bottom, {0, 140}, {300, 52}, {0.5f, 0});
        auto& perkCountdown = kit.Label(perkTimer, "Countdown", "", 30, Palette::Gold);
        perkCountdown.GetRectTransform()->Stretch();
        perkTimer.SetActive(false);
        parts.autoTripleCoinsTimer = &perkTimer;
        parts.autoTripleCoinsCountdown = &perkCountdown;
        score.SetParts(parts);
        OnClick(triple, [&score] { score.onClickCollectRewarded(); });
        OnClick(tripleBonus, [&score] { score.onClickCollectRewarded(); });
        OnClick(noThanks, [&score] { score.CollectCoins(); });
        OnClick(cont, [&score] { score.CollectCoins(); });
        s.scoreWindow = &score;

        auto& completeRoot = kit.Stretch(g, "LevelComplete");
        completeRoot.SetActive(false);
        auto& reset = completeRoot.AddComponent<GameOverResetWindow>();
        auto& completed = kit.Label(completeRoot, "Title", "LEVEL {0} COMPLETE!", 72, Palette::Gold);
        ScreenKit::Place(completed.GetGameObject(), Top, {0, -110}, {1100, 110}, {0.5f, 1});
        auto& gemsPanel = kit.Panel(completeRoot, "GemsPanel", {480, 400}, "REWARD", Palette::Green);
        ScreenKit::Place(gemsPanel, Center, {0, -60}, {480, 400});
        gemsPanel.SetActive(false);
        auto& gemsWindow = gemsPanel.AddComponent<TweenWindow>();
        auto& gemIcon = kit.Icon(gemsPanel, "Gem", "gem", {110, 110});
        ScreenKit::Place(gemIcon.GetGameObject(), Center, {-80, 10}, {110, 110});
        auto& gemsText = kit.Label(gemsPanel, "Value", "+{0}", 64, Palette::Ink, true, false);
        ScreenKit::Place(gemsText.GetGameObject(), Center, {70, 10}, {200, 90});
        auto& collect = kit.Button(gemsPanel, "Collect", "COLLECT", Palette::Green, Palette::GreenShade, {300, 100}, 42);
        ScreenKit::Place(collect.GetGameObject(), Bottom, {0, 28}, {300, 100}, {0.5f, 0});
        auto& sledPanel = kit.Panel(completeRoot, "SledPanel", {480, 400}, "NEW SLED!", Palette::Orange);
        ScreenKit::Place(sledPanel, Center, {0, -60}, {480, 400});
        sledPanel.SetActive(false);
        auto& sledWindow = sledPanel.AddComponent<TweenWindow>();
        auto& star = kit.Icon(sledPanel, "Star", "star", {140, 140}, Palette::Gold);
        ScreenKit::Place(star.GetGameObject(), Center, {0, 20}, {140, 140});
        // The next sled in 3D, where the scene has a stage for it; the star otherwise.
        auto& sledPicture = kit.Rect(sledPanel, "SledPicture");
        ScreenKit::Place(sledPicture, Center, {0, 24}, {230, 230});
        auto& sledImage = sledPicture.AddComponent<Engine::RawImage>();
        sledImage.SetFlipVertical(true);
        sledImage.SetRaycastTarget(false);
        auto& next = kit.Button(sledPanel, "Continue", "CONTINUE", Palette::Green, Palette::GreenShade, {300, 100}, 42);
        ScreenKit::Place(next.GetGameObject(), Bottom, {0, 28}, {300, 100}, {0.5f, 0});
        GameOverResetWindow::Parts resetParts;
        resetParts.coins = currency.coins;
        resetParts.diamonds = currency.gems;
        resetParts.scoreWindow = &gemsWindow;
        resetParts.sledWindow = &sledWindow;
        resetParts.scoreText = &gemsText;
        resetParts.levelCompletedText = &completed;
        reset.SetParts(resetParts);
        OnClick(collect, [&reset] { reset.Collect(); });
        OnClick(next, [&reset] { reset.Continue(); });
        // Escape does what the button in view does, so no reward is skipped on the way out.
        gameOverWindow.SetBackAction([&score, &reset, &gemsPanel, &sledPanel] {
            if (score.GetGameObject().ActiveInHierarchy()) score.CollectCoins();
            else if (gemsPanel.ActiveInHierarchy()) reset.Collect();
            else if (sledPanel.ActiveInHierarchy()) reset.Continue();
        });
        s.resetWindow = &reset;

        // The other level-end window, with the ticket multiplier's own row; no flow opens it yet.
        {
            using Runtime::UI::GameOver::GameOverTotalPanel;
            using Runtime::UI::GameOver::TicketMultiplierGameOverWindow;
            auto& panel = kit.Panel(g, "TicketMultiplier", {620, 610}, "GREAT RIDE!", Palette::Blue);
            ScreenKit::Place(panel, Center, {0, -46}, {620, 610});
            panel.SetActive(false);
            auto& window = panel.AddComponent<TicketMultiplierGameOverWindow>();
            window.SetHiddenScale({0.8f, 0.8f});
            TicketMultiplierGameOverWindow::Parts p;
            auto& summary = kit.Rect(panel, "Summary");
            ScreenKit::Place(summary, Top, {0, -112}, {520, 400}, {0.5f, 1});
            p.summaryRoot = &summary;
            p.coins = &RewardLine(kit, summary, "Coins", "coin", 0);
            p.gems = &RewardLine(kit, summary, "Gems", "gem", -72);
            auto& bonusRow = kit.Rect(summary, "Bonus");
            ScreenKit::Place(bonusRow, Top, {0, -150}, {520, 250}, {0.5f, 1});
            p.bonusRow = &bonusRow;
            auto& energy = kit.Pill(bonusRow, "Energy", {520, 150});
            ScreenKit::Place(energy, Top, {0, 0}, {520, 150}, {0.5f, 1});
            p.energyRoot = &energy;
            auto& ticket = kit.Icon(energy, "Ticket", "ticket", {64, 64});
            ScreenKit::Place(ticket.GetGameObject(), Left, {24, 0}, {64, 64}, {0, 0.5f});
            auto& energyLabel = kit.Label(energy, "Multiplier", "x1", 48, Palette::Gold);
            ScreenKit::Place(energyLabel.GetGameObject(), Left, {96, 0}, {110, 70}, {0, 0.5f});
            p.energyMultiplierLabel = &energyLabel;
            auto& energyLines = kit.Rect(energy, "Lines");
            ScreenKit::Place(energyLines, Right, {-10, 0}, {300, 140}, {1, 0.5f});
            p.multiplierCoins = &RewardLine(kit, energyLines, "Coins", "coin", -4);
            p.multiplierGems = &RewardLine(kit, energyLines, "Gems", "gem", -72);
            for (auto* line : {p.multiplierCoins, p.multiplierGems}) {
                line->GetGameObject().GetComponent<Engine::RectTransform>()->SetSizeDelta({300, 68});
                line->Text()->SetColor(Palette::Paper); // light on the dark row
            }
            p.airBonus = &RewardLine(kit, bonusRow, "AirBonus", "coin", -170);
            auto& tmTriple = kit.Button(panel, "Triple", "x3 WATCH", Palette::Orange, Palette::OrangeShade, {300, 96}, 38);
            ScreenKit::Place(tmTriple.GetGameObject(), Bottom, {-160, 32}, {300, 96}, {0.5f, 0});
            p.tripleItRv = &tmTriple.GetGameObject();
            auto& tmTripleBonus = kit.Button(panel, "TripleBonus", "", Palette::Orange, Palette::OrangeShade, {300, 96}, 38);
            ScreenKit::Place(tmTripleBonus.GetGameObject(), Bottom, {-160, 32}, {300, 96}, {0.5f, 0});
            auto& bonusLabel = kit.Label(tmTripleBonus.GetGameObject(), "Bonus", "x2", 30, Palette::Gold);
            ScreenKit::Place(bonusLabel.GetGameObject(), Left, {50, 0}, {90, 60});
            auto& totalLabel = kit.Label(tmTripleBonus.GetGameObject(), "Total", "x6", 42, Palette::Paper);
            ScreenKit::Place(totalLabel.GetGameObject(), Center, {40, 0}, {180, 70});
            p.tripleItRvLeachers = &tmTripleBonus.GetGameObject();
            p.tripleItBonusLabel = &bonusLabel;
            p.tripleItTotalLabel = &totalLabel;
            auto& perk = kit.Pill(panel, "AutoTriple", {300, 52});
            ScreenKit::Place(perk, Bottom, {-160, 52}, {300, 52}, {0.5f, 0});
            auto& perkText = kit.Label(perk, "Countdown", "", 30, Palette::Gold);
            perkText.GetRectTransform()->Stretch();
            p.tripleItActive = &perk;
            p.autoTripleCountdown = &perkText;
            auto& result = kit.Label(panel, "Result", "", 90, Palette::Gold);
            ScreenKit::Place(result.GetGameObject(), Center, {190, 70}, {200, 120});
            p.tripleItResultLabel = &result;
            auto& tmContinue = kit.Button(panel, "Continue", "CONTINUE", Palette::Green, Palette::GreenShade, {260, 96}, 38);
            ScreenKit::Place(tmContinue.GetGameObject(), Bottom, {160, 32}, {260, 96}, {0.5f, 0});
            tmContinue.SetFocusFirst(true); // Enter goes on, never into an advert
            p.continueButton = &tmContinue.GetGameObject();
            auto& total = kit.Rect(panel, "Total");
            ScreenKit::Place(total, Top, {0, -150}, {520, 200}, {0.5f, 1});
            auto& totalPanel = total.AddComponent<GameOverTotalPanel>();
            totalPanel.SetWidgets({&RewardLine(kit, total, "Coins", "coin", 0), &RewardLine(kit, total, "Gems", "gem", -90)});
            total.SetActive(false);
            p.totalPanel = &totalPanel;
            window.SetParts(p);
            OnClick(tmTriple, [&window] { window.OnClickTriple(); });
            OnClick(tmTripleBonus, [&window] { window.OnClickTriple(); });
            OnClick(tmContinue, [&window] { window.CollectCoins(); });
            s.ticketMultiplierWindow = &window;
        }

        // The victory tally, over the game-over window.
        auto& tallyRoot = kit.Stretch(g, "VictoryTally");
        tallyRoot.SetActive(false);
        auto& tally = tallyRoot.AddComponent<Runtime::UI::GameOver::VictoryTallyWindow>();
        Runtime::UI::GameOver::VictoryTallyView::Build(kit, tallyRoot, tally);
        s.tallyWindow = &tally;

        // On the always-active layer, so it hears a run's end while its window is still hidden.
        auto& gameOver = screens.AddComponent<GameOverUI>();
        gameOver.Setup(&gameOverWindow, &score, &reset);
        gameOver.SetTallyWindow(&tally);
        gameOver.SetSledPicture(&sledImage, &star.GetGameObject());
        // Confetti over the end screens, for the scene to play; off whenever the screens come back.
        auto& confetti = kit.Stretch(g, "Confetti");
        const Engine::Color pieces[] = {Palette::Gold, Palette::Red, Palette::Blue, Palette::Green};
        for (int i = 0; i < 16; ++i) {
            auto& piece = kit.Icon(confetti, "Piece", i % 2 ? "star" : "snowflake", {28, 28}, pieces[i % 4]);
            ScreenKit::Place(piece.GetGameObject(), {(static_cast<float>(i) + 0.5f) / 16.0f, 1}, {0, -40.0f - 37.0f * static_cast<float>(i % 5)},
                             {28, 28});
            piece.SetRaycastTarget(false);
        }
        confetti.SetActive(false);
        gameOver.SetConfetti(&confetti);
        s.gameOver = &gameOver;
    }

    // Popups.
    {
        auto& dim = kit.Builder().CreateImage(popups, "Dim", "white", {0.05f, 0.08f, 0.16f, 1});
        dim.GetRectTransform()->Stretch({-400, -400, -400, -400});
        auto& dimButton = dim.GetGameObject().AddComponent<Engine::Button>();
        dimButton.SetTransition(Engine::Selectable::Transition::None);
        dimButton.SetNavigable(false); // the keyboard stays on the popup's own buttons

        auto& panel = kit.Panel(popups, "OutOfTickets", {560, 440}, "OUT OF TICKETS", Palette::Red);
        auto& popup = panel.AddComponent<OutOfTicketsPopup>();
        popup.SetPopupId("OutOfTickets");
        popup.SetHiddenScale({0.7f, 0.7f});
        auto& icon = kit.Icon(panel, "Ticket", "ticket", {130, 130});
        ScreenKit::Place(icon.GetGameObject(), Center, {0, 40}, {130, 130});
        icon.GetGameObject().AddComponent<ScaleInTween>()._delay = 0.1f;
        // The balance on the ticket counts up as the refill arrives.
        auto& balance = kit.Label(icon.GetGameObject(), "Balance", "0", 44, Palette::Paper, true, false);
        balance.GetRectTransform()->Stretch();
        auto& balanceLabel = balance.GetGameObject().AddComponent<PrefsIntLabel>();
        balanceLabel.Setup(&balance, currency.tickets);
        auto& message = kit.Label(panel, "Message", "OUT OF TICKETS!", 40, Palette::Ink, true, false);
        ScreenKit::Place(message.GetGameObject(), Center, {0, -60}, {500, 60});
        auto& ok = kit.Button(panel, "Ok", "OK", Palette::Green, Palette::GreenShade, {260, 96}, 44);
        ScreenKit::Place(ok.GetGameObject(), Bottom, {0, 28}, {260, 96}, {0.5f, 0});
        auto& view = panel.AddComponent<OutOfTicketsUI>();
        view.SetParts(&icon, &message, nullptr, nullptr);
        view._ticketsCurrency = currency.tickets;
        view._defaultColourText = Palette::Ink;
        view._targetColourText = Palette::GreenShade;
        view._happyPunch = &message.GetGameObject().AddComponent<PunchScale>();
        OnClick(ok, [&popup] { popup.Close(); });
        s.outOfTickets = &popup;
        s.settings = BuildSettingsScreen(kit, popups, menu.GetGameObject());
        s.quitPrompt = &BuildQuitPrompt(kit, popups);

        auto& manager = popups.AddComponent<PopupManager>();
        manager.SetDim(&dim);
        dimButton.OnClick.AddPersistentListener([&manager] { manager.CloseTop(); });
        s.popupManager = &manager;
    }

    // Managers.
    s.windowManager = &screens.AddComponent<WindowManager>();
    auto& uiManager = safe.AddComponent<UIManager>();
    uiManager.SetLayers(&screens, &popups, nullptr);
    uiManager.SetCurrenciesHUD(s.currencies);
    uiManager.SetDefaultCurrencies(currency.coins, currency.tickets);
    // Remote data may turn the out-of-tickets popup after the last ticket off.
    uiManager.SetShowPopupAfterLastTicket(
        [flag = Runtime::Utils::Database::OverrideInfoBool(true, true, {"Economy", "show_popup_after_last_ticket", "value"})] {
            return flag.Get();
        });
#if !defined(__ANDROID__)
    // A desktop game is left from its menu; a phone's is left by the system's own gesture.
    uiManager.SetQuitPrompt([manager = s.popupManager] { manager->Enqueue(PopupId(QuitPromptId), "escape"); });
#endif
    s.uiManager = &uiManager;
    return s;
}

} // namespace Frostmere::UI
