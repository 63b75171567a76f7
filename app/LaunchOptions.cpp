/*
 * Turns the command line into LaunchOptions in two stages. CLI11 writes flags and plain values
 * straight into the struct, while values that may be absent land in locals and are copied over
 * once parsing has succeeded. An option that isn't given leaves the struct's default alone. The
 * caller may start the game only when the result is empty.
 */
#include "app/LaunchOptions.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <regex>

#ifndef BRINDLE_VERSION
// Used when the build doesn't define a version, so that --version still compiles and prints.
#define BRINDLE_VERSION "0.0.0"
#endif

namespace App {

std::optional<int> ParseLaunchOptions(int argc, char** argv, LaunchOptions& options) {
    CLI::App cli{"Brindlehop: slingshot a sled down a snowy hill."};
    cli.set_version_flag("--version", std::string("brindlehop ") + BRINDLE_VERSION);
    std::string resolution;
    std::string dataDir, screenshot, devPanel, devClock;
    // -1 stands for "not given". The check below refuses negative input, so it can't clash with a
    // real value, and --frames 0 keeps its own meaning: quit as soon as start-up is done.
    std::int64_t frames = -1;
    cli.add_flag("--headless", options.headless,
                 "Run without a window or sound device, as fast as the CPU allows (renders off-screen)");
    cli.add_option("--frames", frames, "Run this many frames (after start-up), then quit")->check(CLI::NonNegativeNumber);
    cli.add_option("--data-dir", dataDir, "Keep saves, settings, logs and downloads under this folder");
    cli.add_option("--seed", options.seed, "Seed for every random choice, so runs repeat");
    cli.add_flag("--windowed", options.windowed, "Open a window instead of full screen");
    cli.add_option("--resolution", resolution, "Window size as WIDTHxHEIGHT, e.g. 1280x720");
    cli.add_option("--screenshot", screenshot, "Write a PNG of the last frame to this file");
    cli.add_option("--autoplay", options.autoplayRuns, "Play this many runs with scripted input, then quit")
        ->check(CLI::NonNegativeNumber);
    // Zero is refused here, so a 0 in the struct means the option wasn't given.
    cli.add_option("--autoplay-day-every", options.autoplayDayEvery,
                   "With --autoplay: start on a fixed date and move the clock a day forward every this many runs")
        ->check(CLI::PositiveNumber);
    cli.add_option("--dev-panel", devPanel, "Open the developer panel on this page after start-up (builds with the tools)");
    cli.add_option("--dev-clock", devClock,
                   "Move the debug clocks to this UTC time, e.g. 2026-12-22T10:00:00Z (builds with the tools)");
    cli.add_flag("--dev-gesture", options.devGesture, "Tap the developer panel's corner gesture after start-up");
    cli.add_option("--test-scene", options.testScene, "Show an engine test scene instead of the game (render)")
        ->check(CLI::IsMember({"render"}));
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Prints the help, version or error text and returns the matching code: 0 for --help and
        // --version, non-zero for a bad argument.
        return cli.exit(e);
    }
    if (frames >= 0) options.frames = frames;
    if (!dataDir.empty()) options.dataDir = dataDir;
    if (!screenshot.empty()) options.screenshot = screenshot;
    if (!devPanel.empty()) options.devPanelPage = devPanel;
    if (!devClock.empty()) options.devClock = devClock;
    if (!resolution.empty()) {
        // The whole text has to match, with two to five digits a side: 1280x720 passes, 9x720 and
        // 1280x720p don't. Five digits at most also keep std::stoi below within the range of int.
        static const std::regex pattern(R"((\d{2,5})x(\d{2,5}))");
        std::smatch m;
        if (!std::regex_match(resolution, m, pattern)) {
            std::fprintf(stderr, "--resolution: expected WIDTHxHEIGHT, got '%s'\n", resolution.c_str());
            return 2;
        }
        options.width = std::stoi(m[1].str());
        options.height = std::stoi(m[2].str());
        options.sizeAsked = true;
    }
    return std::nullopt;
}

} // namespace App
