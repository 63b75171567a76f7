#pragma once
// The engine's own counters under the names the performance page asks for.
#include "engine/core/ProcessMemory.h"
#include "game/devtools/PerformanceStats.h"

#include <cstdint>

namespace Engine {
class Runtime;
}

namespace Frostmere::Runtime::Cheats {

class EngineCounters final : public PerformanceStats::IEngineCounters {
public:
    explicit EngineCounters(Engine::Runtime& runtime) : _runtime(runtime) {}
    // Once a frame, before the page samples.
    void Refresh();
    std::optional<double> Read(const std::string& counter) const override;
    bool FrameTiming(double& mainMs, double& renderMs, double& gpuMs) const override;
    std::pair<int, int> ShaderMaterialCounts() const override;
    double UnscaledSeconds() const override;

private:
    Engine::Runtime& _runtime;
    Engine::ProcessMemory _memory;
    std::int64_t _lastHeap = 0;
    std::int64_t _allocatedInFrame = 0;
};

} // namespace Frostmere::Runtime::Cheats
