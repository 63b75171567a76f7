#pragma once
// When the windowed main loop starts its next frame. A swap interval of 1 paces frames to the
// display where the driver really waits for it; some say yes and wait for nothing (software GL
// on a virtual X server), and a loop trusting them draws as fast as the CPU allows. The pacer
// watches the frames' spacing: when frames come well inside one refresh more than now and
// then, vsync is not pacing, and the loop keeps to the refresh rate itself.
#include <chrono>

namespace Engine {

class FramePacer {
public:
    using Clock = std::chrono::steady_clock;

    // Called at the top of each frame with the time now, the display's refresh period and
    // whether vsync is on. Returns when the frame should start (now when it may start at once).
    Clock::time_point Next(Clock::time_point now, Clock::duration period, bool vsync);
    // Whether the swap has been found to wait for the display.
    bool VsyncPaces() const { return _vsyncTrusted; }

private:
    Clock::time_point _last{};
    Clock::time_point _deadline{};
    bool _started = false;
    bool _vsyncTrusted = true;
    int _frames = 0;
    int _early = 0;
};

} // namespace Engine
