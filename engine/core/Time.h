#pragma once
// Frame and fixed-step time. Scaled time follows the time scale; unscaled and real time do not.
#include <cstdint>

namespace Engine {

class Time {
public:
    // Inside a fixed step DeltaTime is the fixed step, as game code expects.
    float DeltaTime() const { return _inFixedStep ? _fixedDeltaTime : _deltaTime; }
    float UnscaledDeltaTime() const { return _unscaledDeltaTime; }
    float FixedDeltaTime() const { return _fixedDeltaTime; }
    void SetFixedDeltaTime(float seconds);
    float TimeScale() const { return _timeScale; }
    void SetTimeScale(float scale);
    // A long frame advances scaled time by at most this much (bounded physics catch-up).
    float MaximumDeltaTime() const { return _maximumDeltaTime; }
    void SetMaximumDeltaTime(float seconds);

    double GameSeconds() const { return _inFixedStep ? _fixedSeconds : _gameSeconds; }
    double UnscaledSeconds() const { return _unscaledSeconds; }
    double FixedSeconds() const { return _fixedSeconds; }
    double RealSeconds() const { return _realSeconds; }
    // The machine's monotonic clock. Headless runs step the frame clocks far ahead of it, so
    // waits on the world outside (servers, disks, start-up time-outs) count this one.
    static double WallSeconds();
    std::int64_t FrameCount() const { return _frameCount; }
    bool InFixedStep() const { return _inFixedStep; }

    // Driven by the runtime.
    void BeginFrame(double realDeltaSeconds);
    void BeginFixedStep();
    void EndFixedStep();
    void EndFrame() { ++_frameCount; }

private:
    float _deltaTime = 0;
    float _unscaledDeltaTime = 0;
    float _fixedDeltaTime = 0.02f;
    float _timeScale = 1;
    float _maximumDeltaTime = 1.0f / 3.0f;
    double _gameSeconds = 0;
    double _unscaledSeconds = 0;
    double _fixedSeconds = 0;
    double _realSeconds = 0;
    std::int64_t _frameCount = 0;
    bool _inFixedStep = false;
};

} // namespace Engine
