// Shared test main: logs stay off the console unless BRINDLE_TEST_LOG is set, so test output
// shows failures, not chatter.
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    Engine::Log::SetConsole(std::getenv("BRINDLE_TEST_LOG") != nullptr);
    return RUN_ALL_TESTS();
}
