// The whole game rendered headless: a finished level's window reaches its new-sled panel, where
// the next level's sled stands in 3D, the one the next level will select.
#include "WholeGameShots.h"

#include "game/economy/customization/Catalogues.h"
#include "game/shell/counters/ILevelsProgressionTracker.h"
#include "game/ui/GameOverScoreWindow.h"
#include "game/ui/GameOverUI.h"
#include "game/ui/IGameFlow.h"
#include "game/ui/INextSledPreview.h"

#include <gtest/gtest.h>

namespace {

using namespace Frostmere;
using LevelEndShots = CompositionTest::WholeGameShots;

// The choice is checked first and the picture last: the key must match the level and catalogue,
// the built sled must hang under the preview's holder, and only then is the game-over flow driven
// to the panel that shows it.
TEST_F(LevelEndShots, TheLevelCompleteWindowShowsTheNextSledInThreeD) {
    auto* ui = game->FindComponent<UI::GameOverUI>();
    ASSERT_NE(ui, nullptr);
    const int sleds = static_cast<int>(container->Resolve<Customization::SledsDatabase>().Data().size());
    ASSERT_GT(sleds, 0);
    const int level = container->Resolve<ILevelsProgressionTracker>().OverallLevelIndex();
    // The expected key is worked out from the live level index and catalogue size, so no sled is
    // written into the test.
    EXPECT_EQ(ui->NextSled(), UI::GameOverUI::NextSledKey(level, sleds));
    Frames(10);
    ASSERT_NE(ui->CurrentSled(), nullptr) << "the preview sled is built once its model arrives";
    EXPECT_EQ(ui->CurrentSled()->Parent(), &container->Resolve<UI::INextSledPreview>().Holder());

    auto& flow = container->Resolve<UI::IGameFlow>();
    flow.SetState(GameState::GameOver, false);
    auto* reset = game->FindComponent<UI::GameOverResetWindow>(true);
    ASSERT_NE(reset, nullptr);
    reset->Do({0, 0, 0}, {0, 0, 1});
    // Nothing here waits on a condition: these frames let the window play before Collect, and the
    // next 90 bring up the sled panel.
    Frames(150);
    reset->Collect();
    Frames(90);
    auto* picture = game->Find("UI/Safe/Screens/GameOver/LevelComplete/SledPanel/SledPicture");
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->ActiveInHierarchy());
    Shot("level-complete-next-sled.png");
}

} // namespace
