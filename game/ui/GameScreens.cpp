#include "game/ui/GameScreens.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SafeArea.h"
#include "engine/ui/Text.h"
#include "game/config/OverrideInfo.h"
#include "game/shell/currencies/Currency.h"
#include "game/ui/CurrenciesHUD.h"
#include "game/ui/CurrencyLabel.h"
#include "game/ui/CurrencySpendAnimation.h"
#include "game/ui/CurrencyWidgets.h"
#include "game/ui/DesignResolutionScaler.h"
#include "game/ui/GameScreenBuilders.h"
#include "game/ui/PopupId.h"
#include "game/ui/PopupManager.h"
#include "game/ui/UILayerManager.h"
#include "game/ui/UIManager.h"
#include "game/ui/WindowManager.h"

namespace Frostmere::UI {

using namespace Anchor;

namespace {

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

    BuildMainMenu(kit, screens, currency, s);
    BuildLevelUpScreen(kit, screens, currency);
    BuildLaunchScreen(kit, screens, currency, s);
    BuildRunHud(kit, screens, currency, s);
    BuildLevelEndScreens(kit, screens, currency, s);

    // Popups.
    {
        auto& dim = kit.Builder().CreateImage(popups, "Dim", "white", {0.05f, 0.08f, 0.16f, 1});
        dim.GetRectTransform()->Stretch({-400, -400, -400, -400});
        auto& dimButton = dim.GetGameObject().AddComponent<Engine::Button>();
        dimButton.SetTransition(Engine::Selectable::Transition::None);
        dimButton.SetNavigable(false); // the keyboard stays on the popup's own buttons

        BuildCoreLoopPopups(kit, popups, currency, s);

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
