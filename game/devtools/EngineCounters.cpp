/*
 * Answers counter names with figures from the process memory, the last frame's profile and the
 * renderer, physics and UI systems. Refresh takes one memory snapshot, and Read serves the memory
 * counters from it, while times and counts are fetched at the call. Systems are looked up on each
 * call; an absent one gives no value or a zero.
 */
#include "game/devtools/EngineCounters.h"

#include "engine/core/Runtime.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>

namespace Frostmere::Runtime::Cheats {

void EngineCounters::Refresh() {
    const auto memory = Engine::ProcessMemory::Read();
    // Net growth of the heap since the last refresh, not a sum of allocations: 100 then 130 gives
    // 30, 130 then 120 gives 0. The first refresh gives 0, having nothing to compare with.
    _allocatedInFrame = _lastHeap > 0 ? std::max<std::int64_t>(memory.heapInUseBytes - _lastHeap, 0) : 0;
    _lastHeap = memory.heapInUseBytes;
    _memory = memory;
}

std::optional<double> EngineCounters::Read(const std::string& counter) const {
    const auto& profile = _runtime.LastFrameProfile();
    const auto* renderer = _runtime.GetSystem<Engine::Renderer>();
    const auto* physics = _runtime.GetSystem<Engine::PhysicsWorld>();
    const auto* ui = _runtime.GetSystem<Engine::UiSystem>();
    // The sources count in seconds and the counters in nanoseconds: 0.002 s is returned as
    // 2,000,000.
    constexpr double ns = 1e9;
    if (counter == "GC Allocated In Frame") return static_cast<double>(_allocatedInFrame);
    if (counter == "GC Used Memory") return static_cast<double>(_memory.heapInUseBytes);
    if (counter == "Total Reserved Memory") return static_cast<double>(_memory.heapReservedBytes);
    if (counter == "System Used Memory") return static_cast<double>(_memory.residentBytes);
    if (counter == "Update Time") return profile.update * ns;
    if (counter == "Physics Time" || counter == "Physics.Processing") return profile.physics * ns;
    if (counter == "UI Time" && ui) return ui->LastFrameSeconds() * ns;
    if (renderer) {
        const auto& stats = renderer->Stats();
        if (counter == "Render Prepare Time") return stats.prepareSeconds * ns;
        if (counter == "Draw Calls Count") return stats.drawCalls;
        if (counter == "Batches Count") return stats.uiBatches;
        if (counter == "Triangles Count") return static_cast<double>(stats.triangles);
    }
    if (physics) {
        if (counter == "Physics Active Dynamic Bodies Count") return physics->BodyCount();
        // Derived as the collision objects that are not bodies: 12 objects with 5 bodies give 7.
        if (counter == "Physics Static Colliders Count") return physics->CollisionObjectCount() - physics->BodyCount();
    }
    // An unknown name and a counter whose system is absent look the same to the caller.
    return std::nullopt;
}

bool EngineCounters::FrameTiming(double& mainMs, double& renderMs, double& gpuMs) const {
    const auto& profile = _runtime.LastFrameProfile();
    // With no measured frame yet, the three outputs are left untouched.
    if (profile.total <= 0) return false;
    mainMs = profile.total * 1000.0;
    const auto* renderer = _runtime.GetSystem<Engine::Renderer>();
    renderMs = renderer ? renderer->Stats().submitSeconds * 1000.0 : 0;
    gpuMs = 0; // no GPU timer queries
    return true;
}

std::pair<int, int> EngineCounters::ShaderMaterialCounts() const {
    const auto* renderer = _runtime.GetSystem<Engine::Renderer>();
    return {renderer ? renderer->Stats().programs : 0, Engine::Material::LiveCount()};
}

double EngineCounters::UnscaledSeconds() const { return _runtime.GetTime().UnscaledSeconds(); }

} // namespace Frostmere::Runtime::Cheats
