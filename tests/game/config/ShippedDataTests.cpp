// The data shipped in content/data: every data set the game asks for is listed, reads cleanly and
// builds without a single warning.
#include "engine/core/Log.h"
#include "game/config/DatabaseController.h"
#include "game/config/DatabaseManifest.h"
#include "tests/game/config/FakeRemoteConfig.h"

#include <gtest/gtest.h>

using namespace Frostmere::Runtime::Database;

TEST(ShippedData, EveryDataSetBuildsCleanly) {
    Engine::LogCapture log;
    ConfigTests::FakeRemoteConfig remote;
    DatabaseController registry(DatabaseManifest::Load(std::filesystem::path(BRINDLE_TEST_CONTENT_DIR) / "data"), remote);
    remote.BecomeReady();
    registry.Tick(0);
    ASSERT_TRUE(DatabaseController::IsInitialized());
    for (const auto& line : log.Lines()) ADD_FAILURE() << line.text;

    // The ids the game asks for by name, and those its configurations name.
    for (const char* id : {"Levels",
                           "Theme",
                           "Economy",
                           "Booster",
                           "RegularChest",
                           "Hills",
                           "PiggyBank",
                           "CVR",
                           "RepurchaseOffers",
                           "IAPs",
                           "ChainOffers",
                           "CoinRush",
                           "ChristmasOffer",
                           "Upgrades",
                           "GLD",
                           "ReviewMode",
                           "FarmFestV2",
                           "WinterGiftTrail",
                           "WelcomeBackGift",
                           "BlackFriday",
                           "DoubleBooster",
                           "DailyTasks",
                           "WeeklyTasks",
                           "TicketsMultiplier"}) {
        EXPECT_NE(DatabaseController::TryGetDataSet(id), nullptr) << id;
    }
    EXPECT_EQ(DatabaseController::GetAllKeys("Levels").front(), "level_1");
    EXPECT_EQ(DatabaseController::GetInt("Levels", "level_1", "id"), 1);
    EXPECT_FLOAT_EQ(DatabaseController::GetFloat("Economy", "chestMultiplier", "value"), 1.5f);
    EXPECT_GT(DatabaseController::GetInt("Upgrades", "1", "slingshot"), 0);
    // Every price row grows, so no upgrade level is ever free or cheaper than the one before.
    const auto levels = DatabaseController::GetAllKeys("Upgrades");
    for (size_t i = 1; i < levels.size(); ++i)
        for (const char* column : {"slingshot", "sled", "income", "booster"})
            EXPECT_GE(DatabaseController::GetInt("Upgrades", levels[i], column),
                      DatabaseController::GetInt("Upgrades", levels[i - 1], column));
}
