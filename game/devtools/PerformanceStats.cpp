/*
 * Records engine counters into fixed rings, turns them into display text, and draws a smoothed
 * frame rate. Start builds four lists of recorders, Sample pushes one raw reading into each, and
 * FormattedValue applies the divisor when text is asked for. Without Start the lists are empty and
 * Sample does nothing; Stop destroys the recorders, so references to them must not be kept across
 * it. The overlay shares no state with the service and lives on its own Update calls.
 */
#include "game/devtools/PerformanceStats.h"

#include <fmt/format.h>
#include <imgui.h>

#include <cmath>

namespace Frostmere::Runtime::Cheats::PerformanceStats {

ProfilerStat::ProfilerStat(std::string label, std::string counter, std::string unit, double divisor,
                           const IEngineCounters& source)
    : _label(std::move(label)), _counter(std::move(counter)), _unit(std::move(unit)), _divisor(divisor), _source(&source) {
    // Decided once: a counter that gives no value now shows "n/a" until Start builds a new
    // recorder. The source is kept by address and must outlive this object.
    _valid = _source->Read(_counter).has_value();
}

void ProfilerStat::Sample() {
    if (!_valid) return;
    const auto value = _source->Read(_counter);
    // A missed reading leaves the ring alone, so the last good value stays on show.
    if (!value) return;
    _samples[_next] = *value;
    _next = (_next + 1) % Capacity;
    if (_count < Capacity) ++_count;
}

namespace {
// "{0:0.##}": at most two decimals, none when they are zero.
std::string Trimmed(double value) {
    // The decimal point stops the zero stripping before whole digits: 100.00 becomes "100." and
    // then "100", while 12.50 becomes "12.5". A tiny negative such as -0.001 ends as "-0", which
    // is turned into "0".
    std::string text = fmt::format("{:.2f}", value);
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
    if (text == "-0") text = "0";
    return text;
}
} // namespace

std::string ProfilerStat::FormattedValue() const {
    if (!_valid) return "n/a";
    // Capacity is added first because the index is unsigned: with _next at 0 the newest sample is
    // (0 + 15 - 1) % 15 = 14.
    const double last = _count > 0 ? _samples[(_next + Capacity - 1) % Capacity] : 0.0;
    const double value = _count > 0 ? last / _divisor : 0.0;
    return _unit.empty() ? Trimmed(value) : Trimmed(value) + " " + _unit;
}

void PerformanceStatsService::Start() {
    // Makes a repeated Start harmless; otherwise each list would gain its rows twice.
    Stop();
    auto add = [this](std::vector<ProfilerStat>& list, const char* counter, const char* label, double divisor, const char* unit) {
        list.emplace_back(label, counter, unit, divisor, _source);
    };
    // The divisor turns the raw reading into the unit shown: 1536 gives "1.5 KB" here, and 2500000
    // gives "2.5 ms" for the time rows.
    add(_cpuStats, "GC Allocated In Frame", "GC Alloc/Frame", 1024, "KB");
    add(_cpuStats, "GC Used Memory", "GC Used", 1048576, "MB");
    add(_cpuStats, "Total Reserved Memory", "Total Reserved", 1048576, "MB");
    add(_cpuStats, "System Used Memory", "System Used", 1048576, "MB");
    // Where the main thread's frame goes, in the engine's own phases.
    add(_cpuStats, "Update Time", "Update", 1000000, "ms");
    add(_cpuStats, "Physics Time", "Physics", 1000000, "ms");
    add(_cpuStats, "Render Prepare Time", "Render Preparation", 1000000, "ms");
    add(_cpuStats, "UI Time", "UI", 1000000, "ms");
    add(_renderingStats, "Draw Calls Count", "Draw Calls", 1, "");
    add(_renderingStats, "Batches Count", "Batches", 1, "");
    add(_renderingStats, "Triangles Count", "Triangles", 1, "");
    add(_renderingStats, "Vertices Count", "Vertices", 1, "");
    add(_shaderStats, "SetPass Calls Count", "SetPass Calls", 1, "");
    add(_physicsStats, "Physics.Processing", "Physics Time", 1000000, "ms");
    add(_physicsStats, "Physics Active Dynamic Bodies Count", "Active Dynamic Bodies", 1, "");
    add(_physicsStats, "Physics Active Kinematic Bodies Count", "Active Kinematic Bodies", 1, "");
    add(_physicsStats, "Physics Static Colliders Count", "Static Colliders", 1, "");
    add(_physicsStats, "Physics Dynamic Colliders Count", "Dynamic Colliders", 1, "");
    _started = true;
    GetLiveShaderMaterialCounts(true);
}

void PerformanceStatsService::Stop() {
    for (auto* list : {&_cpuStats, &_renderingStats, &_shaderStats, &_physicsStats}) {
        for (auto& stat : *list) stat.Dispose();
        list->clear();
    }
    _started = false;
}

void PerformanceStatsService::Sample() {
    for (auto* list : {&_cpuStats, &_renderingStats, &_shaderStats, &_physicsStats})
        for (auto& stat : *list) stat.Sample();
}

bool PerformanceStatsService::TryGetFrameTiming(double& cpuMainThreadMs, double& cpuRenderThreadMs, double& gpuMs) const {
    if (_source.FrameTiming(cpuMainThreadMs, cpuRenderThreadMs, gpuMs)) return true;
    cpuMainThreadMs = cpuRenderThreadMs = gpuMs = 0;
    return false;
}

std::pair<int, int> PerformanceStatsService::GetLiveShaderMaterialCounts(bool force) {
    const double now = _source.UnscaledSeconds();
    // The next deadline counts from now: a recount at 10.2 s serves cached numbers until 11.2 s,
    // unless forced.
    if (force || now >= _nextObjectCountRefreshTime) {
        _nextObjectCountRefreshTime = now + ObjectCountRefreshInterval;
        std::tie(_shaderCount, _materialCount) = _source.ShaderMaterialCounts();
    }
    return {_shaderCount, _materialCount};
}

void FpsCounterOverlay::Update(float d) {
    // The first frame seeds the average directly. Later ones weigh a tenth: 0.020 s followed by a
    // 0.030 s frame gives 0.021 s.
    _smoothedDeltaTime = _smoothedDeltaTime <= 0 ? d : d * (1 - SmoothingFactor) + _smoothedDeltaTime * SmoothingFactor;
}

FpsCounterOverlay::Rgba FpsCounterOverlay::ColourFor(float fps) {
    if (fps >= 50) return {0, 1, 0, 1};
    if (fps >= 30) return {1, 235.0f / 255.0f, 4.0f / 255.0f, 1};
    return {1, 0, 0, 1};
}

std::string FpsCounterOverlay::Text() const {
    return fmt::format("{:.0f} FPS ({:.1f} ms)", SmoothedFps(), SmoothedFrameTimeMs());
}

void FpsCounterOverlay::DrawGUI(float screenHeight, float safeXMin, float safeTopInset) {
    // A zero height would make the scale zero and the divisions below invalid.
    if (!Enabled || screenHeight <= 0) return;
    const float e = screenHeight / RefHeight;
    const Rgba c = ColourFor(SmoothedFps());
    ImGui::SetNextWindowPos(ImVec2((safeXMin / e + 10) * e, (safeTopInset / e + 10) * e));
    ImGui::SetNextWindowSize(ImVec2(260 * e, 40 * e));
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0, 0, 0, 0));
    ImGui::Begin("##FpsCounterOverlay", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoSavedSettings);
    // Aims at 24 reference pixels whatever the font's size: at height 1800 the scale e is 2, so a
    // 16-pixel font is enlarged 48 / 16 = 3 times.
    ImGui::SetWindowFontScale(e * 24.0f / std::max(ImGui::GetFontSize(), 1.0f));
    ImGui::TextColored(ImVec4(c.r, c.g, c.b, c.a), "%s", Text().c_str());
    // The scale stays with the window, so leaving it set would distort the font size measured next
    // frame.
    ImGui::SetWindowFontScale(1);
    ImGui::End();
    ImGui::PopStyleColor();
}

} // namespace Frostmere::Runtime::Cheats::PerformanceStats
