#pragma once
// The panel's page "Performance": the engine's counters in four tabs and the frame-rate overlay
// switch. The recorders run from the game scene's start to its end, page open or not.
#include "engine/di/EntryPoints.h"
#include "game/devtools/ICheatCategory.h"
#include "game/devtools/PerformanceStats.h"

#include <string>
#include <vector>

namespace Frostmere::Runtime::Cheats {

class PerformanceStatsCheats final : public ICheatCategory, public Engine::ITickable {
public:
    static inline const std::vector<std::string> Tabs{"CPU", "Rendering", "Shader", "Physics"};

    PerformanceStatsCheats(const PerformanceStats::IEngineCounters& counters, PerformanceStats::FpsCounterOverlay& overlay)
        : _service(counters), _overlay(overlay) {}
    const std::string& Name() const override { return _name; }
    void Begin() override { _service.Start(); }
    void End() override { _service.Stop(); }
    void DrawCategory() override;
    void Tick() override {
        if (_service.IsStarted()) _service.Sample();
    }
    void SelectTab(int tab) { _selectedTab = tab; }
    PerformanceStats::PerformanceStatsService& Service() { return _service; }

private:
    std::string _name = "Performance";
    PerformanceStats::PerformanceStatsService _service;
    PerformanceStats::FpsCounterOverlay& _overlay;
    int _selectedTab = 0;
};

} // namespace Frostmere::Runtime::Cheats
