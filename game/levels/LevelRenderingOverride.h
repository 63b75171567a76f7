#pragma once
// A level's own far clip plane and linear fog range, undone when the level goes.
#include "engine/core/Component.h"
#include "engine/di/IInjectable.h"

namespace Frostmere {
class IFarClipPlaneOverride;
class IFogRangeOverride;
} // namespace Frostmere

namespace Frostmere::Runtime::Features::Levels {

class LevelRenderingOverride final : public Engine::Component, public Engine::IInjectable {
public:
    bool _overrideFarClipPlane = false;
    float _farClipPlane = 500;
    bool _overrideFogRange = false;
    float _fogStartDistance = 100;
    float _fogEndDistance = 400;

    void Inject(Engine::Container& container) override;
    void Construct(IFarClipPlaneOverride* camerasManager, IFogRangeOverride* fogController);
    void OnDestroy() override;
    const char* TypeName() const override { return "LevelRenderingOverride"; }

private:
    IFarClipPlaneOverride* _camerasManager = nullptr;
    IFogRangeOverride* _fogController = nullptr;
};

} // namespace Frostmere::Runtime::Features::Levels
