#include "tests/game/run/RunWorld.h"

#include "game/run/GameManager.h"
#include "game/run/player/PlayerController.h"
#include "game/shell/events/EventBus.h"
#include "game/shell/events/RunEvents.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

using namespace Frostmere;

TEST(RunEndToEnd, AutoplayPlaysRuns) {
    RunTesting::RunWorld world(7);
    std::vector<std::string> lines;
    auto& driver = world.AddDriver(3, 7, [&](const std::string& line) {
        lines.push_back(line);
        std::printf("%s\n", line.c_str());
    });
    ASSERT_TRUE(world.FramesUntil([&] { return driver.Done(); }, 60 * 60 * 12));
    EXPECT_EQ(lines.size(), 4u);
}

