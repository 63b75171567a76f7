/*
 * Draws the performance page afresh on each call: the overlay switch, the tab bar, then the rows
 * of the selected tab. The toggle and toolbar results are written back at once, so a change takes
 * effect within the same draw. Recorder rows come from the service's lists and are empty while it
 * is stopped, whereas the frame rate comes from the shared overlay.
 */
#include "game/devtools/PerformanceStatsCheats.h"

#include "game/devtools/CheatManager.h"

#include <fmt/format.h>

namespace Frostmere::Runtime::Cheats {
namespace {
void Rows(const std::vector<PerformanceStats::ProfilerStat>& stats) {
    for (const auto& stat : stats) CheatManager::Label(stat.Label() + ": " + stat.FormattedValue());
}
} // namespace

void PerformanceStatsCheats::DrawCategory() {
    _overlay.Enabled = CheatManager::Toggle(_overlay.Enabled, "Show FPS Overlay");
    CheatManager::Separator();
    _selectedTab = CheatManager::Toolbar(_selectedTab, Tabs, 56);
    CheatManager::Space(6);
    double mainMs = 0, renderMs = 0, gpuMs = 0;
    const bool timed = _service.TryGetFrameTiming(mainMs, renderMs, gpuMs);
    switch (_selectedTab) {
    case 0:
        CheatManager::SectionHeader("CPU");
        CheatManager::Label(fmt::format("FPS: {:.0f}", _overlay.SmoothedFps()));
        CheatManager::Label(fmt::format("Frame Time: {:.1f} ms", _overlay.SmoothedFrameTimeMs()));
        CheatManager::Label(timed ? fmt::format("CPU Main Thread: {:.1f} ms", mainMs) : "CPU Main Thread: n/a");
        Rows(_service.CpuStats());
        break;
    case 1:
        CheatManager::SectionHeader("Rendering");
        CheatManager::Label(timed ? fmt::format("CPU Render Thread: {:.1f} ms", renderMs) : "CPU Render Thread: n/a");
        // A GPU time of zero counts as not measured, even when the CPU times are valid.
        CheatManager::Label(timed && gpuMs > 0 ? fmt::format("GPU Frame Time: {:.1f} ms", gpuMs) : "GPU Frame Time: n/a");
        Rows(_service.RenderingStats());
        break;
    case 2: {
        CheatManager::SectionHeader("Shader");
        // Not forced, so drawing every frame still recounts at most about once a second.
        const auto [shaders, materials] = _service.GetLiveShaderMaterialCounts();
        CheatManager::Label(fmt::format("Loaded Shaders: {}", shaders));
        CheatManager::Label(fmt::format("Loaded Materials: {}", materials));
        Rows(_service.ShaderStats());
        break;
    }
    // Also catches any index outside 0 to 2, since SelectTab stores its argument unchecked.
    default:
        CheatManager::SectionHeader("Physics");
        Rows(_service.PhysicsStats());
        break;
    }
}

} // namespace Frostmere::Runtime::Cheats
