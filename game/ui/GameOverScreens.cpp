/*
 * Builds the widgets for the end of a level under one game-over window, hands pointers to them to
 * the components that drive them, and routes the button clicks and the back action to those
 * components. The panels start inactive, and for the score, level-complete and ticket windows a
 * Parts struct is filled while the widgets are made and then passed over whole. GameOverUI is
 * created last, on the screens layer instead of inside the window, and is given the windows, the
 * sled picture and the confetti it works with. The main components are also recorded in
 * GameScreens for the caller.
 */
#include "game/ui/GameScreenBuilders.h"

#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "game/ui/GameOverScoreWindow.h"
#include "game/ui/GameOverUI.h"
#include "game/ui/GameOverWidgets.h"
#include "game/ui/TicketMultiplierGameOverWindow.h"
#include "game/ui/TweenWindow.h"
#include "game/ui/tally/VictoryTallyView.h"
#include "game/ui/tally/VictoryTallyWindow.h"

namespace Frostmere::UI {

using namespace Anchor;
using Engine::Vector2;

namespace {

using Runtime::UI::GameOver::GameOverRewardWidget;

// Builds one icon-and-number row and returns the widget that drives it. y is the offset from the
// parent's top edge, negative going down, and the row hangs from its own top centre: a second row
// at -72 under a first at 0 leaves 72 - 68 = 4 units between them. Rows inside a layout group pass
// 0, since the group decides where they go.
GameOverRewardWidget& RewardLine(ScreenKit& kit, Engine::GameObject& parent, const char* name, std::string_view sprite, float y) {
    auto& line = kit.Rect(parent, name);
    ScreenKit::Place(line, Top, {0, y}, {460, 68}, {0.5f, 1});
    auto& icon = kit.IconAt(line, "Icon", sprite, {Left, {0, 0}, {64, 64}});
    auto& text = kit.Label(line, "Value", "0", 48, Palette::Ink, true, false);
    text.SetAlignment(Engine::TextAnchor::MiddleLeft);
    // The number fills the row except for 84 units on the left, which are the 64-wide icon and a
    // gap of 20.
    text.GetRectTransform()->Stretch({84, 0, 0, 0});
    auto& widget = line.AddComponent<GameOverRewardWidget>();
    widget.SetParts(&text, &icon, kit.Sprites());
    return widget;
}

} // namespace

// The level end: the score window, the level-complete rewards, the ticket multiplier's window,
// the victory tally and the confetti, with the component that runs them on the screens layer.
void BuildLevelEndScreens(ScreenKit& kit, Engine::GameObject& screens, const GameScreenCurrencies& currency, GameScreens& s) {
    auto& gameOverWindow = ScreenWindow<WindowBase>(kit, screens, "GameOver", GameState::GameOver);
    gameOverWindow.SetVisibleCurrencies({currency.coins, currency.gems});
    s.gameOverWindow = &gameOverWindow;
    {
        auto& g = gameOverWindow.GetGameObject();
        auto& scorePanel = kit.Panel(g, "Score", {560, 520}, "GREAT RIDE!", Palette::Blue);
        ScreenKit::Place(scorePanel, Center, {0, -30}, {560, 520});
        // GameOverUI activates the surrounding window as soon as a run stops, so this panel has to
        // be off by itself until the score window opens it.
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
        // The group places the rows but neither resizes nor stretches them, so they keep the 460
        // by 68 given in RewardLine. With all three showing they need 3 * 68 + 2 * 8 = 220 units,
        // which fits the 230 of the box; a fourth row would not.
        stack.SetChildControlSize(false, false);
        stack.SetChildForceExpand(false, false);
        parts.finalScore = &RewardLine(kit, lines, "Coins", "coin", 0);
        parts.bonus = &RewardLine(kit, lines, "AirBonus", "coin", 0);
        parts.finalGems = &RewardLine(kit, lines, "Gems", "gem", 0);
        auto& rvText = kit.LabelAt(scorePanel, "Multiplier", "x3", 96, {Center, {180, 60}, {200, 120}}, Palette::Gold);
        parts.rvText = &rvText;
        auto& triple = kit.ButtonAt(scorePanel, "Triple", "x3 COINS", Palette::Orange, Palette::OrangeShade,
                                    {Bottom, {0, 130}, {300, 100}}, 40);
        parts.rvButton = &triple.GetGameObject();
        // Takes exactly the rectangle of the first triple button and later gets the same click
        // handler, so the two are alternatives: with both active, one would cover the other.
        auto& tripleBonus = kit.ButtonAt(scorePanel, "TripleBonus", "x6 ALL", Palette::Orange, Palette::OrangeShade,
                                         {Bottom, {0, 130}, {300, 100}}, 40);
        parts.rvBonusButton = &tripleBonus.GetGameObject();
        auto& noThanks = kit.ButtonAt(scorePanel, "NoThanks", "NO THANKS", Palette::Blue, Palette::BlueShade,
                                      {Bottom, {0, 28}, {300, 90}}, 34);
        parts.rvContinueButton = &noThanks.GetGameObject();
        noThanks.SetFocusFirst(true); // Enter goes on, never into an advert
        auto& cont = kit.ButtonAt(scorePanel, "Continue", "CONTINUE", Palette::Green, Palette::GreenShade,
                                  {Bottom, {0, 40}, {340, 110}}, 44);
        parts.continueButton = &cont.GetGameObject();
        // The auto-triple perk's time left, counting down while the window shows.
        auto& perkTimer = kit.PillAt(scorePanel, "AutoTriple", {Bottom, {0, 140}, {300, 52}});
        auto& perkCountdown = kit.Label(perkTimer, "Countdown", "", 30, Palette::Gold);
        perkCountdown.GetRectTransform()->Stretch();
        perkTimer.SetActive(false);
        parts.autoTripleCoinsTimer = &perkTimer;
        parts.autoTripleCoinsCountdown = &perkCountdown;
        // SetParts stores a copy of the struct, so the fields have to be filled before this call.
        // Writing to parts afterwards would change only the local.
        score.SetParts(parts);
        // The click handlers outlive this function. Capturing score by reference is still valid,
        // because it names the component on the panel and not a local object; a handler that
        // captured parts this way would be left dangling.
        OnClick(triple, [&score] { score.onClickCollectRewarded(); });
        OnClick(tripleBonus, [&score] { score.onClickCollectRewarded(); });
        // Declining and continuing lead to the same call. Which of the two buttons is up changes
        // the wording and the place, not what is run.
        OnClick(noThanks, [&score] { score.CollectCoins(); });
        OnClick(cont, [&score] { score.CollectCoins(); });
        s.scoreWindow = &score;

        auto& completeRoot = kit.Stretch(g, "LevelComplete");
        completeRoot.SetActive(false);
        // The level-complete component sits on the full-size root, while the gems and the sled
        // have TweenWindows of their own below it. That lets either panel open and close while the
        // title stays up.
        auto& reset = completeRoot.AddComponent<GameOverResetWindow>();
        // The label starts with a pattern, not finished text: {0} stands for a number, as it does
        // in the gems label below. Changing the wording must keep the placeholder, or the number
        // has nowhere to go.
        auto& completed = kit.LabelAt(completeRoot, "Title", "LEVEL {0} COMPLETE!", 72, {Top, {0, -110}, {1100, 110}},
                                      Palette::Gold);
        auto& gemsPanel = kit.Panel(completeRoot, "GemsPanel", {480, 400}, "REWARD", Palette::Green);
        ScreenKit::Place(gemsPanel, Center, {0, -60}, {480, 400});
        gemsPanel.SetActive(false);
        auto& gemsWindow = gemsPanel.AddComponent<TweenWindow>();
        kit.IconAt(gemsPanel, "Gem", "gem", {Center, {-80, 10}, {110, 110}});
        auto& gemsText = kit.LabelAt(gemsPanel, "Value", "+{0}", 64, {Center, {70, 10}, {200, 90}}, Palette::Ink, true, false);
        auto& collect = kit.ButtonAt(gemsPanel, "Collect", "COLLECT", Palette::Green, Palette::GreenShade,
                                     {Bottom, {0, 28}, {300, 100}}, 42);
        auto& sledPanel = kit.Panel(completeRoot, "SledPanel", {480, 400}, "NEW SLED!", Palette::Orange);
        ScreenKit::Place(sledPanel, Center, {0, -60}, {480, 400});
        sledPanel.SetActive(false);
        auto& sledWindow = sledPanel.AddComponent<TweenWindow>();
        auto& star = kit.IconAt(sledPanel, "Star", "star", {Center, {0, 20}, {140, 140}}, Palette::Gold);
        // The next sled in 3D, where the scene has a stage for it; the star otherwise.
        auto& sledPicture = kit.Rect(sledPanel, "SledPicture");
        ScreenKit::Place(sledPicture, Center, {0, 24}, {230, 230});
        // Picture and star share the middle of the panel. SetSledPicture, further down, hides the
        // picture at first, and GameOverUI::Inject then turns on whichever one applies, depending
        // on whether the preview supplies a texture.
        auto& sledImage = sledPicture.AddComponent<Engine::RawImage>();
        sledImage.SetFlipVertical(true);
        sledImage.SetRaycastTarget(false);
        auto& next = kit.ButtonAt(sledPanel, "Continue", "CONTINUE", Palette::Green, Palette::GreenShade,
                                  {Bottom, {0, 28}, {300, 100}}, 42);
        // The fields not named here keep their defaults: no prefs, a fixed reward of 5 and 0 for
        // the other three gem amounts. SetParts replaces the whole struct, so a later call that
        // only wants to change the amounts must pass these pointers again.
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
            // The first panel in view wins, in the order of the flow. ActiveInHierarchy also asks
            // that the parents are on, so a gems panel left active under a hidden root does not
            // count. With none of the three in view, as when only the tally shows, the action does
            // nothing.
            if (score.GetGameObject().ActiveInHierarchy()) score.CollectCoins();
            else if (gemsPanel.ActiveInHierarchy()) reset.Collect();
            else if (sledPanel.ActiveInHierarchy()) reset.Continue();
        });
        s.resetWindow = &reset;

        // The other level-end window, with the ticket multiplier's own row; no flow opens it yet.
        {
            using Runtime::UI::GameOver::GameOverTotalPanel;
            using Runtime::UI::GameOver::TicketMultiplierGameOverWindow;
            // Unlike the score panel, this one has no layout group. Its rows sit at fixed offsets,
            // so changing the height of one means moving those below it by hand.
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
            // The gems row above starts at -72 and is 68 tall, so it ends at -140 and this block
            // begins 10 units lower. Its 250 units end at 150 + 250 = 400, exactly the height of
            // the summary. Inside, the ticket row takes 150 and the air bonus starts at -170,
            // ending at -238.
            ScreenKit::Place(bonusRow, Top, {0, -150}, {520, 250}, {0.5f, 1});
            p.bonusRow = &bonusRow;
            auto& energy = kit.PillAt(bonusRow, "Energy", {Top, {0, 0}, {520, 150}});
            p.energyRoot = &energy;
            kit.IconAt(energy, "Ticket", "ticket", {Left, {24, 0}, {64, 64}});
            auto& energyLabel = kit.LabelAt(energy, "Multiplier", "x1", 48, {Left, {96, 0}, {110, 70}}, Palette::Gold);
            p.energyMultiplierLabel = &energyLabel;
            auto& energyLines = kit.Rect(energy, "Lines");
            ScreenKit::Place(energyLines, Right, {-10, 0}, {300, 140}, {1, 0.5f});
            p.multiplierCoins = &RewardLine(kit, energyLines, "Coins", "coin", -4);
            p.multiplierGems = &RewardLine(kit, energyLines, "Gems", "gem", -72);
            // RewardLine makes rows 460 wide, but the box here is only 300. Narrowing them leaves
            // the icon and the 84-unit inset as they were, so the number has 300 - 84 = 216 units.
            for (auto* line : {p.multiplierCoins, p.multiplierGems}) {
                line->GetGameObject().GetComponent<Engine::RectTransform>()->SetSizeDelta({300, 68});
                line->Text()->SetColor(Palette::Paper); // light on the dark row
            }
            p.airBonus = &RewardLine(kit, bonusRow, "AirBonus", "coin", -170);
            auto& tmTriple = kit.ButtonAt(panel, "Triple", "x3 WATCH", Palette::Orange, Palette::OrangeShade,
                                          {Bottom, {-160, 32}, {300, 96}}, 38);
            p.tripleItRv = &tmTriple.GetGameObject();
            auto& tmTripleBonus = kit.ButtonAt(panel, "TripleBonus", "", Palette::Orange, Palette::OrangeShade,
                                               {Bottom, {-160, 32}, {300, 96}}, 38);
            // The bonus and the total are children of the button, so they move and hide with it,
            // and the window can set each number separately.
            auto& bonusLabel = kit.LabelAt(tmTripleBonus.GetGameObject(), "Bonus", "x2", 30, {Left, {50, 0}, {90, 60}},
                                           Palette::Gold);
            auto& totalLabel = kit.LabelAt(tmTripleBonus.GetGameObject(), "Total", "x6", 42, {Center, {40, 0}, {180, 70}},
                                           Palette::Paper);
            p.tripleItRvLeachers = &tmTripleBonus.GetGameObject();
            p.tripleItBonusLabel = &bonusLabel;
            p.tripleItTotalLabel = &totalLabel;
            // The pill lies within the space of the triple buttons, 52 to 104 units from the
            // bottom against their 32 to 128, so it is placed to stand in for them and not beside
            // them.
            auto& perk = kit.PillAt(panel, "AutoTriple", {Bottom, {-160, 52}, {300, 52}});
            auto& perkText = kit.Label(perk, "Countdown", "", 30, Palette::Gold);
            perkText.GetRectTransform()->Stretch();
            p.tripleItActive = &perk;
            p.autoTripleCountdown = &perkText;
            auto& result = kit.LabelAt(panel, "Result", "", 90, {Center, {190, 70}, {200, 120}}, Palette::Gold);
            p.tripleItResultLabel = &result;
            auto& tmContinue = kit.ButtonAt(panel, "Continue", "CONTINUE", Palette::Green, Palette::GreenShade,
                                            {Bottom, {160, 32}, {260, 96}}, 38);
            tmContinue.SetFocusFirst(true); // Enter goes on, never into an advert
            p.continueButton = &tmContinue.GetGameObject();
            auto& total = kit.Rect(panel, "Total");
            ScreenKit::Place(total, Top, {0, -150}, {520, 200}, {0.5f, 1});
            auto& totalPanel = total.AddComponent<GameOverTotalPanel>();
            // Braced elements are evaluated left to right, so the coins row is created before the
            // gems row and the child order is fixed. As plain function arguments the two calls
            // could run in either order.
            totalPanel.SetWidgets({&RewardLine(kit, total, "Coins", "coin", 0), &RewardLine(kit, total, "Gems", "gem", -90)});
            // The total lies over part of the summary's area, so the two would overlap if it
            // started active.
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
        // These calls have to come before GameOverUI is injected. Inject goes straight on to
        // Construct, which closes the score window and gives the reset window its level number,
        // and it also reads the sled picture. Pointers still null at that point are skipped
        // silently.
        gameOver.Setup(&gameOverWindow, &score, &reset);
        gameOver.SetTallyWindow(&tally);
        gameOver.SetSledPicture(&sledImage, &star.GetGameObject());
        // Confetti over the end screens, for the scene to play; off whenever the screens come back.
        auto& confetti = kit.Stretch(g, "Confetti");
        const Engine::Color pieces[] = {Palette::Gold, Palette::Red, Palette::Blue, Palette::Green};
        // Each piece gets the middle of one of 16 equal columns, and the height steps through five
        // levels from -40 to -188. Piece 7, for example, sits at 7.5 / 16 = 0.469 of the width and
        // at -40 - 37 * 2 = -114. Sprites alternate by two and colours by four, so snowflakes come
        // out gold or blue and stars red or green.
        for (int i = 0; i < 16; ++i) {
            auto& piece = kit.Icon(confetti, "Piece", i % 2 ? "star" : "snowflake", {28, 28}, pieces[i % 4]);
            ScreenKit::Place(piece.GetGameObject(), {(static_cast<float>(i) + 0.5f) / 16.0f, 1},
                             {0, -40.0f - 37.0f * static_cast<float>(i % 5)}, {28, 28});
            // The pieces lie over the end screens, so they must not take clicks meant for the
            // buttons underneath.
            piece.SetRaycastTarget(false);
        }
        confetti.SetActive(false);
        gameOver.SetConfetti(&confetti);
        s.gameOver = &gameOver;
    }
}

} // namespace Frostmere::UI
