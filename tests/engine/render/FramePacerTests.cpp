#include "engine/render/FramePacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace Engine {
namespace {

using namespace std::chrono_literals;
using Clock = FramePacer::Clock;
constexpr Clock::duration Period = 16667us;

// Runs frames whose work takes `work` each and whose swap returns after `swap`; returns the
// gaps between the frames' starts after the first `settle` frames.
std::vector<Clock::duration> Gaps(FramePacer& pacer, bool vsync, Clock::duration work, Clock::duration swap, int frames,
                                  int settle = 20) {
    Clock::time_point now{};
    Clock::time_point previous{};
    std::vector<Clock::duration> gaps;
    for (int i = 0; i < frames; ++i) {
        const auto start = std::max(pacer.Next(now, Period, vsync), now);
        if (i > settle) gaps.push_back(start - previous);
        previous = start;
        now = start + work + swap;
    }
    return gaps;
}

TEST(FramePacerTest, KeepsToTheRefreshWhereTheSwapDoesNotWait) {
    struct Case {
        const char* what;
        bool vsync;
        Clock::duration work, swap;
        bool trusted;
        Clock::duration least, most;
    };
    const Case cases[] = {
        // A swap that waits for the display: the pacer adds nothing.
        {"real vsync", true, 4ms, Period - 4ms, true, Period, Period},
        // Said yes, waits for nothing: caught, then held to the refresh.
        {"vsync that does not wait", true, 3ms, 0ms, false, Period, Period},
        {"vsync off", false, 3ms, 0ms, true, Period, Period},
        // Frames slower than the refresh run back to back, with no catch-up burst.
        {"slow frames", false, 30ms, 0ms, true, 30ms, 30ms},
        {"slow frames, vsync claimed", true, 30ms, 0ms, true, 30ms, 30ms},
    };
    for (const auto& c : cases) {
        FramePacer pacer;
        const auto gaps = Gaps(pacer, c.vsync, c.work, c.swap, 200);
        EXPECT_EQ(pacer.VsyncPaces(), c.trusted) << c.what;
        for (const auto gap : gaps) {
            ASSERT_GE(gap, c.least) << c.what;
            ASSERT_LE(gap, c.most) << c.what;
        }
    }
}

TEST(FramePacerTest, ALongFrameMovesTheBeatInsteadOfBunchingTheNext) {
    FramePacer pacer;
    Clock::time_point now{};
    pacer.Next(now, Period, false);
    now += 2ms;
    auto start = pacer.Next(now, Period, false);
    EXPECT_EQ(start, Clock::time_point{} + Period);
    now = start + 100ms; // a stall
    start = pacer.Next(now, Period, false);
    EXPECT_EQ(start, now) << "late: start at once";
    now = start + 1ms;
    const auto next = pacer.Next(now, Period, false);
    EXPECT_GE(next - start, Period / 2) << "the frame after a stall is not rushed";
}

} // namespace
} // namespace Engine
