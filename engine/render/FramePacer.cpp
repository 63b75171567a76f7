#include "engine/render/FramePacer.h"

#include "engine/core/Log.h"

#include <algorithm>

namespace Engine {

namespace {
// Frames counted before the tally of early ones starts again.
constexpr int Window = 60;
// Early frames within one window that show vsync is not waiting: a real swap never returns
// well before the next refresh, but a frame dropped and caught up may look early once or twice.
constexpr int EarlyFramesThatCount = 8;
} // namespace

FramePacer::Clock::time_point FramePacer::Next(Clock::time_point now, Clock::duration period, bool vsync) {
    if (!_started) {
        _started = true;
        _last = _deadline = now;
        return now;
    }
    if (vsync && _vsyncTrusted) {
        if (now - _last < period * 3 / 4) ++_early;
        if (++_frames >= Window) _frames = _early = 0;
        if (_early >= EarlyFramesThatCount) {
            _vsyncTrusted = false;
            Log::Info("[Render] The swap does not wait for the display: frames are paced by the clock");
        }
    }
    if (vsync && _vsyncTrusted) {
        _last = _deadline = now;
        return now;
    }
    // A steady beat, so that the sleeps' own lateness does not add up; a frame that ran long
    // moves the beat rather than being followed by a burst of catch-up frames.
    _deadline = std::max(_deadline + period, now - period / 2);
    _last = std::max(_deadline, now);
    return _last;
}

} // namespace Engine
