#include "game/ui/GameScreenBuilders.h"

#include "engine/core/Runtime.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/shell/currencies/Currency.h"
#include "game/ui/CoreLoopPopups.h"
#include "game/ui/MenuMainUI.h"
#include "game/ui/OutOfTicketsPopup.h"
#include "game/ui/PrefsIntLabel.h"
#include "game/ui/TweenTranslate.h"

namespace Frostmere::UI {

using namespace Anchor;

namespace {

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

void BuildCoreLoopPopups(ScreenKit& kit, Engine::GameObject& popups, const GameScreenCurrencies& currency, GameScreens& s) {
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
    s.settings = BuildSettingsScreen(kit, popups, s.menu->GetGameObject());
    s.quitPrompt = &BuildQuitPrompt(kit, popups);
}

} // namespace Frostmere::UI
