/*
 * Builds the out-of-tickets popup and the quit prompt from the screen kit, has the settings screen
 * built between them, and stores all three in the shared screens record. The menu must already be
 * in that record, because the settings screen is built against its object. Each popup component
 * sits on the same panel as its buttons, and the click handlers reach it by reference.
 */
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
    // The popup's scale while hidden, 70% of full size.
    popup.SetHiddenScale({0.7f, 0.7f});
    kit.LabelAt(panel, "Text", "Your progress is saved.", 36, {Center, {0, 10}, {540, 70}}, Palette::Ink, false, false);
    // The buttons sit 135 to either side of the middle and are 240 wide, which leaves a gap of 30
    // between them.
    auto& quit = kit.ButtonAt(panel, "Quit", "QUIT", Palette::Red, Palette::RedShade, {Bottom, {-135, 28}, {240, 96}}, 40);
    auto& stay = kit.ButtonAt(panel, "Stay", "STAY", Palette::Green, Palette::GreenShade, {Bottom, {135, 28}, {240, 100}}, 40);
    // Quitting goes through the runtime as a request, and the prompt does not close itself here.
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
    auto& icon = kit.IconAt(panel, "Ticket", "ticket", {Center, {0, 40}, {130, 130}});
    // The ticket's own scale-in is held back by 0.1 seconds.
    icon.GetGameObject().AddComponent<ScaleInTween>()._delay = 0.1f;
    // The balance on the ticket counts up as the refill arrives.
    auto& balance = kit.Label(icon.GetGameObject(), "Balance", "0", 44, Palette::Paper, true, false);
    // Stretched over the icon it is a child of, so the number stays on the ticket and follows its
    // scale.
    balance.GetRectTransform()->Stretch();
    auto& balanceLabel = balance.GetGameObject().AddComponent<PrefsIntLabel>();
    balanceLabel.Setup(&balance, currency.tickets);
    auto& message = kit.LabelAt(panel, "Message", "OUT OF TICKETS!", 40, {Center, {0, -60}, {500, 60}}, Palette::Ink, true,
                                false);
    auto& ok = kit.ButtonAt(panel, "Ok", "OK", Palette::Green, Palette::GreenShade, {Bottom, {0, 28}, {260, 96}}, 44);
    auto& view = panel.AddComponent<OutOfTicketsUI>();
    // The last two parts are passed as null, since this panel builds only the ticket icon and the
    // message for the view.
    view.SetParts(&icon, &message, nullptr, nullptr);
    view._ticketsCurrency = currency.tickets;
    view._defaultColourText = Palette::Ink;
    view._targetColourText = Palette::GreenShade;
    // The punch sits on the message, so the effect moves the text and leaves the panel still.
    view._happyPunch = &message.GetGameObject().AddComponent<PunchScale>();
    OnClick(ok, [&popup] { popup.Close(); });
    s.outOfTickets = &popup;
    // Dereferences the menu, so calling this builder before the menu is stored would fail here.
    s.settings = BuildSettingsScreen(kit, popups, s.menu->GetGameObject());
    s.quitPrompt = &BuildQuitPrompt(kit, popups);
}

} // namespace Frostmere::UI
