#pragma once
// Live engine counters for the panel's "Performance" page: one recorder per counter keeps the
// last 15 per-frame samples; the frame-rate overlay smooths the frame time and, when switched
// on, draws the rate in the top-left corner of the safe area.
#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Frostmere::Runtime::Cheats::PerformanceStats {

// Where the counters come from: each names a counter and reads this frame's value, or nothing
// when the engine has no such counter.
class IEngineCounters {
public:
    virtual ~IEngineCounters() = default;
    virtual std::optional<double> Read(const std::string& counter) const = 0;
    // The last frame's CPU times in milliseconds; false when none was measured.
    virtual bool FrameTiming(double& mainThreadMs, double& renderThreadMs, double& gpuMs) const = 0;
    virtual std::pair<int, int> ShaderMaterialCounts() const = 0;
    virtual double UnscaledSeconds() const = 0;
};

class ProfilerStat {
public:
    static constexpr std::size_t Capacity = 15;
    ProfilerStat(std::string label, std::string counter, std::string unit, double divisor, const IEngineCounters& source);
    const std::string& Label() const { return _label; }
    bool Valid() const { return _valid; }
    void Sample();
    std::string FormattedValue() const;
    void Dispose() { _valid = false; }

private:
    std::string _label;
    std::string _counter;
    std::string _unit;
    double _divisor;
    const IEngineCounters* _source;
    bool _valid = false;
    std::array<double, Capacity> _samples{};
    std::size_t _count = 0;
    std::size_t _next = 0;
};

class PerformanceStatsService {
public:
    static constexpr double ObjectCountRefreshInterval = 1.0;
    explicit PerformanceStatsService(const IEngineCounters& source) : _source(source) {}

    void Start();
    void Stop();
    // Once a frame while started.
    void Sample();
    bool IsStarted() const { return _started; }
    const std::vector<ProfilerStat>& CpuStats() const { return _cpuStats; }
    const std::vector<ProfilerStat>& RenderingStats() const { return _renderingStats; }
    const std::vector<ProfilerStat>& ShaderStats() const { return _shaderStats; }
    const std::vector<ProfilerStat>& PhysicsStats() const { return _physicsStats; }
    bool TryGetFrameTiming(double& cpuMainThreadMs, double& cpuRenderThreadMs, double& gpuMs) const;
    std::pair<int, int> GetLiveShaderMaterialCounts(bool force = false);

private:
    const IEngineCounters& _source;
    bool _started = false;
    std::vector<ProfilerStat> _cpuStats, _renderingStats, _shaderStats, _physicsStats;
    double _nextObjectCountRefreshTime = 0;
    int _shaderCount = 0;
    int _materialCount = 0;
};

class FpsCounterOverlay {
public:
    static constexpr float RefHeight = 900;
    static constexpr float SmoothingFactor = 0.9f;
    bool Enabled = false;

    // Every frame, enabled or not.
    void Update(float unscaledDeltaTime);
    float SmoothedFps() const { return _smoothedDeltaTime > 0 ? 1.0f / _smoothedDeltaTime : 0.0f; }
    float SmoothedFrameTimeMs() const { return _smoothedDeltaTime * 1000.0f; }
    struct Rgba {
        float r, g, b, a;
    };
    static Rgba ColourFor(float fps);
    std::string Text() const;
    // In the GUI pass, while enabled. Screen and safe area in pixels; safe area origin bottom-left.
    void DrawGUI(float screenHeight, float safeXMin, float safeTopInset);

private:
    float _smoothedDeltaTime = 0;
};

} // namespace Frostmere::Runtime::Cheats::PerformanceStats
