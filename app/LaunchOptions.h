#pragma once
// The command line of the game.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace App {

struct LaunchOptions {
    bool headless = false;
    std::optional<std::int64_t> frames; // run this many frames, then quit cleanly
    std::optional<std::filesystem::path> dataDir;
    std::uint64_t seed = 0;
    bool windowed = false;
    int width = 1280;
    int height = 720;
    bool sizeAsked = false; // --resolution was given
    std::optional<std::filesystem::path> screenshot;
    int autoplayRuns = 0;
    // With autoplay: a simulated clock that moves a day forward every this many runs.
    int autoplayDayEvery = 0;
    std::string testScene; // "render": the renderer's showcase instead of the game
    // Builds with the developer tools: open the panel on this page once start-up is done.
    std::optional<std::string> devPanelPage;
    // Builds with the tools: the debug clocks start at this UTC instant.
    std::optional<std::string> devClock;
    // Tap the developer panel's corner gesture once start-up is done (whole-game tests).
    bool devGesture = false;
};

// Parses argv. Returns an exit code when the program should stop at once (--help, --version,
// or a bad argument), nothing when it should run.
std::optional<int> ParseLaunchOptions(int argc, char** argv, LaunchOptions& options);

} // namespace App
