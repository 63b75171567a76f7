/*
 * Starts and stops the log three times on one file and checks that the previous session is kept
 * beside it and older ones are dropped.
 */
#include "engine/core/Log.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// A file that cannot be opened reads as an empty string.
std::string Read(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST(Log, EachStartKeepsThePreviousSessionsLogAsOneGeneration) {
    TestSupport::TempDir dir;
    const auto file = dir.Path() / "brindlehop.log";
    for (const char* session : {"first session", "second session", "third session"}) {
        Engine::Log::Initialise(file.string(), false);
        Engine::Log::Info("{}", session);
        Engine::Log::Shutdown();
    }
    EXPECT_NE(Read(file).find("third session"), std::string::npos);
    const std::string previous = Read(dir.Path() / "brindlehop.log.1");
    EXPECT_NE(previous.find("second session"), std::string::npos);
    EXPECT_EQ(previous.find("first session"), std::string::npos) << "one generation only";
    // The log's settings are global to the process, so console output is switched on again for
    // later tests.
    Engine::Log::SetConsole(true);
}
